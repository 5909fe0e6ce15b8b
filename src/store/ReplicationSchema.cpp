/*
 * Builds the bookkeeping replication keeps inside a database: its metadata tables, triggers on
 * every synced table that record each local insert, update and delete, and ids for the rows
 * already present when replication begins. install creates the tables, the single state row of a
 * fresh file, the triggers and the ids of existing rows in one transaction; upgrade adds the
 * rowref column and rewrites the triggers of files lacking it. Every trigger does nothing while
 * _sync_state.applying is nonzero, and each change first advances clock and seq, which then stamp
 * what changed.
 */
#include "store/ReplicationSchema.h"

#include "store/Database.h"
#include "store/SchemaDefinition.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"

namespace tavrel {

namespace {

// The conflict log is synchronised like the shared tables and is appended to them.
const char* kConflictTable = "_sync_conflicts";

QStringList metadataStatements()
{
    // _sync_state has one row (id must be 1) with this file's replica id, its number, which picks
    // its key range, a version clock and a change sequence. _sync_rows gives each tracked row a
    // lasting uuid; its partial unique index allows one live entry per table and rowid while
    // deleted entries stay behind as tombstones. _sync_clock stamps each changed column,
    // _sync_peers keeps a received count per peer, _sync_keys the last key handed out per counter
    // table.
    return {
        "CREATE TABLE IF NOT EXISTS _sync_state (id INTEGER PRIMARY KEY CHECK (id = 1), replica TEXT NOT NULL, "
        "number INTEGER NOT NULL, clock INTEGER NOT NULL, seq INTEGER NOT NULL, applying INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS _sync_props (name TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE IF NOT EXISTS _sync_rows (uuid TEXT PRIMARY KEY, tbl TEXT NOT NULL, rid INTEGER, "
        "deleted INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL, replica TEXT NOT NULL, changed INTEGER NOT "
        "NULL, "
        "src TEXT)",
        "CREATE UNIQUE INDEX IF NOT EXISTS _sync_rows_live ON _sync_rows (tbl, rid) WHERE deleted = 0",
        "CREATE INDEX IF NOT EXISTS _sync_rows_changed ON _sync_rows (changed)",
        "CREATE TABLE IF NOT EXISTS _sync_clock (uuid TEXT NOT NULL, col TEXT NOT NULL, version INTEGER NOT NULL, "
        "replica TEXT NOT NULL, changed INTEGER NOT NULL, src TEXT, rowref INTEGER, PRIMARY KEY (uuid, col)) "
        "WITHOUT ROWID",
        "CREATE INDEX IF NOT EXISTS _sync_clock_changed ON _sync_clock (changed)",
        "CREATE TABLE IF NOT EXISTS _sync_peers (peer TEXT PRIMARY KEY, received INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS _sync_keys (tbl TEXT PRIMARY KEY, last INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS _sync_conflicts (ConflictTime TEXT, TableName TEXT, RowUuid TEXT, ColumnName TEXT, "
        "Kind TEXT, ValueA TEXT, VersionA INTEGER, ReplicaA TEXT, ValueB TEXT, VersionB INTEGER, ReplicaB TEXT, "
        "Winner TEXT)",
    };
}

// The fixed id of the one row of the administrator password.
QString settingsRowId()
{
    return PasswordColumns::Table + QStringLiteral(":settings");
}

QString quoted(const QString& text)
{
    // Makes an SQL string literal by doubling embedded quotes: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(text).replace('\'', "''") + QLatin1Char('\'');
}

// The id a new row gets: pick-list values are identified by their list and
// text, so the same value added on two laptops becomes one row; the settings
// row has a fixed id; every other row a random one.
QString newRowIdExpression(const QString& table, const QString& row)
{
    // Thirty-two lowercase hex digits from 16 random bytes.
    const QString random = QStringLiteral("lower(hex(randomblob(16)))");
    if (table.startsWith(QLatin1String("MT"))) {
        // The derived id is the quoted table name with ':' followed by the hex of the value
        // column; a value ab gives the table name, ':' and 6162.
        const QString derived = QStringLiteral("%1 || hex(%2.%3)").arg(quoted(table + ':'), row, MasterColumns::Value);
        // A null value, or a derived id already in _sync_rows (tombstones included, as deleted is
        // not filtered), falls back to a random id, so the uuid primary key is never repeated.
        return QStringLiteral("CASE WHEN %1.%4 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM _sync_rows WHERE uuid = %2) "
                              "THEN %2 ELSE %3 END")
            .arg(row, derived, random, MasterColumns::Value);
    }
    if (table == PasswordColumns::Table) {
        // Only the first password row gets the fixed id; any later one gets a random id.
        const QString fixed = quoted(settingsRowId());
        return QStringLiteral("CASE WHEN NOT EXISTS (SELECT 1 FROM _sync_rows WHERE uuid = %1) THEN %1 ELSE %2 END")
            .arg(fixed, random);
    }
    return random;
}

QString ownRange(const QString& key)
{
    // The range of replica number n runs from n << 32 to (n << 32) + 4294967295: number 2 owns
    // 8589934592 to 12884901887, and number 0, which install gives a fresh file, owns 0 to
    // 4294967295.
    return QStringLiteral("%1 BETWEEN ((SELECT number FROM _sync_state) << 32) AND "
                          "((SELECT number FROM _sync_state) << 32) + 4294967295")
        .arg(key);
}

QStringList triggerStatements(const QString& table, const QStringList& columns)
{
    const QString t = QLatin1Char('"') + table + QLatin1Char('"');
    // Changes written while applying is set are not recorded as local changes.
    const QString active = QStringLiteral("WHEN (SELECT applying FROM _sync_state) = 0");
    const QString tick = QStringLiteral("UPDATE _sync_state SET clock = clock + 1, seq = seq + 1;");

    QString keyStatements;
    // After the row is inserted, _sync_keys is seeded with number << 32 if missing; a key inside
    // the range only raises last to it, while a key outside it sets last to the larger of last and
    // the largest in-range key of the table, plus one, and the row is rewritten to that key. With
    // number 1 and an empty range, a row given key 5 gets key 4294967297.
    if (ReplicationSchema::hasCounter(table)) {
        // New keys come from this file's own range, so replicas never hand out
        // the same key; a key given outside the range is moved into it.
        keyStatements =
            QStringLiteral("INSERT OR IGNORE INTO _sync_keys (tbl, last) SELECT %1, number << 32 FROM _sync_state;"
                           "UPDATE _sync_keys SET last = max(last, NEW.%5) WHERE tbl = %1 AND %2;"
                           "UPDATE _sync_keys SET last = max(last, IFNULL((SELECT max(%5) FROM %3 WHERE %4), 0)) "
                           "+ 1 WHERE tbl = %1 AND NOT (%2);"
                           "UPDATE %3 SET %5 = (SELECT last FROM _sync_keys WHERE tbl = %1) "
                           "WHERE rowid = NEW.rowid AND NOT (%2);")
                .arg(quoted(table), ownRange(QStringLiteral("NEW.") + CounterColumn), t, ownRange(CounterColumn),
                     CounterColumn);
    }

    QStringList changedColumns;
    // Each column yields a one-row SELECT only when its value changed (IS NOT also compares
    // NULLs), so the union lists exactly the changed columns.
    for (const QString& c : columns)
        changedColumns << QStringLiteral("SELECT %1 AS col WHERE NEW.\"%2\" IS NOT OLD.\"%2\"").arg(quoted(c), c);

    // The old triggers are dropped first so a rerun replaces them with the current columns. The
    // update trigger moves the tracked rowid if it changed and upserts one _sync_clock row per
    // changed column, clearing src; the delete trigger keeps the uuid as a tombstone with rid set
    // to NULL, so the partial index lets the rowid be reused.
    return {
        QStringLiteral("DROP TRIGGER IF EXISTS \"_sync_ins_%1\"").arg(table),
        QStringLiteral("DROP TRIGGER IF EXISTS \"_sync_upd_%1\"").arg(table),
        QStringLiteral("DROP TRIGGER IF EXISTS \"_sync_del_%1\"").arg(table),
        QStringLiteral("CREATE TRIGGER \"_sync_ins_%1\" AFTER INSERT ON %2 %3 BEGIN %4 "
                       "INSERT INTO _sync_rows (uuid, tbl, rid, deleted, version, replica, changed) "
                       "SELECT %5, %6, NEW.rowid, 0, clock, replica, seq FROM _sync_state; %7 END")
            .arg(table, t, active, tick, newRowIdExpression(table, QStringLiteral("NEW")), quoted(table),
                 keyStatements),
        QStringLiteral("CREATE TRIGGER \"_sync_upd_%1\" AFTER UPDATE ON %2 %3 BEGIN %4 "
                       "UPDATE _sync_rows SET rid = NEW.rowid WHERE tbl = %5 AND rid = OLD.rowid AND deleted = 0 "
                       "AND NEW.rowid IS NOT OLD.rowid; "
                       "INSERT INTO _sync_clock (uuid, col, version, replica, changed, rowref) "
                       "SELECT r.uuid, c.col, s.clock, s.replica, s.seq, r.rowid FROM _sync_state s, _sync_rows r, "
                       "(%6) c WHERE r.tbl = %5 AND r.rid = NEW.rowid AND r.deleted = 0 "
                       "ON CONFLICT (uuid, col) DO UPDATE SET version = excluded.version, replica = excluded.replica, "
                       "changed = excluded.changed, src = NULL, rowref = excluded.rowref; END")
            .arg(table, t, active, tick, quoted(table), changedColumns.join(QStringLiteral(" UNION ALL "))),
        QStringLiteral(
            "CREATE TRIGGER \"_sync_del_%1\" AFTER DELETE ON %2 %3 BEGIN %4 "
            "UPDATE _sync_rows SET deleted = 1, rid = NULL, version = (SELECT clock FROM _sync_state), "
            "replica = (SELECT replica FROM _sync_state), changed = (SELECT seq FROM _sync_state), src = NULL "
            "WHERE tbl = %5 AND rid = OLD.rowid AND deleted = 0; END")
            .arg(table, t, active, tick, quoted(table)),
    };
}

// Bookkeeping of files made by earlier versions lacks these columns.
bool addMissingColumns(Database& db, bool* added)
{
    *added = false;
    // A present rowref column is taken as up to date; otherwise it is added and *added reports it.
    if (db.columnNames(QStringLiteral("_sync_clock")).contains(QLatin1String("rowref")))
        return true;
    *added = true;
    return db.exec(QStringLiteral("ALTER TABLE _sync_clock ADD COLUMN rowref INTEGER"));
}

// An earlier version that makes a file replicable again writes its own
// triggers, which leave the new columns empty.
bool hasEarlierTriggers(Database& db)
{
    // substr compares the prefix exactly, where LIKE would take each underscore for any character.
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                    "substr(name, 1, 10) = '_sync_upd_' AND sql NOT LIKE '%rowref%'"))
               .toInt() > 0;
}

} // namespace

