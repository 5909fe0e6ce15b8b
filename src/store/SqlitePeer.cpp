/*
 * Serves one SQLite file as a sync peer: it reports the replica's id and counters, collects what
 * changed after a given change number, and applies a received ChangeSet inside a transaction
 * opened by begin and closed by commit or rollback. Collection reads the bookkeeping tables,
 * _sync_rows for each row's stamp, change number and source and _sync_clock for per-column stamps.
 * New or deleted rows are sent whole, and later column edits are sent as partial rows. Applying
 * deletes, inserts or stages each received row; staged columns of rows both sides have are merged
 * in bulk, after which conflicts are logged and the peer's counter and the local clock recorded.
 * Prepared statements are cached by SQL text and owned by the peer, and column lists are read once
 * per table.
 */
#include "store/SqlitePeer.h"

#include "store/Database.h"
#include "store/ReplicationSchema.h"
#include "store/SyncCrashPoint.h"
#include "store/TableColumns.h"

#include <QCryptographicHash>
#include <QSet>

#include <sqlite3.h>

namespace tavrel {

namespace {

// Wraps an SQL identifier in double quotes and doubles any quote inside it, so table and column
// names taken from a change set can be spliced into statements; a"b becomes "a""b".
QString quoteName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"');
}

// Derives a bookkeeping id for a conflict from the row, the column and both stamps, so two
// replicas that log the same conflict reach the same id and writeConflict can tell that it is
// already recorded.
QString conflictRowId(const ConflictRecord& c)
{
    // The first arg fills %1 and %2 with the row id and the column, and each later one fills the
    // next placeholder, so the key reads uuid|column|versionA|replicaA|versionB|replicaB. The
    // stamps keep their A/B order, so the same pair given the other way round hashes differently.
    const QByteArray key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                               .arg(c.rowUuid, c.column)
                               .arg(c.stampA.version)
                               .arg(c.stampA.replica)
                               .arg(c.stampB.version)
                               .arg(c.stampB.replica)
                               .toUtf8();
    // The SHA-1 digest as hex is always 40 characters after the prefix, however long the parts
    // are.
    return QStringLiteral("conflict:") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

// Keeps the connection's triggers off while it lives. The bookkeeping
// triggers do nothing while changes are applied, but each one still costs a
// sub-program per row written; statements prepared meanwhile are compiled
// without them, and the engine recompiles any prepared before.
class TriggersOff
{
public:
    explicit TriggersOff(sqlite3* db) : m_db(db)
    {
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    // Triggers are switched back on unconditionally, not to whatever setting held before; copying
    // is deleted so each scope switches them on exactly once.
    ~TriggersOff() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    sqlite3* m_db;
};

// A text column whose values repeat row after row (table and column names,
// the replicas of stamps): the string read last is handed out again while the
// bytes stay the same, instead of a new one for every row.
class RepeatedText
{
public:
    // Returns a reference to the kept string, valid only until the next read on the same object;
    // callers copy it (as into a RowChange) or use it before reading again.
    const QString& read(const SqliteStatement& statement, int column)
    {
        const auto* bytes = sqlite3_column_text(statement.handle(), column);
        const int length = sqlite3_column_bytes(statement.handle(), column);
        if (!sameAscii(bytes, length))
            m_last = QString::fromUtf8(reinterpret_cast<const char*>(bytes), length);
        return m_last;
    }

private:
    // Reuse is decided only for pure ASCII bytes, where one byte equals one UTF-16 unit and the
    // lengths compare directly. Any byte at or above 0x80, a length mismatch or a NULL column
    // forces a fresh decode. Example: last "Notes" with bytes "Notes" is reused; bytes "Notès" are
    // decoded again.
    bool sameAscii(const unsigned char* bytes, int length) const
    {
        if (!bytes || m_last.size() != length)
            return false;
        const char16_t* last = reinterpret_cast<const char16_t*>(m_last.utf16());
        for (int i = 0; i < length; ++i)
            if (bytes[i] >= 0x80 || last[i] != bytes[i])
                return false;
        return true;
    }

    QString m_last;
};

} // namespace

SqlitePeer::SqlitePeer(Database& db, const QByteArray& role) : m_db(db), m_role(role) {}

SqlitePeer::~SqlitePeer()
{
    // An exchange never finished is undone before the statements go.
    m_transaction.reset();
}

// Records the message and always returns false, so callers can end with return fail(...).
bool SqlitePeer::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool SqlitePeer::failStatement(const SqliteStatement& statement)
{
    return fail(m_db.describe(statement.error()));
}

// Prepares each distinct SQL text once and returns the same statement on later calls. m_owned owns
// them and never drops any, so references handed out stay valid as it grows. A statement that
// failed to prepare is cached too, which is why callers check isValid. Since one text maps to one
// statement, each use resets it before the next use of the same text.
SqliteStatement& SqlitePeer::statement(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return **it;
    m_owned.push_back(std::make_unique<SqliteStatement>(m_db.handle(), sql));
    m_statements.insert(sql, m_owned.back().get());
    return *m_owned.back();
}

// An empty list, which insertRow reads as a missing table, is cached like any other.
const QStringList& SqlitePeer::columns(const QString& table)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end())
        it = m_columns.insert(table, ReplicationSchema::columnsOf(m_db, table));
    return *it;
}

