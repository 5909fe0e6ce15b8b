#include "store/Database.h"
#include "store/ReplicationSchema.h"
#include "store/SqlitePeer.h"
#include "store/TableColumns.h"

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
    // in the file that is synchronised. The staging table has no constraints:
    // a statement that could break one keeps a journal of its own, which
    // costs more than the row it writes, and what is staged is whole by
    // construction.
    for (const char* sql : {
             "CREATE TEMP TABLE IF NOT EXISTS _sync_in (uuid TEXT, tbl TEXT, rid INTEGER, "
             "rv INTEGER, rr TEXT, col TEXT, value, version INTEGER, "
             "replica TEXT, ref INTEGER)",
             "CREATE TEMP TABLE IF NOT EXISTS _sync_won (tbl TEXT NOT NULL, col TEXT NOT NULL, uuid TEXT NOT NULL, "
             "rid INTEGER NOT NULL, value, version INTEGER NOT NULL, replica TEXT NOT NULL, ref INTEGER NOT NULL, "
             "PRIMARY KEY (tbl, col, rid, uuid)) WITHOUT ROWID",
             "DELETE FROM temp._sync_in",
             "DELETE FROM temp._sync_won",
         })
        if (!m_db.exec(QString::fromLatin1(sql)))
            return fail(m_db.lastError());
    m_staged = 0;
    return true;
}

bool SqlitePeer::stageColumns(const RowChange& change, qint64 rowId, const Stamp& rowStamp, qint64 rowRef)
{
    SqliteStatement& stage = statement(QStringLiteral("INSERT INTO temp._sync_in (uuid, tbl, rid, rv, rr, col, value, "
                                                      "version, replica, ref) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (auto it = change.columns.constBegin(); it != change.columns.constEnd(); ++it) {
        if (!hasColumn(change.table, it.key()))
            continue;
        if (!stage.bindAll({change.uuid, change.table, rowId, rowStamp.version, rowStamp.replica, it.key(), it->value,
                            it->stamp.version, it->stamp.replica, rowRef}) ||
            !stage.run())
            return failStatement(stage);
        ++m_staged;
    }
    return true;
}

bool SqlitePeer::stageIfLive(const RowChange& change, bool* staged)
{
    // The row is looked for where the sender's bookkeeping has it: there it
    // is here too when this file and the sender's were made one from the
    // other after the row was. Else it is looked up by its id.
    if (!m_stageAtHint) {
        const QString gather = QStringLiteral(
            "INSERT INTO temp._sync_in (uuid, tbl, rid, rv, rr, col, value, version, replica, ref) "
            "SELECT ?1, ?2, rid, version, replica, ?3, ?4, ?5, ?6, rowid FROM _sync_rows WHERE %1 AND deleted = 0");
        m_stageAtHint = &statement(gather.arg(QLatin1String("rowid = ?7 AND uuid = ?1")));
        m_stageById = &statement(gather.arg(QLatin1String("uuid = ?1")));
    }
    SqliteStatement& atHint = *m_stageAtHint;
    SqliteStatement& byId = *m_stageById;
    *staged = false;
    auto bindRow = [&change](SqliteStatement& stage) {
        return stage.bindText(1, change.uuid) && stage.bindText(2, change.table);
    };
    SqliteStatement* stage = &atHint;
    if (!bindRow(atHint) || !atHint.bind(7, change.rowRef))
        return failStatement(atHint);
    for (auto it = change.columns.constBegin(); it != change.columns.constEnd(); ++it) {
        if (!hasColumn(change.table, it.key()))
            continue;
        for (;;) {
            if (!stage->bindText(3, it.key()) || !stage->bindText(4, it->value) || !stage->bind(5, it->stamp.version) ||
                !stage->bindText(6, it->stamp.replica) || !stage->run())
                return failStatement(*stage);
            if (sqlite3_changes(sqlite3_db_handle(stage->handle())) > 0)
                break;
            // A row missing here, or deleted, is left to the caller.
            if (*staged || stage == &byId)
                return true;
            stage = &byId;
            if (!bindRow(byId))
                return failStatement(byId);
        }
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
    if (!m_db.exec(QStringLiteral("INSERT INTO temp._sync_won (tbl, col, uuid, rid, value, version, replica, ref) "
                                  "SELECT i.tbl, i.col, i.uuid, i.rid, i.value, i.version, i.replica, i.ref "
                                  "FROM temp._sync_in i "
                                  "LEFT JOIN _sync_clock k ON k.uuid = i.uuid AND k.col = i.col "
                                  "WHERE CASE WHEN k.uuid IS NULL THEN (i.rv, i.rr) < (i.version, i.replica) "
                                  "ELSE (k.version, k.replica) < (i.version, i.replica) END")) ||
        !m_db.exec(QStringLiteral("INSERT INTO _sync_clock (uuid, col, version, replica, changed, src, rowref) "
                                  "SELECT uuid, col, version, replica, ?, ?, ref FROM temp._sync_won WHERE true "
                                  "ON CONFLICT (uuid, col) DO UPDATE SET version = excluded.version, "
                                  "replica = excluded.replica, changed = excluded.changed, src = excluded.src, "
                                  "rowref = excluded.rowref"),
                   {seq, peer}))
        return fail(m_db.lastError());
    // The values, one column of one table at a time. A counter key moves its
    // row, so it is written after the other columns, and the row's
    // bookkeeping follows it.
    QList<QPair<QString, QString>> written;
    {
        SqliteStatement pairs(m_db.handle(), QStringLiteral("SELECT DISTINCT tbl, col FROM temp._sync_won "
                                                            "ORDER BY tbl, col = '%1', col")
                                                 .arg(CounterColumn));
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
        if (column == CounterColumn && ReplicationSchema::hasCounter(table) &&
            !m_db.exec(QStringLiteral("UPDATE _sync_rows SET rid = w.value FROM temp._sync_won w "
                                      "WHERE w.tbl = ? AND w.col = ? AND _sync_rows.uuid = w.uuid"),
                       {table, QString(CounterColumn)}))
            return fail(m_db.lastError());
    }
    if (!m_db.exec(QStringLiteral("DELETE FROM temp._sync_in")) ||
        !m_db.exec(QStringLiteral("DELETE FROM temp._sync_won")))
        return fail(m_db.lastError());
    return true;
}

} // namespace tavrel