QStringList ReplicationSchema::syncedTables()
{
    QStringList tables;
    for (const TableDefinition& t : SchemaDefinition::sharedTables())
        tables << t.name;
    tables << QString::fromLatin1(kConflictTable);
    return tables;
}

bool ReplicationSchema::hasCounter(const QString& table)
{
    // Only these two tables get key ranges and the key statements in their insert triggers.
    return table == CompanyColumns::Table || table == ProjectColumns::Table;
}

QStringList ReplicationSchema::columnsOf(Database& db, const QString& table)
{
    return db.columnNames(table);
}

bool ReplicationSchema::isInstalled(Database& db)
{
    return db.tableExists(QStringLiteral("_sync_state"));
}

bool ReplicationSchema::installTriggers(Database& db)
{
    for (const QString& table : syncedTables()) {
        // Tables this file does not have are skipped rather than treated as an error.
        if (!db.tableExists(table))
            continue;
        for (const QString& sql : triggerStatements(table, columnsOf(db, table)))
            if (!db.exec(sql))
                return false;
    }
    return true;
}

bool ReplicationSchema::upgrade(Database& db, bool* changed)
{
    // Every step runs in one transaction, committed only at the end.
    Transaction transaction(db);
    if (!transaction.isActive() || !addMissingColumns(db, changed))
        return false;
    // The triggers write the new columns.
    *changed = *changed || hasEarlierTriggers(db);
    if (*changed && !installTriggers(db))
        return false;
    return transaction.commit();
}