// The set is built once per table from the cached list, for constant-time lookups in the
// per-column loops.
bool SqlitePeer::hasColumn(const QString& table, const QString& column)
{
    auto it = m_columnSets.find(table);
    if (it == m_columnSets.end()) {
        const QStringList& names = columns(table);
        it = m_columnSets.insert(table, QSet<QString>(names.cbegin(), names.cend()));
    }
    return it->contains(column);
}

QString SqlitePeer::replicaId()
{
    return m_db.scalar(QStringLiteral("SELECT replica FROM _sync_state")).toString();
}

// apply bumps this before it stamps received rows, so it reads back the change number those rows
// get.
qint64 SqlitePeer::changeCounter()
{
    return m_db.scalar(QStringLiteral("SELECT seq FROM _sync_state")).toLongLong();
}

qint64 SqlitePeer::receivedFrom(const QString& peer)
{
    // IFNULL turns a peer with no entry in _sync_peers into 0 rather than NULL.
    return m_db.scalar(QStringLiteral("SELECT IFNULL((SELECT received FROM _sync_peers WHERE peer = ?), 0)"), {peer})
        .toLongLong();
}

// Fills *values with every column of the row under the one given stamp; collectChangesFor then
// overwrites the stamps of columns that have a clock of their own. isValid is checked because a
// table missing here fails to prepare.
bool SqlitePeer::readRow(const QString& table, qint64 rowId, QMap<QString, ColumnChange>* values, const Stamp& stamp)
{
    SqliteStatement*& cached = m_rowReads[table];
    if (!cached)
        cached = &statement(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteName(table)));
    SqliteStatement& read = *cached;
    if (!read.isValid() || !read.bindAll({rowId}))
        return failStatement(read);
    // Reset before failing too, so the cached statement is idle for the next call.
    if (!read.next()) {
        read.reset();
        return fail(QStringLiteral("A row of %1 is missing from its bookkeeping.").arg(table));
    }
    for (int i = 0; i < read.columnCount(); ++i)
        values->insert(read.columnName(i), ColumnChange{read.value(i), stamp});
    read.reset();
    return true;
}

