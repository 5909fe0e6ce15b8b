#include "Database.h"
#include "ReplicationSchema.h"
#include "SqlitePeer.h"

#include <QScopeGuard>

#include <sqlite3.h>

// The bulk merge of columns received for rows that both sides have: per
// column the later stamp wins, the column's own or, when the column never
// changed here, the row's.
namespace tavrel {

namespace {

QString quoteName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"');
}

} // namespace

bool SqlitePeer::beginMerge()
{
    // Temporary tables live in the connection's own temporary schema, never
    // in the file that is synchronised.
    for (const char* sql : {
             "CREATE TEMP TABLE IF NOT EXISTS _sync_in (uuid TEXT NOT NULL, tbl TEXT NOT NULL, rid INTEGER NOT NULL, "
             "rv INTEGER NOT NULL, rr TEXT NOT NULL, col TEXT NOT NULL, value, version INTEGER NOT NULL, "
             "replica TEXT NOT NULL)",
             "CREATE TEMP TABLE IF NOT EXISTS _sync_won (tbl TEXT NOT NULL, col TEXT NOT NULL, uuid TEXT NOT NULL, "
             "rid INTEGER NOT NULL, value, version INTEGER NOT NULL, replica TEXT NOT NULL, "
             "PRIMARY KEY (tbl, col, rid, uuid)) WITHOUT ROWID",
             "DELETE FROM temp._sync_in",
             "DELETE FROM temp._sync_won",
         })
        if (!m_db.exec(QString::fromLatin1(sql)))
            return fail(m_db.lastError());
    m_staged = 0;
    return true;
}

bool SqlitePeer::stageColumns(const RowChange& change, qint64 rowId, const Stamp& rowStamp)
{
    SqliteStatement& stage = statement(QStringLiteral("INSERT INTO temp._sync_in (uuid, tbl, rid, rv, rr, col, value, "
                                                      "version, replica) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (auto it = change.columns.constBegin(); it != change.columns.constEnd(); ++it) {
        if (!hasColumn(change.table, it.key()))
            continue;
        if (!stage.bindAll({change.uuid, change.table, rowId, rowStamp.version, rowStamp.replica, it.key(), it->value,
                            it->stamp.version, it->stamp.replica}) ||
            !stage.run())
            return failStatement(stage);
        ++m_staged;
    }
    return true;
}

bool SqlitePeer::stageIfLive(const RowChange& change, bool* staged)
{
    SqliteStatement& stage = statement(QStringLiteral(
        "INSERT INTO temp._sync_in (uuid, tbl, rid, rv, rr, col, value, version, replica) "
        "SELECT ?1, ?2, rid, version, replica, ?3, ?4, ?5, ?6 FROM _sync_rows WHERE uuid = ?1 AND deleted = 0"));
    *staged = false;
    // Bound as borrowed texts, so unbound before the change goes out of reach.
    const auto unbind = qScopeGuard([&stage] { stage.clearBindings(); });
    if (!stage.bindBorrowed(1, change.uuid) || !stage.bindBorrowed(2, change.table))
        return failStatement(stage);
    for (auto it = change.columns.constBegin(); it != change.columns.constEnd(); ++it) {
        if (!hasColumn(change.table, it.key()))
            continue;
        if (!stage.bindBorrowed(3, it.key()) || !stage.bindBorrowed(4, it->value) ||
            !stage.bind(5, it->stamp.version) || !stage.bindBorrowed(6, it->stamp.replica) || !stage.run())
            return failStatement(stage);
        // A row missing here, or deleted, is left to the caller.
        if (sqlite3_changes(sqlite3_db_handle(stage.handle())) == 0)
            return true;
        *staged = true;
        ++m_staged;
    }
    return true;
}

bool SqlitePeer::mergeStaged(const QString& peer, qint64 seq)
{
    if (m_staged == 0)
        return true;
    m_staged = 0;
    // The winners, and their stamps in the clocks.
    if (!m_db.exec(
            QStringLiteral("INSERT INTO temp._sync_won (tbl, col, uuid, rid, value, version, replica) "
                           "SELECT i.tbl, i.col, i.uuid, i.rid, i.value, i.version, i.replica FROM temp._sync_in i "
                           "LEFT JOIN _sync_clock k ON k.uuid = i.uuid AND k.col = i.col "
                           "WHERE CASE WHEN k.uuid IS NULL THEN (i.rv, i.rr) < (i.version, i.replica) "
                           "ELSE (k.version, k.replica) < (i.version, i.replica) END")) ||
        !m_db.exec(QStringLiteral("INSERT INTO _sync_clock (uuid, col, version, replica, changed, src) "
                                  "SELECT uuid, col, version, replica, ?, ? FROM temp._sync_won WHERE true "
                                  "ON CONFLICT (uuid, col) DO UPDATE SET version = excluded.version, "
                                  "replica = excluded.replica, changed = excluded.changed, src = excluded.src"),
                   {seq, peer}))
        return fail(m_db.lastError());
    // The values, one column of one table at a time. A counter key moves its
    // row, so it is written after the other columns, and the row's
    // bookkeeping follows it.
    QList<QPair<QString, QString>> written;
    {
        SqliteStatement pairs(m_db.handle(), QStringLiteral("SELECT DISTINCT tbl, col FROM temp._sync_won "
                                                            "ORDER BY tbl, col = 'AUTONUMBER', col"));
        while (pairs.next())
            written.append({pairs.value(0).toString(), pairs.value(1).toString()});
        if (!pairs.error().isEmpty())
            return failStatement(pairs);
    }
    for (const auto& [table, column] : written) {
        const QString t = quoteName(table);
        if (!m_db.exec(QStringLiteral("UPDATE %1 SET %2 = w.value FROM temp._sync_won w "
                                      "WHERE w.tbl = ? AND w.col = ? AND %1.rowid = w.rid")
                           .arg(t, quoteName(column)),
                       {table, column}))
            return fail(m_db.lastError());
        if (column == QLatin1String("AUTONUMBER") && ReplicationSchema::hasCounter(table) &&
            !m_db.exec(QStringLiteral("UPDATE _sync_rows SET rid = w.value FROM temp._sync_won w "
                                      "WHERE w.tbl = ? AND w.col = 'AUTONUMBER' AND _sync_rows.uuid = w.uuid"),
                       {table}))
            return fail(m_db.lastError());
    }
    if (!m_db.exec(QStringLiteral("DELETE FROM temp._sync_in")) ||
        !m_db.exec(QStringLiteral("DELETE FROM temp._sync_won")))
        return fail(m_db.lastError());
    return true;
}

} // namespace tavrel
