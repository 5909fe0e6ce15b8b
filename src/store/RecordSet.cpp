#include "RecordSet.h"

#include "Database.h"
#include "DateText.h"

#include <QCoreApplication>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kCacheLimit = 2000;

QSet<RecordSet*>& openRecordSets()
{
    static QSet<RecordSet*> sets;
    return sets;
}

void storeAtProgramEnd()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                     [] { RecordSet::storeAllPending(); });
}

QString quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString unquoteIdentifier(QString name)
{
    if (name.size() >= 2 &&
        ((name.startsWith('[') && name.endsWith(']')) || (name.startsWith('"') && name.endsWith('"')) ||
         (name.startsWith('`') && name.endsWith('`'))))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    return a == b;
}

// Where the first result column of a SELECT starts (after "SELECT" and an
// optional "ALL"); -1 when the text does not start that way (WITH, VALUES, a
// table name).
int selectListStart(const QString& sql)
{
    int i = 0;
    auto skipSpace = [&] {
        for (;;) {
            while (i < sql.size() && sql.at(i).isSpace())
                ++i;
            if (sql.mid(i, 2) == QLatin1String("--")) {
                while (i < sql.size() && sql.at(i) != QLatin1Char('\n'))
                    ++i;
            } else if (sql.mid(i, 2) == QLatin1String("/*")) {
                const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
                i = end < 0 ? static_cast<int>(sql.size()) : end + 2;
            } else {
                return;
            }
        }
    };
    auto keyword = [&](QLatin1String word) {
        if (sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const int after = i + static_cast<int>(word.size());
        if (after < sql.size() && (sql.at(after).isLetterOrNumber() || sql.at(after) == QLatin1Char('_')))
            return false;
        i = after;
        return true;
    };
    skipSpace();
    if (!keyword(QLatin1String("SELECT")))
        return -1;
    skipSpace();
    const int afterSelect = i;
    if (keyword(QLatin1String("ALL")))
        skipSpace();
    else
        i = afterSelect;
    return i;
}

// A SELECT (or WITH, VALUES) rather than the name of a table.
bool isQuery(const QString& source)
{
    QString first;
    for (const QChar c : source) {
        if (c.isLetter())
            first += c;
        else if (!first.isEmpty() || !c.isSpace())
            break;
    }
    return first.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
           first.compare(QLatin1String("WITH"), Qt::CaseInsensitive) == 0 ||
           first.compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0;
}

// Whether SQLite answers the fetch of one line by its key straight from the
// tables: it then merged the record source into the fetch, which it does only
// when each line is one row of the tables after FROM. Grouped, aggregated,
// DISTINCT, compound, windowed and LIMITed results it must compute whole
// first, and its plan then names the wrapped record source.
bool fetchReadsRowsDirectly(sqlite3* db, const QString& fetchSql, const QString& sourceAlias)
{
    SqliteStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + fetchSql);
    if (!plan.isValid())
        return false;
    while (plan.next())
        if (plan.value(3).toString().contains(sourceAlias))
            return false;
    return plan.error().isEmpty();
}