// Works in two phases: rows created or deleted after since go whole, in change order; then columns
// edited after since, in rows not already sent whole, go as partial rows. The second phase's
// filter stillThere is the exact negation of the first's (changed > since and src not the peer),
// plus deleted = 0, so no row is sent both ways.
bool SqlitePeer::collectChangesFor(const QString& peer, qint64 since, ChangeSet* changes)
{
    // Rows made or deleted since then.
    SqliteStatement rows(m_db.handle(),
                         QStringLiteral("SELECT uuid, tbl, rid, deleted, version, replica, rowid FROM _sync_rows "
                                        "WHERE changed > ? AND src IS NOT ? ORDER BY changed"));
    // An empty peer name is bound as SQL NULL.
    if (!rows.bindAll({since, peer.isEmpty() ? QVariant() : QVariant(peer)}))
        return failStatement(rows);
    SqliteStatement clocks(m_db.handle(),
                           QStringLiteral("SELECT col, version, replica FROM _sync_clock WHERE uuid = ?"));
    while (rows.next()) {
        RowChange change;
        change.uuid = rows.value(0).toString();
        change.table = rows.value(1).toString();
        change.deleted = rows.int64(3) != 0;
        change.stamp = {rows.int64(4), rows.value(5).toString()};
        change.rowRef = rows.int64(6);
        // Only live rows carry columns; a delete travels as uuid, table and stamp alone.
        if (!change.deleted) {
            change.whole = true;
            if (!readRow(change.table, rows.int64(2), &change.columns, change.stamp))
                return false;
            // Clock stamps replace the row stamp column by column; clock entries for columns the
            // row does not hold find no match and are dropped. Example: row stamped (5, A), clock
            // Title (7, B): Title goes with (7, B), the rest with (5, A).
            if (!clocks.bindAll({change.uuid}))
                return failStatement(clocks);
            while (clocks.next()) {
                auto it = change.columns.find(clocks.value(0).toString());
                if (it != change.columns.end())
                    it->stamp = {clocks.int64(1), clocks.value(2).toString()};
            }
        }
        changes->add(std::move(change));
    }
    // next() returns false both at the end and on an error; the error text tells the two apart.
    if (!rows.error().isEmpty())
        return failStatement(rows);

    // Columns changed since then in rows that were already there, found
    // through the change numbers: the clocks of all earlier changes are not
    // read. Each row is found where its clock says, and looked up by its id
    // only when it is not there. The columns of one row, changed at different
    // times, are gathered here by row rather than sorted by the engine.
    const QString stillThere = QStringLiteral("r.deleted = 0 AND (r.changed <= ?1 OR r.src IS ?2)");
    // The LEFT JOIN tries the row at the clock's rowref first; r.rowid is NULL when that hint
    // misses, and such entries go on to byId. When the hint hits but the row is deleted or was
    // sent whole, the WHERE drops the clock entry outright.
    SqliteStatement columnsChanged(
        m_db.handle(),
        QStringLiteral("SELECT r.tbl, r.rid, r.version, r.replica, r.rowid, c.uuid, c.col, c.version, c.replica "
                       "FROM _sync_clock c INDEXED BY _sync_clock_changed "
                       "LEFT JOIN _sync_rows r ON r.rowid = c.rowref AND r.uuid = c.uuid "
                       "WHERE c.changed > ?1 AND c.src IS NOT ?2 AND (r.rowid IS NULL OR %1)")
            .arg(stillThere));
    // ?1 and ?2 are bound once before the loop; inside it only ?3 is rebound after reset, which in
    // SQLite keeps the other bindings.
    SqliteStatement byId(m_db.handle(), QStringLiteral("SELECT r.tbl, r.rid, r.version, r.replica, r.rowid "
                                                       "FROM _sync_rows r WHERE r.uuid = ?3 AND %1")
                                            .arg(stillThere));
    const QVariant peerValue = peer.isEmpty() ? QVariant() : QVariant(peer);
    if (!columnsChanged.bindAll({since, peerValue}))
        return failStatement(columnsChanged);
    if (!byId.bindAll({since, peerValue}))
        return failStatement(byId);
    // Partials are reached through indexes in partialOf rather than pointers, because emplace_back
    // may reallocate the vector.
    std::vector<RowChange> partials;
    // By the rowid of the row's bookkeeping, which is as unique as its id.
    QHash<qint64, size_t> partialOf;
    // Each reader keeps its own last string, so the four repeating streams do not evict one
    // another.
    RepeatedText table, rowReplica, column, columnReplica;
    while (columnsChanged.next()) {
        // Column 4 is r.rowid from the join; non-NULL means the hinted row matched.
        const bool hinted = !columnsChanged.isNull(4);
        if (!hinted) {
            byId.reset();
            if (!byId.bindText(3, columnsChanged.value(5)))
                return failStatement(byId);
            if (!byId.next()) {
                if (!byId.error().isEmpty())
                    return failStatement(byId);
                continue; // deleted, or sent whole
            }
        }
        // Both statements put tbl, rid, version, replica and rowid in columns 0 to 4, so the same
        // indexes read whichever one found the row.
        const SqliteStatement& row = hinted ? columnsChanged : byId;
        const qint64 rowRef = row.int64(4);
        auto found = partialOf.constFind(rowRef);
        // The first clock entry of a row opens its partial change with the row's table and stamp;
        // later entries with the same rowRef add columns to it in index order.
        if (found == partialOf.constEnd()) {
            found = partialOf.insert(rowRef, partials.size());
            RowChange& partial = partials.emplace_back();
            partial.uuid = columnsChanged.value(5).toString();
            partial.table = table.read(row, 0);
            partial.stamp = {row.int64(2), rowReplica.read(row, 3)};
            partial.rowRef = rowRef;
        }
        // Taken after any emplace_back, since growing the vector would invalidate an earlier
        // reference.
        RowChange& partial = partials[*found];
        const QString& name = column.read(columnsChanged, 6);
        // Null for a column this table lacks, so that column is not sent.
        SqliteStatement* read = columnRead(partial.table, name);
        if (!read)
            continue;
        if (!read->bind(1, row.int64(1)))
            return failStatement(*read);
        // When the row read finds nothing, the column is left out as well.
        if (read->next())
            partial.columns.insert(
                name, ColumnChange{read->value(0), {columnsChanged.int64(7), columnReplica.read(columnsChanged, 8)}});
        read->reset();
    }
    if (!columnsChanged.error().isEmpty())
        return failStatement(columnsChanged);
    // Partial rows follow all whole rows and deletes in the set.
    changes->reserve(changes->size() + static_cast<int>(partials.size()));
    for (RowChange& partial : partials)
        changes->add(std::move(partial));
    return true;
}

