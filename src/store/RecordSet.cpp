/*
 * Implements opening, reading and moving through a RecordSet. refresh turns the record source into
 * a SELECT, prepareStatements learns from the engine where each result column comes from, and
 * loadRows either keys the result by one table's row ids (keyBy) or reads it whole into
 * m_eagerRows. In keyed mode only the ids are held, and each row is read when needed through
 * m_fetch with a bounded cache; in eager mode the rows come from memory and no column is writable.
 * Every move first stores pending edits, then loads the new row into m_current; setValue collects
 * edits in m_pending until then. Statements are borrowed from StatementCache and handed back to
 * it.
 */
#include "store/RecordSet.h"

#include "store/Database.h"
#include "store/FieldValues.h"
#include "store/RecordSetSql.h"
#include "store/StatementCache.h"

namespace tavrel {

using recordsql::quoteIdentifier;

namespace {

// Once the cache holds this many rows, the next fetched row empties it completely before being
// added, so memory stays bounded without tracking use.
constexpr int kCacheLimit = 2000;

} // namespace

void RecordSet::setRecordSource(const QString& tableOrQuery, const QVariantList& params)
{
    m_source = tableOrQuery.trimmed();
    m_params = params;
}

void RecordSet::setUpdatableTable(const QString& table)
{
    m_table = table;
    // An empty name clears m_tableGiven, so the next prepareStatements chooses the default table
    // again.
    m_tableGiven = !table.isEmpty();
}

bool RecordSet::fail(const QString& error)
{
    m_lastError = error;
    emit errorOccurred(error);
    return false;
}

bool RecordSet::requery(const QString& tableOrQuery, const QVariantList& params, QString* error)
{
    setRecordSource(tableOrQuery, params);
    if (refresh())
        return true;
    if (error)
        *error = m_lastError;
    return false;
}

bool RecordSet::refresh()
{
    // Pending edits of an open set are written first; if that fails, the old rows and position
    // stay untouched.
    if (m_open && !storePending())
        return false;
    if (!m_db || !m_db->isOpen())
        return fail(QStringLiteral("The database is not open."));
    if (m_source.isEmpty())
        return fail(QStringLiteral("The record source is empty."));

    // A table name becomes SELECT * of it, and m_sourceTable keeps it as the default updatable
    // table.
    if (recordsql::isQuery(m_source)) {
        m_selectSql = m_source;
        m_sourceTable.clear();
    } else {
        m_sourceTable = recordsql::unquoteIdentifier(m_source);
        m_selectSql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(m_sourceTable);
    }

    // aboutToReset comes before any clearing and rowsReset follows on both paths, so models always
    // see the pair.
    emit aboutToReset();
    m_open = false;
    m_cache.clear();
    m_rowIds.clear();
    m_eagerRows.clear();
    m_pending.clear();
    m_isNew = false;
    m_position = -1;
    // On failure the set stays closed, with no columns and no current row.
    if (!prepareStatements() || !loadRows()) {
        m_columns.clear();
        m_columnNames.clear();
        m_current.clear();
        emit rowsReset();
        emit currentChanged();
        return false;
    }
    m_open = true;
    m_position = 0; // when empty, before-first and past-last at once
    loadCurrent();
    emit rowsReset();
    emit currentChanged();
    return true;
}

bool RecordSet::prepareStatements()
{
    m_columns.clear();
    m_columnNames.clear();
    releaseFetch();
    m_keyedSql.clear();
    // m_eager starts true and only keyBy clears it, so a result that no table can key is read
    // whole.
    m_eager = true;
    if (!m_tableGiven)
        m_table.clear();

    // What the engine says of each result column: its name, its declared
    // type, and the table and column it comes straight from, if any.
    sqlite3* handle = m_db->handle();
    StatementCache::followSchema(handle);
    // This statement is prepared only to read column metadata; it is handed back below, so the row
    // reads that follow can take it again without preparing it.
    SqliteStatement described = StatementCache::take(handle, m_selectSql);
    if (!described.isValid())
        return fail(m_db->describe(described.error()));
    QStringList originTables;
    for (int i = 0; i < described.columnCount(); ++i) {
        Column c;
        c.name = described.columnName(i);
        c.kind = SchemaDefinition::kindOfDeclaredType(described.columnDeclaredType(i));
        c.originTable = described.columnOriginTable(i);
        c.originColumn = described.columnOriginName(i);
        // Distinct origin tables, case ignored, in the order of their first column; this order
        // makes the default candidate.
        if (!c.originTable.isEmpty() && !originTables.contains(c.originTable, Qt::CaseInsensitive))
            originTables << c.originTable;
        m_columns << c;
        m_columnNames << c.name;
    }
    StatementCache::give(handle, m_selectSql, std::move(described));
    // Candidates: the given table alone, else the table named as the source, else every origin
    // table.
    if (m_tableGiven)
        m_candidates = {m_table};
    else if (!m_sourceTable.isEmpty())
        m_candidates = {m_sourceTable};
    else
        m_candidates = originTables;
    return true;
}

bool RecordSet::loadRows()
{
    // Candidates are tried in turn: NotKeyable moves on to the next, Keyed stops the search, and
    // Failed aborts the refresh.
    for (const QString& table : m_candidates) {
        const Keying keying = keyBy(table);
        if (keying == Keying::Failed)
            return false;
        if (keying == Keying::Keyed)
            break;
    }
    // Edits go only to columns read straight from the updatable table.
    for (Column& c : m_columns)
        c.writable = !m_eager && c.originTable.compare(m_table, Qt::CaseInsensitive) == 0 &&
                     !c.originColumn.isEmpty() &&
                     c.originColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0;
    if (!m_eager)
        return true;
    // Lines that are no row of one table are read whole and cannot be edited.
    if (!m_tableGiven)
        m_table.clear();
    sqlite3* handle = m_db->handle();
    SqliteStatement all = StatementCache::take(handle, m_selectSql);
    if (!all.bindAll(m_params))
        return fail(m_db->describe(all.error()));
    while (all.next()) {
        QVector<QVariant> row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = fieldvalue::fromStored(m_columns[i].kind, all.value(i));
        m_eagerRows.push_back(std::move(row));
    }
    // next() also returns false on an error, so the error is checked separately from the end of
    // the rows.
    if (!all.error().isEmpty())
        return fail(m_db->describe(all.error()));
    StatementCache::give(handle, m_selectSql, std::move(all));
    return true;
}

RecordSet::Keying RecordSet::keyBy(const QString& table)
{
    // The query learns to name the row of the table behind each line; one
    // line is then read by that id.
    const QString keyed = recordsql::keyedQuery(m_selectSql, table);
    if (keyed.isEmpty())
        return Keying::NotKeyable;
    const QString fetchSql = recordsql::fetchByKey(keyed);
    sqlite3* handle = m_db->handle();
    SqliteStatement fetch = StatementCache::take(handle, fetchSql);
    // A table the query does not read at the top (only in a subquery, or
    // under another name) cannot be named this way.
    if (!fetch.isValid() || fetch.columnCount() != m_columns.size() + 1)
        return Keying::NotKeyable;
    // Whether the fetch reads rows directly is worked out once per SQL text and kept in the cache
    // as a fact.
    std::optional<bool> direct = StatementCache::fact(handle, fetchSql);
    if (!direct) {
        direct = recordsql::fetchReadsRowsDirectly(handle, fetchSql);
        StatementCache::setFact(handle, fetchSql, *direct);
    }
    if (!*direct)
        return Keying::NotKeyable;
    // The keyed query is run for the ids only, in the list's order, with the same parameters.
    const QString keysSql = recordsql::keysInOrder(keyed);
    SqliteStatement keyPass = StatementCache::take(handle, keysSql);
    if (!keyPass.isValid() || !keyPass.bindAll(m_params)) {
        fail(m_db->describe(keyPass.error()));
        return Keying::Failed;
    }
    std::vector<qint64> ids;
    while (keyPass.next())
        ids.push_back(keyPass.int64(0));
    if (!keyPass.error().isEmpty()) {
        fail(m_db->describe(keyPass.error()));
        return Keying::Failed;
    }
    StatementCache::give(handle, keysSql, std::move(keyPass));
    // A row joined to several lines cannot stand for any one of them.
    if (recordsql::hasRepeats(ids))
        return Keying::NotKeyable;
    // Members change only after every check has passed, so a NotKeyable table leaves the set as it
    // was for the next candidate.
    m_table = table;
    m_keyedSql = keyed;
    m_fetch = std::move(fetch);
    m_fetchSql = fetchSql;
    m_rowIds = std::move(ids);
    m_eager = false;
    return Keying::Keyed;
}

void RecordSet::releaseFetch()
{
    if (m_fetch.isValid()) {
        sqlite3* connection = m_fetch.connection();
        StatementCache::give(connection, m_fetchSql, std::move(m_fetch));
    }
    // m_fetch and m_fetchSql end empty even when no statement was held.
    m_fetch = SqliteStatement();
    m_fetchSql.clear();
}

bool RecordSet::close()
{
    // Closing a set that is already closed succeeds with no signals.
    if (!m_open)
        return true;
    if (!storePending())
        return false;
    emit aboutToReset();
    m_open = false;
    m_rowIds.clear();
    m_eagerRows.clear();
    m_cache.clear();
    releaseFetch();
    m_current.clear();
    m_position = -1;
    emit rowsReset();
    emit currentChanged();
    return true;
}

int RecordSet::storedCount() const
{
    return m_eager ? static_cast<int>(m_eagerRows.size()) : static_cast<int>(m_rowIds.size());
}

int RecordSet::recordCount() const
{
    // An unstored new row adds one to the stored count.
    return m_open ? storedCount() + (m_isNew ? 1 : 0) : 0;
}

bool RecordSet::isBOF() const
{
    // With no rows, isBOF and isEOF are both true, so position 0 of an empty set is both at once.
    return recordCount() == 0 || m_position < 0;
}

bool RecordSet::isEOF() const
{
    return recordCount() == 0 || m_position >= recordCount();
}

bool RecordSet::hasCurrent() const
{
    return m_open && m_position >= 0 && m_position < recordCount();
}

int RecordSet::position() const
{
    return hasCurrent() ? m_position : -1;
}

bool RecordSet::moveFirst()
{
    return m_open && recordCount() > 0 && moveToPosition(0);
}

bool RecordSet::moveLast()
{
    return m_open && recordCount() > 0 && moveToPosition(recordCount() - 1);
}

bool RecordSet::moveNext()
{
    if (!m_open || isEOF())
        return false;
    return moveToPosition(m_position + 1);
}

bool RecordSet::movePrevious()
{
    if (!m_open || isBOF())
        return false;
    return moveToPosition(m_position - 1);
}

bool RecordSet::moveTo(int position)
{
    if (!m_open || position < 0 || position >= recordCount())
        return false;
    return moveToPosition(position);
}

bool RecordSet::moveToPosition(int position)
{
    if (!storePending())
        return false;
    // Positions clamp to one before the first or one past the last: with 3 rows, a moveNext from
    // position 2 leaves position 3, EOF, and returns false.
    m_position = qBound(-1, position, recordCount());
    loadCurrent();
    emit currentChanged();
    return hasCurrent();
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    if (!hasCurrent() || m_isNew)
        return {};
    // In eager mode the bookmark holds the position; in keyed mode it holds the row id, which
    // moveToBookmark searches for.
    return {m_eager ? m_position : m_rowIds[m_position], true};
}

bool RecordSet::moveToBookmark(const Bookmark& bookmark)
{
    if (!m_open || !bookmark.valid)
        return false;
    if (m_eager)
        return moveTo(static_cast<int>(bookmark.rowId));
    // A new row stored by this move keeps the positions of the others.
    if (!storePending())
        return false;
    // A linear search; the row's position may differ from where the bookmark was taken.
    for (int i = 0; i < static_cast<int>(m_rowIds.size()); ++i)
        if (m_rowIds[i] == bookmark.rowId)
            return moveToPosition(i);
    return fail(QStringLiteral("The row is no longer in the list."));
}

void RecordSet::loadCurrent()
{
    // The caller has already stored pending edits, so they are dropped here.
    m_pending.clear();
    m_current = QVector<QVariant>(m_columns.size());
    if (!hasCurrent() || m_isNew)
        return;
    if (m_eager) {
        m_current = m_eagerRows[m_position];
    } else if (!fetchRow(m_rowIds[m_position], &m_current)) {
        m_current = QVector<QVariant>(m_columns.size());
    }
}

bool RecordSet::fetchRow(qint64 rowId, QVector<QVariant>* values) const
{
    const auto cached = m_cache.constFind(rowId);
    if (cached != m_cache.constEnd()) {
        *values = cached.value();
        return true;
    }
    // The record source's parameters are bound first and the row id after them; with two
    // parameters, the id is parameter 3.
    if (!m_fetch.isValid() || !m_fetch.bindAll(m_params) || !m_fetch.bind(m_params.size() + 1, rowId))
        return false;
    const bool found = m_fetch.next();
    if (found) {
        values->resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            (*values)[i] = fieldvalue::fromStored(m_columns[i].kind, m_fetch.value(i + 1));
        if (m_cache.size() >= kCacheLimit)
            m_cache.clear();
        m_cache.insert(rowId, *values);
    }
    // Resetting lets the next fetchRow bind the statement again.
    m_fetch.reset();
    return found;
}

int RecordSet::columnIndex(const QString& column) const
{
    // The first match wins when several columns share a name, case ignored.
    for (int i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ColumnKind RecordSet::columnKind(int column) const
{
    // An out-of-range column is treated as Text.
    return column >= 0 && column < m_columns.size() ? m_columns[column].kind : ColumnKind::Text;
}

bool RecordSet::isWritable(const QString& column) const
{
    const int i = columnIndex(column);
    return i >= 0 && m_columns[i].writable;
}

QVariant RecordSet::value(const QString& column) const
{
    return value(columnIndex(column));
}

QVariant RecordSet::value(int column) const
{
    if (!hasCurrent() || column < 0 || column >= m_current.size())
        return QVariant();
    const auto pending = m_pending.constFind(column);
    return pending != m_pending.constEnd() ? pending.value() : m_current[column];
}

QVariant RecordSet::valueAt(int row, int column) const
{
    if (!m_open || row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return QVariant();
    // The current row is answered through value(), so grids show its pending edits.
    if (row == m_position)
        return value(column);
    if (m_eager)
        return m_eagerRows[row][column];
    QVector<QVariant> values;
    return fetchRow(m_rowIds[row], &values) ? values[column] : QVariant();
}

bool RecordSet::setValue(const QString& column, const QVariant& value)
{
    if (!hasCurrent())
        return fail(QStringLiteral("There is no current row to change."));
    const int i = columnIndex(column);
    if (i < 0)
        return fail(QStringLiteral("There is no field %1.").arg(column));
    if (!isWritable(column))
        return fail(QStringLiteral("The field %1 cannot be changed here.").arg(column));
    QString error;
    // The value is normalised for the column's kind; a non-empty error means it was refused.
    const QVariant normalised = fieldvalue::normalised(m_columns[i].kind, value, &error);
    if (!error.isEmpty())
        return fail(error);
    // Setting the value already shown is no change and emits nothing.
    if (fieldvalue::same(normalised, this->value(i)))
        return true;
    // An edit back to the stored value drops the pending entry, so storing writes nothing for it;
    // a new row has no stored values, so it keeps every edit.
    if (!m_isNew && fieldvalue::same(normalised, m_current[i]))
        m_pending.remove(i);
    else
        m_pending.insert(i, normalised);
    emit valueChanged(m_columnNames[i]);
    return true;
}

bool RecordSet::setValues(std::initializer_list<std::pair<QString, QVariant>> values)
{
    // Values set before a refused one stay pending.
    for (const auto& [column, value] : values)
        if (!setValue(column, value))
            return false;
    return true;
}

} // namespace tavrel