// Whether some row id is listed twice (a row joined to several rows of
// another table). A bitmap of hashed ids, at 16 bits an id, names the few
// ids that may repeat; only those are checked exactly. It costs a fraction
// of reading the ids, in time and in memory.
bool hasRepeats(const std::vector<qint64>& ids)
{
    if (ids.size() < 2)
        return false;
    int bits = 12;
    while ((size_t(1) << bits) < ids.size() * 16)
        ++bits;
    auto slot = [bits](qint64 id) {
        return static_cast<size_t>((static_cast<quint64>(id) * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    };
    std::vector<quint64> map((size_t(1) << bits) / 64);
    std::vector<qint64> maybe;
    for (qint64 id : ids) {
        const size_t h = slot(id);
        quint64& word = map[h / 64];
        const quint64 bit = quint64(1) << (h % 64);
        if (word & bit)
            maybe.push_back(id);
        word |= bit;
    }
    if (maybe.empty())
        return false;
    std::sort(maybe.begin(), maybe.end());
    maybe.erase(std::unique(maybe.begin(), maybe.end()), maybe.end());
    // Only the ids that share a bit with a candidate are looked up.
    std::fill(map.begin(), map.end(), 0);
    for (qint64 id : maybe)
        map[slot(id) / 64] |= quint64(1) << (slot(id) % 64);
    std::vector<char> seen(maybe.size());
    for (qint64 id : ids) {
        const size_t h = slot(id);
        if (!(map[h / 64] & (quint64(1) << (h % 64))))
            continue;
        const auto it = std::lower_bound(maybe.begin(), maybe.end(), id);
        if (it == maybe.end() || *it != id)
            continue;
        char& count = seen[it - maybe.begin()];
        if (count)
            return true;
        count = 1;
    }
    return false;
}

} // namespace

RecordSet::RecordSet(Database* db, QObject* parent) : QObject(parent), m_db(db)
{
    openRecordSets().insert(this);
    storeAtProgramEnd();
}

RecordSet::~RecordSet()
{
    close();
    openRecordSets().remove(this);
}

bool RecordSet::storeAllPending(QString* error)
{
    return storeAllPendingOn(nullptr, error);
}

bool RecordSet::storeAllPendingOn(const Database* db, QString* error)
{
    bool ok = true;
    for (RecordSet* rs : openRecordSets()) {
        if ((db && rs->m_db != db) || rs->storePending())
            continue;
        ok = false;
        if (error && !error->contains(rs->lastError()))
            *error += (error->isEmpty() ? QString() : QStringLiteral("\n")) + rs->lastError();
    }
    return ok;
}

QList<RecordSet*> RecordSet::openOn(const Database* db)
{
    QList<RecordSet*> open;
    for (RecordSet* rs : openRecordSets())
        if (rs->m_db == db && rs->m_open)
            open << rs;
    return open;
}

void RecordSet::detachAllFrom(const Database* db)
{
    for (RecordSet* rs : openRecordSets())
        if (rs->m_db == db)
            rs->detach();
}

void RecordSet::detach()
{
    // Whatever could be stored was stored before; what is left cannot be.
    if (m_open) {
        emit aboutToReset();
        m_open = false;
        m_isNew = false;
        m_pending.clear();
        m_rowIds.clear();
        m_eagerRows.clear();
        m_cache.clear();
        m_current.clear();
        m_position = -1;
        emit rowsReset();
        emit currentChanged();
    }
    m_fetch = SqliteStatement();
    m_db = nullptr;
}

void RecordSet::setRecordSource(const QString& tableOrQuery, const QVariantList& params)
{
    m_source = tableOrQuery.trimmed();
    m_params = params;
}

void RecordSet::setUpdatableTable(const QString& table)
{
    m_table = table;
    m_tableGiven = !table.isEmpty();
}

bool RecordSet::fail(const QString& error)
{
    m_lastError = error;
    emit errorOccurred(error);
    return false;
}

bool RecordSet::refresh()
{
    if (m_open && !storePending())
        return false;
    if (!m_db || !m_db->isOpen())
        return fail(QStringLiteral("The database is not open."));
    if (m_source.isEmpty())
        return fail(QStringLiteral("The record source is empty."));

    if (isQuery(m_source)) {
        m_selectSql = m_source;
        m_sourceTable.clear();
    } else {
        m_sourceTable = unquoteIdentifier(m_source);
        m_selectSql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(m_sourceTable);
    }

    emit aboutToReset();
    m_open = false;
    m_cache.clear();
    m_rowIds.clear();
    m_eagerRows.clear();
    m_pending.clear();
    m_isNew = false;
    m_position = -1;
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
    m_fetch = SqliteStatement();
    m_keyedSql.clear();
    m_eager = true;
    if (!m_tableGiven)
        m_table.clear();

    // What the engine says of each result column: its name, its declared
    // type, and the table and column it comes straight from, if any.
    SqliteStatement described(m_db->handle(), m_selectSql);
    if (!described.isValid())
        return fail(m_db->describe(described.error()));
    QStringList originTables;
    for (int i = 0; i < described.columnCount(); ++i) {
        Column c;
        c.name = described.columnName(i);
        c.kind = SchemaDefinition::kindOfDeclaredType(described.columnDeclaredType(i));
        c.originTable = described.columnOriginTable(i);
        c.originColumn = described.columnOriginName(i);
        if (!c.originTable.isEmpty() && !originTables.contains(c.originTable, Qt::CaseInsensitive))
            originTables << c.originTable;
        m_columns << c;
        m_columnNames << c.name;
    }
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
    SqliteStatement all(m_db->handle(), m_selectSql);
    if (!all.bindAll(m_params))
        return fail(m_db->describe(all.error()));
    while (all.next()) {
        QVector<QVariant> row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = fromStored(i, all.value(i));
        m_eagerRows.push_back(std::move(row));
    }
    if (!all.error().isEmpty())
        return fail(m_db->describe(all.error()));
    return true;
}

RecordSet::Keying RecordSet::keyBy(const QString& table)
{
    // The query learns to name the row of the table behind each line; one
    // line is then read by that id.
    const int start = selectListStart(m_selectSql);
    if (start < 0)
        return Keying::NotKeyable;
    const QString keyed = m_selectSql.left(start) + quoteIdentifier(table) + QStringLiteral(".rowid AS _rs_rowid, ") +
                          m_selectSql.mid(start);
    const QString alias = QStringLiteral("_rs_source");
    const QString fetchSql = QStringLiteral("SELECT * FROM (%1) AS %2 WHERE _rs_rowid = ?").arg(keyed, alias);
    SqliteStatement fetch(m_db->handle(), fetchSql);
    // A table the query does not read at the top (only in a subquery, or
    // under another name) cannot be named this way.
    if (!fetch.isValid() || fetch.columnCount() != m_columns.size() + 1 ||
        !fetchReadsRowsDirectly(m_db->handle(), fetchSql, alias))
        return Keying::NotKeyable;
    SqliteStatement keyPass(m_db->handle(), QStringLiteral("SELECT _rs_rowid FROM (%1)").arg(keyed));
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
    // A row joined to several lines cannot stand for any one of them.
    if (hasRepeats(ids))
        return Keying::NotKeyable;
    m_table = table;
    m_keyedSql = keyed;
    m_fetch = std::move(fetch);
    m_rowIds = std::move(ids);
    m_eager = false;
    return Keying::Keyed;
}

bool RecordSet::close()
{
    if (!m_open)
        return true;
    if (!storePending())
        return false;
    emit aboutToReset();
    m_open = false;
    m_rowIds.clear();
    m_eagerRows.clear();
    m_cache.clear();
    m_fetch = SqliteStatement();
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
    return m_open ? storedCount() + (m_isNew ? 1 : 0) : 0;
}

bool RecordSet::isBOF() const
{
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
    m_position = qBound(-1, position, recordCount());
    loadCurrent();
    emit currentChanged();
    return hasCurrent();
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    if (!hasCurrent() || m_isNew)
        return {};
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
    for (int i = 0; i < static_cast<int>(m_rowIds.size()); ++i)
        if (m_rowIds[i] == bookmark.rowId)
            return moveToPosition(i);
    return fail(QStringLiteral("The row is no longer in the list."));
}

void RecordSet::loadCurrent()
{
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
    if (!m_fetch.isValid() || !m_fetch.bindAll(m_params) || !m_fetch.bind(m_params.size() + 1, rowId))
        return false;
    const bool found = m_fetch.next();
    if (found) {
        values->resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            (*values)[i] = fromStored(i, m_fetch.value(i + 1));
        if (m_cache.size() >= kCacheLimit)
            m_cache.clear();
        m_cache.insert(rowId, *values);
    }
    m_fetch.reset();
    return found;
}

QVariant RecordSet::fromStored(int column, const QVariant& stored) const
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (m_columns[column].kind) {
    case ColumnKind::Date:
        if (stored.typeId() == QMetaType::QString) {
            const QDate date = DateText::fromStored(stored.toString());
            // Text that is not a date is handed back as it is, never lost.
            return date.isValid() ? QVariant(date) : stored;
        }
        return stored;
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toString());
    case ColumnKind::Number:
    case ColumnKind::Counter:
        return stored;
    }
    return stored;
}