// The null result is cached as well, so a missing column goes through hasColumn only once per
// table and column; operator[] creates the inner hash for a new table.
SqliteStatement* SqlitePeer::columnRead(const QString& table, const QString& column)
{
    auto& reads = m_columnReads[table];
    auto it = reads.constFind(column);
    if (it != reads.constEnd())
        return *it;
    // A column this file does not have is left out of what is sent.
    SqliteStatement* read = nullptr;
    if (hasColumn(table, column))
        read = &statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(quoteName(column), quoteName(table)));
    reads.insert(column, read);
    return read;
}

bool SqlitePeer::begin()
{
    // The tables the merge gathers its rows in are this connection's alone
    // and never outlive it; they need no file.
    if (!m_db.exec(QStringLiteral("PRAGMA temp_store = MEMORY")))
        return fail(m_db.lastError());
    m_transaction = std::make_unique<Transaction>(m_db);
    if (!m_transaction->isActive()) {
        m_transaction.reset();
        return fail(m_db.lastError());
    }
    return true;
}

// The transaction is dropped whether or not commit succeeded; fail runs only when it did not,
// through the short-circuit of ||.
bool SqlitePeer::commit()
{
    if (!m_transaction)
        return fail(QStringLiteral("No exchange is open."));
    const bool committed = m_transaction->commit();
    m_transaction.reset();
    return committed || fail(m_db.lastError());
}

// Dropping the uncommitted transaction is what undoes the exchange; with none open this does
// nothing.
void SqlitePeer::rollback()
{
    m_transaction.reset();
}

// Needs begin first. Order: bump seq, find tables with triggers of their own, clear staging, apply
// the other tables' rows with triggers off, then the rest with them on, log conflicts, record the
// peer's counter and the clock. An early false leaves applying = 1 and the staging tables as they
// are inside the open transaction.
bool SqlitePeer::apply(const ChangeSet& changes, const QList<ConflictRecord>& conflicts, const QString& peer,
                       qint64 peerCounter)
{
    // Triggers stand aside while the peer's changes are written: they keep
    // their own stamps, and all get one new local change number.
    if (!m_db.exec(QStringLiteral("UPDATE _sync_state SET applying = 1, seq = seq + 1")))
        return fail(m_db.lastError());
    // Read after the bump: with seq 41 before, every row applied here gets 42.
    const qint64 seq = changeCounter();
    // Tables with triggers of their own (the call reports note which rows the
    // search index must read again) take their rows with triggers on; all
    // others without any, as the bookkeeping ones would do nothing.
    QSet<QString> ownTriggers;
    // Names starting with _sync_ are the bookkeeping triggers; substr takes the first six
    // characters to compare.
    SqliteStatement triggered(m_db.handle(), QStringLiteral("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = "
                                                            "'trigger' AND substr(name, 1, 6) <> '_sync_'"));
    while (triggered.next())
        ownTriggers.insert(triggered.value(0).toString());
    if (!triggered.error().isEmpty())
        return failStatement(triggered);
    if (!beginMerge())
        return false;
    // Rows whose columns merge are gathered and merged together, before the
    // point at which half the rows are written and at the end of each pass.
    const size_t half = changes.rows().size() / 2;
    size_t done = 0;
    auto applyRows = [&](bool withTriggers) {
        for (const RowChange& change : changes.rows()) {
            if (ownTriggers.contains(change.table) != withTriggers)
                continue;
            // Only with a role: staged columns are merged first, so at the crash point every row
            // applied so far is written out.
            if (done++ == half && !m_role.isEmpty()) {
                if (!mergeStaged(peer, seq))
                    return false;
                syncCrashPoint(m_role + "-half-applied");
            }
            if (!applyRow(change, peer, seq))
                return false;
        }
        // Each pass ends with a merge, so the first pass's staged columns are written while
        // triggers are still off and the second's with them on.
        return mergeStaged(peer, seq);
    };
    {
        // The guard lives only for this block; triggers are back on before the second pass.
        const TriggersOff quiet(m_db.handle());
        if (!applyRows(false))
            return false;
    }
    if (!applyRows(true))
        return false;
    // Conflicts come after all rows and carry the same seq.
    for (const ConflictRecord& conflict : conflicts)
        if (!writeConflict(conflict, seq))
            return false;
    // Records how far this peer's changes have been received, and lifts the clock above every
    // received version: clock 10 with highest 14 gives 15; clock 20 gives 21.
    if (!m_db.exec(QStringLiteral("INSERT INTO _sync_peers (peer, received) VALUES (?, ?) ON CONFLICT (peer) "
                                  "DO UPDATE SET received = excluded.received"),
                   {peer, peerCounter}) ||
        !m_db.exec(QStringLiteral("UPDATE _sync_state SET applying = 0, clock = max(clock, ?) + 1"),
                   {changes.highestVersion()}))
        return fail(m_db.lastError());
    return true;
}