bool ReplicationSchema::install(Database& db)
{
    // Taken before the tables are created, as afterwards the state table always exists.
    const bool fresh = !isInstalled(db);
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    // Every statement uses IF NOT EXISTS, so installing again only adds what is missing.
    for (const QString& sql : metadataStatements())
        if (!db.exec(sql))
            return false;
    bool added = false;
    if (!addMissingColumns(db, &added))
        return false;
    // A fresh file starts with number 0, clock 1 and seq 1.
    if (fresh && !db.exec(QStringLiteral("INSERT INTO _sync_state (id, replica, number, clock, seq, applying) "
                                         "VALUES (1, lower(hex(randomblob(16))), 0, 1, 1, 0)")))
        return false;
    if (!installTriggers(db))
        return false;
    for (const QString& table : syncedTables()) {
        // Only a fresh file gets ids for existing rows; an installed one already tracks them.
        if (!fresh || !db.tableExists(table))
            continue;
        // Rows that were there before replication began get their ids now.
        QString id = newRowIdExpression(table, QStringLiteral("t"));
        // Among rows with the same value only the lowest rowid gets the derived id: for rows 3 and
        // 7 holding the same value, row 3 gets it and row 7 a random one, so one insert never
        // writes the same uuid twice.
        if (table.startsWith(QLatin1String("MT")))
            id = QStringLiteral("CASE WHEN t.rowid = (SELECT min(rowid) FROM \"%1\" d WHERE d.%3 IS t.%3) "
                                "AND t.%3 IS NOT NULL THEN %2 ELSE lower(hex(randomblob(16))) END")
                     .arg(table, quoted(table + ':') + QStringLiteral(" || hex(t.%1)").arg(MasterColumns::Value),
                          MasterColumns::Value);
        else if (table == PasswordColumns::Table)
            id = QStringLiteral("CASE WHEN t.rowid = (SELECT min(rowid) FROM %1) THEN %2 "
                                "ELSE lower(hex(randomblob(16))) END")
                     .arg(PasswordColumns::Table, quoted(settingsRowId()));
        // Each existing row is entered as live, stamped with the current clock, replica id and
        // seq.
        if (!db.exec(QStringLiteral("INSERT INTO _sync_rows (uuid, tbl, rid, deleted, version, replica, changed) "
                                    "SELECT %1, %2, t.rowid, 0, s.clock, s.replica, s.seq FROM \"%3\" t, _sync_state s")
                         .arg(id, quoted(table), table)))
            return false;
    }
    return transaction.commit();
}

} // namespace tavrel
