/*
 * Copies a database file through the engine, and puts a backup's content back into an open
 * database. copy opens its own connection, hands it to copyOpen and discards it afterwards.
 * copyOpen makes the target's folder and reserves the target through AtomicFile. It then has
 * replicationfiles::copyDatabase write into the scratch path, and commits only when that worked.
 * restoreInto opens the backup read-only and copies its main schema over the open database's main
 * schema in a single backup step.
 */
#include "store/DatabaseBackup.h"

#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/ReplicationFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace tavrel {

bool DatabaseBackup::copy(const QString& path, const QString& target, QString* error)
{
    Database db;
    if (!db.open(path)) {
        *error = db.lastError();
        return false;
    }
    const bool copied = copyOpen(db, target, error);
    db.discard();
    return copied;
}

bool DatabaseBackup::copyOpen(Database& db, const QString& target, QString* error)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = QStringLiteral("The folder %1 cannot be made.")
                     .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
        return false;
    }
    AtomicFile out(target);
    if (!out.open(error))
        return false;
    // The scratch file's own handle is closed before the engine writes to that path by name.
    out.file().close();
    if (!replicationfiles::copyDatabase(db.handle(), out.temporaryPath(), error)) {
        *error = QStringLiteral("The backup %1 could not be made: %2").arg(QDir::toNativeSeparators(target), *error);
        return false;
    }
    return out.commit(error);
}

bool DatabaseBackup::restoreInto(Database& db, const QString& backupPath, QString* error)
{
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(backupPath.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(from));
        sqlite3_close(from);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(db.handle(), "main", from, "main");
    // A step count of -1 copies every remaining page at once. A failed init skips both calls and
    // counts as an error, so the message is then read from the destination connection.
    const int step = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    const int finish = backup ? sqlite3_backup_finish(backup) : SQLITE_ERROR;
    const bool restored = step == SQLITE_DONE && finish == SQLITE_OK;
    if (!restored)
        *error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    sqlite3_close(from);
    return restored;
}

} // namespace tavrel