// Routes one received row: live ones are first tried in stageIfLive; otherwise the local
// bookkeeping chooses between a tombstone, a delete, an insert, ignoring the row, or stageColumns.
bool SqlitePeer::applyRow(const RowChange& change, const QString& peer, qint64 seq)
{
    // Most rows received exist here too: their columns are gathered for the
    // merge by the same statement that finds the row.
    if (!change.deleted) {
        bool staged = false;
        if (!stageIfLive(change, &staged))
            return false;
        if (staged)
            return true;
    }
    SqliteStatement& local =
        statement(QStringLiteral("SELECT rid, deleted, version, replica, rowid FROM _sync_rows WHERE uuid = ?"));
    if (!local.bindAll({change.uuid}))
        return failStatement(local);
    const bool known = local.next();
    const qint64 rowId = known ? local.int64(0) : 0;
    const bool deletedHere = known && local.int64(1) != 0;
    const Stamp rowStamp = known ? Stamp{local.int64(2), local.value(3).toString()} : Stamp{};
    const qint64 rowRef = known ? local.int64(4) : 0;
    // Reset before any other statement runs, so no read stays open and the cached statement can
    // serve the next row.
    local.reset();

    // An existing tombstone keeps its own stamp; a live row loses its table row and becomes a
    // tombstone with the incoming stamp; an unknown uuid gets a tombstone, so a later insert of it
    // is ignored.
    if (change.deleted) {
        if (deletedHere)
            return true;
        if (known) {
            SqliteStatement& del =
                statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(change.table)));
            if (!del.bindAll({rowId}) || !del.run())
                return failStatement(del);
            SqliteStatement& mark = statement(QStringLiteral(
                "UPDATE _sync_rows SET deleted = 1, rid = NULL, version = ?, replica = ?, changed = ?, src = ? "
                "WHERE uuid = ?"));
            if (!mark.bindAll({change.stamp.version, change.stamp.replica, seq, peer, change.uuid}) || !mark.run())
                return failStatement(mark);
            return true;
        }
        SqliteStatement& tomb = statement(QStringLiteral("INSERT INTO _sync_rows (uuid, tbl, rid, deleted, version, "
                                                         "replica, changed, src) VALUES (?, ?, NULL, 1, ?, ?, ?, ?)"));
        if (!tomb.bindAll({change.uuid, change.table, change.stamp.version, change.stamp.replica, seq, peer}) ||
            !tomb.run())
            return failStatement(tomb);
        return true;
    }
    if (deletedHere)
        return true; // a delete beats an edit
    if (!known)
        return insertRow(change, peer, seq);
    // Reached for a live local row for which stageIfLive staged nothing.
    return stageColumns(change, rowId, rowStamp, rowRef);
}