QVariant RecordSet::normalise(int column, const QVariant& value, QString* error) const
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    const Column& c = m_columns[column];
    switch (c.kind) {
    case ColumnKind::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        const QDate date = DateText::fromDisplay(text);
        if (!date.isValid()) {
            *error = QStringLiteral("\"%1\" is not a date.").arg(text);
            return {};
        }
        return date;
    }
    case ColumnKind::Number:
    case ColumnKind::Counter: {
        if (value.typeId() == QMetaType::Bool)
            return qint64(value.toBool() ? 1 : 0);
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (d != static_cast<double>(static_cast<qint64>(d))) {
                *error = QStringLiteral("%1 is not a whole number.").arg(d);
                return {};
            }
            return static_cast<qint64>(d);
        }
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("\"%1\" is not a whole number.").arg(text);
            return {};
        }
        return n;
    }
    case ColumnKind::Text:
    case ColumnKind::Memo:
        if (value.typeId() == QMetaType::QDate)
            return DateText::toDisplay(value.toDate());
        return value.toString();
    }
    return value;
}

int RecordSet::columnIndex(const QString& column) const
{
    for (int i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ColumnKind RecordSet::columnKind(int column) const
{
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
    const QVariant normalised = normalise(i, value, &error);
    if (!error.isEmpty())
        return fail(error);
    if (sameValue(normalised, this->value(i)))
        return true;
    if (!m_isNew && sameValue(normalised, m_current[i]))
        m_pending.remove(i);
    else
        m_pending.insert(i, normalised);
    emit valueChanged(m_columnNames[i]);
    return true;
}

bool RecordSet::storePending()
{
    if (!m_open || !hasPendingEdits())
        return true;
    if (!m_db || !m_db->isOpen())
        return fail(QStringLiteral("The database is not open; the changes could not be stored."));
    return m_isNew ? writeNewRow() : writeChanges();
}

bool RecordSet::writeNewRow()
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        names << quoteIdentifier(m_columns[it.key()].originColumn);
        marks << QStringLiteral("?");
        values << it.value();
    }
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_table))
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(quoteIdentifier(m_table), names.join(", "), marks.join(", "));
    SqliteStatement insert(m_db->handle(), sql);
    if (!insert.isValid() || !insert.bindAll(values) || !insert.run())
        return fail(m_db->describe(insert.error()));
    qint64 rowId = sqlite3_last_insert_rowid(m_db->handle());
    // In a replicable database a counter key given by the engine may be moved
    // into this file's own key range; the row then lives under its new key.
    if (m_db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {rowId})
            .toInt() == 0) {
        const QVariant moved = m_db->scalar(QStringLiteral("SELECT last FROM _sync_keys WHERE tbl = ?"), {m_table});
        if (moved.isValid())
            rowId = moved.toLongLong();
    }
    m_rowIds.push_back(rowId);
    m_isNew = false;
    QVector<QVariant> stored;
    if (fetchRow(rowId, &stored)) {
        m_current = stored;
    } else {
        // The new row falls outside this record source; it stays listed
        // until the next refresh, as it was typed.
        for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
            m_current[it.key()] = it.value();
    }
    m_pending.clear();
    return true;
}

