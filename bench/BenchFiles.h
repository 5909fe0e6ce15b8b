#pragma once

#include "Must.h"
#include "store/Database.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include <unistd.h>

// Files the benchmarks prepare before the clock runs.

// A fresh copy of a database file, on the disk before the clock runs, so
// that no commit waits for the copy's own write-back.
inline void copyFresh(const QString& from, const QString& to)
{
    QFile::remove(to);
    must(QFile::copy(from, to));
    QFile file(to);
    if (file.open(QIODevice::ReadWrite))
        ::fsync(file.handle());
}

// The floor's copy: the table without the synchronisation bookkeeping's
// triggers, and without any other.
inline void dropTriggersOn(const QString& path, const QString& table)
{
    tavrel::Database db;
    must(db.open(path));
    QSqlQuery triggers(db.connection());
    must(db.prepare(triggers, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?", {table}));
    must(triggers.exec());
    QStringList names;
    while (triggers.next())
        names << triggers.value(0).toString();
    triggers.finish();
    for (const QString& name : std::as_const(names))
        must(db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name)));
}