// Adds a row this file never had: checks the counter key, inserts the columns the table has, then
// writes the row's _sync_rows entry and its clocks.
bool SqlitePeer::insertRow(const RowChange& change, const QString& peer, qint64 seq)
{
    const QStringList& known = columns(change.table);
    if (known.isEmpty())
        return fail(QStringLiteral("The table %1 is missing.").arg(change.table));
    // This uuid is not known here, so any local row holding the same counter key is a different
    // row, and the whole apply fails rather than writing a duplicate.
    if (ReplicationSchema::hasCounter(change.table) && change.columns.contains(CounterColumn)) {
        const QVariant key = change.columns.value(CounterColumn).value;
        SqliteStatement& taken = statement(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(quoteName(change.table), CounterColumn));
        if (!taken.bindAll({key}))
            return failStatement(taken);
        const bool collision = taken.next() && taken.int64(0) > 0;
        taken.reset();
        if (collision)
            return fail(QStringLiteral("The key %1 of table %2 is used by two different rows; the databases were not "
                                       "changed. Restore the replica from the master and synchronise again.")
                            .arg(key.toString(), change.table));
    }
    QStringList names, marks;
    QVariantList values;
    for (auto it = change.columns.constBegin(); it != change.columns.constEnd(); ++it) {
        if (!hasColumn(change.table, it.key()))
            continue;
        names << quoteName(it.key());
        marks << QStringLiteral("?");
        values << it->value;
    }
    // The SQL follows the column names, so each distinct set of columns gets its own cached
    // statement; with none, the table's defaults fill the row.
    SqliteStatement& insert =
        statement(names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(change.table))
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoteName(change.table), names.join(','), marks.join(',')));
    if (!insert.isValid() || !insert.bindAll(values) || !insert.run())
        return failStatement(insert);
    // SQLite restores this value after any trigger the insert fires, so it is the inserted row's
    // rowid in the second pass too.
    const qint64 rowId = sqlite3_last_insert_rowid(m_db.handle());
    SqliteStatement& row = statement(QStringLiteral("INSERT INTO _sync_rows (uuid, tbl, rid, deleted, version, "
                                                    "replica, changed, src) VALUES (?, ?, ?, 0, ?, ?, ?, ?)"));
    if (!row.bindAll({change.uuid, change.table, rowId, change.stamp.version, change.stamp.replica, seq, peer}) ||
        !row.run())
        return failStatement(row);
    // The rowid of the bookkeeping entry, stored in each clock as the hint collectChangesFor joins
    // on.
    const qint64 rowRef = sqlite3_last_insert_rowid(m_db.handle());
    SqliteStatement& clock = statement(QStringLiteral(
        "INSERT INTO _sync_clock (uuid, col, version, replica, changed, src, rowref) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (uuid, col) DO UPDATE SET version = excluded.version, replica = excluded.replica, "
        "changed = excluded.changed, src = excluded.src, rowref = excluded.rowref"));
    // Only columns whose stamp differs from the row's get a clock; the merge falls back to the row
    // stamp when a column has none, so the others compare the same either way.
    for (auto it = change.columns.constBegin(); it != change.columns.constEnd(); ++it) {
        if (it->stamp == change.stamp)
            continue;
        if (!clock.bindAll({change.uuid, it.key(), it->stamp.version, it->stamp.replica, seq, peer, rowRef}) ||
            !clock.run())
            return failStatement(clock);
    }
    return true;
}

// The derived id makes this idempotent: if the same conflict already arrived as a row from the
// other side, nothing is written.
bool SqlitePeer::writeConflict(const ConflictRecord& conflict, qint64 seq)
{
    const QString uuid = conflictRowId(conflict);
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM _sync_rows WHERE uuid = ?"), {uuid}).toInt() > 0)
        return true;
    if (!m_db.exec(QStringLiteral("INSERT INTO _sync_conflicts (ConflictTime, TableName, RowUuid, ColumnName, Kind, "
                                  "ValueA, VersionA, ReplicaA, ValueB, VersionB, ReplicaB, Winner) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {conflict.time, conflict.table, conflict.rowUuid, conflict.column, conflict.kind, conflict.valueA,
                    conflict.stampA.version, conflict.stampA.replica, conflict.valueB, conflict.stampB.version,
                    conflict.stampB.replica, conflict.winner}))
        return fail(m_db.lastError());
    const qint64 rowId = sqlite3_last_insert_rowid(m_db.handle());
    // The bookkeeping entry carries the later of the two stamps.
    const Stamp stamp = qMax(conflict.stampA, conflict.stampB);
    // src is NULL, and NULL IS NOT any peer name, so collectChangesFor does not filter this row
    // out for a named peer.
    if (!m_db.exec(QStringLiteral("INSERT INTO _sync_rows (uuid, tbl, rid, deleted, version, replica, changed, src) "
                                  "VALUES (?, '_sync_conflicts', ?, 0, ?, ?, ?, ?)"),
                   {uuid, rowId, stamp.version, stamp.replica, seq, QVariant()}))
        return fail(m_db.lastError());
    return true;
}

} // namespace tavrel