bool RecordSet::writeChanges()
{
    QStringList assignments;
    QVariantList values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        if (sameValue(it.value(), m_current[it.key()]))
            continue;
        assignments << quoteIdentifier(m_columns[it.key()].originColumn) + QStringLiteral(" = ?");
        values << it.value();
    }
    if (assignments.isEmpty()) {
        m_pending.clear();
        return true;
    }
    const qint64 rowId = m_rowIds[m_position];
    values << rowId;
    SqliteStatement update(
        m_db->handle(),
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdentifier(m_table), assignments.join(", ")));
    if (!update.isValid() || !update.bindAll(values) || !update.run())
        return fail(m_db->describe(update.error()));
    m_cache.remove(rowId);
    if (sqlite3_changes(m_db->handle()) == 0) {
        // The row was removed meanwhile; there is nothing left to store into.
        m_pending.clear();
        return fail(QStringLiteral("The row was deleted by another user; the changes to it could not be stored."));
    }
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        m_current[it.key()] = it.value();
    m_pending.clear();
    return true;
}

bool RecordSet::addNew()
{
    if (!m_open)
        return fail(QStringLiteral("The list is not open."));
    if (m_eager || m_table.isEmpty())
        return fail(QStringLiteral("Rows cannot be added to this list."));
    if (!storePending())
        return false;
    const int position = storedCount();
    emit rowAboutToBeInserted(position);
    m_isNew = true;
    m_position = position;
    m_pending.clear();
    m_current = QVector<QVariant>(m_columns.size());
    emit rowInserted(m_position);
    emit currentChanged();
    return true;
}

