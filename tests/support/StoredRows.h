#pragma once

#include "store/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace tavrel::test {

// The rows a query reads, each as its values joined by '|': what a test
// compares with what a screen should have stored.
inline QStringList storedRows(Database& db, const QString& sql)
{
    QStringList lines;
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        return {QStringLiteral("query failed: ") + q.lastError().text()};
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << q.value(c).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace tavrel::test