bool RecordSet::deleteCurrent()
{
    if (!hasCurrent())
        return fail(QStringLiteral("There is no current row to delete."));
    const int removed = m_position;
    if (m_isNew) {
        emit rowAboutToBeRemoved(removed);
        m_isNew = false;
    } else {
        if (m_eager)
            return fail(QStringLiteral("Rows cannot be deleted from this list."));
        const qint64 rowId = m_rowIds[m_position];
        SqliteStatement del(m_db->handle(),
                            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)));
        if (!del.isValid() || !del.bindAll({rowId}) || !del.run())
            return fail(m_db->describe(del.error()));
        emit rowAboutToBeRemoved(removed);
        m_cache.remove(rowId);
        m_rowIds.erase(m_rowIds.begin() + m_position);
    }
    m_pending.clear();
    // The row that followed becomes current before the removal is reported,
    // so whoever reads the rows then reads the new ones.
    m_position = recordCount() == 0 ? 0 : qMin(removed, recordCount() - 1);
    loadCurrent();
    emit rowRemoved(removed);
    emit currentChanged();
    return true;
}

} // namespace tavrel

namespace tavrel {

namespace {

// The order of SQLite's NOCASE collation: ASCII letters folded, everything
// else by code point.
int compareNoCase(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4(), y = b.toUcs4();
    const qsizetype n = qMin(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        uint p = x[i], q = y[i];
        if (p >= 'A' && p <= 'Z')
            p += 32;
        if (q >= 'A' && q <= 'Z')
            q += 32;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

} // namespace

int RecordSet::findFirst(const QString& column, const QString& prefix, Order order)
{
    const int index = columnIndex(column);
    if (!m_open || index < 0)
        return -1;
    if (order == Order::NoCase && !m_eager && !prefix.isEmpty()) {
        int low = 0, high = storedCount();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (compareNoCase(valueAt(middle, index).toString(), prefix) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < storedCount() && valueAt(low, index).toString().startsWith(prefix, Qt::CaseInsensitive))
            return low;
        // Letters outside ASCII sort by their case: the full search finds them.
    }
    if (m_eager) {
        for (int row = 0; row < static_cast<int>(m_eagerRows.size()); ++row)
            if (m_eagerRows[row][index].toString().startsWith(prefix, Qt::CaseInsensitive))
                return row;
        return -1;
    }
    QString pattern = prefix;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    SqliteStatement find(m_db->handle(),
                         QStringLiteral("SELECT _rs_rowid FROM (%1) WHERE %2 LIKE ? ESCAPE '\\' LIMIT 1")
                             .arg(m_keyedSql, quoteIdentifier(m_columnNames[index])));
    if (!find.isValid() || !find.bindAll(m_params + QVariantList{pattern + QLatin1Char('%')})) {
        fail(m_db->describe(find.error()));
        return -1;
    }
    if (!find.next())
        return -1;
    const qint64 rowId = find.int64(0);
    for (int row = 0; row < static_cast<int>(m_rowIds.size()); ++row)
        if (m_rowIds[row] == rowId)
            return row;
    return -1;
}

} // namespace tavrel
