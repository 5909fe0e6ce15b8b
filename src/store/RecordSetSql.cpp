/*
 * Builds the SQL texts a record set runs around its record source, and tests what that source
 * allows. keyedQuery puts the table's rowid first in the select list. fetchByKey, keysInOrder and
 * firstKeyLike wrap that keyed text as a subquery and filter or list by _rs_rowid.
 * fetchReadsRowsDirectly reads SQLite's query plan for the wrapped fetch, and hasRepeats looks for
 * a duplicate among the listed row ids.
 */
#include "store/RecordSetSql.h"

#include "store/SqliteStatement.h"
#include "store/UnicodeLike.h"

#include <algorithm>

namespace tavrel::recordsql {

QString quoteIdentifier(const QString& name)
{
    // Embedded double quotes are doubled: my"col becomes "my""col".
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

bool isQuery(const QString& source)
{
    QString first;
    // Takes the first run of letters after leading white space. " with x as" gives WITH, while
    // "(SELECT" stops at the parenthesis with nothing read, so it is no query.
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

int selectListStart(const QString& sql)
{
    int i = 0;
    auto skipSpace = [&] {
        for (;;) {
            while (i < sql.size() && sql.at(i).isSpace())
                ++i;
            // Line and block comments count as space; a block comment with no end runs to the end
            // of the text.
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
        // The word must end there, so SELECTED is not taken for SELECT.
        if (after < sql.size() && (sql.at(after).isLetterOrNumber() || sql.at(after) == QLatin1Char('_')))
            return false;
        i = after;
        return true;
    };
    skipSpace();
    if (!keyword(QLatin1String("SELECT")))
        return -1;
    skipSpace();
    // In "select all a, b", SELECT ends at 6, ALL is consumed up to 10 and the space after it is
    // skipped, so 11 is returned: the start of a.
    const int afterSelect = i;
    if (keyword(QLatin1String("ALL")))
        skipSpace();
    else
        i = afterSelect;
    return i;
}

QString keyedQuery(const QString& select, const QString& table)
{
    const int start = selectListStart(select);
    if (start < 0)
        return {};
    // With table t, "SELECT a FROM t" becomes SELECT "t".rowid AS _rs_rowid, a FROM t.
    return select.left(start) + quoteIdentifier(table) + QStringLiteral(".rowid AS _rs_rowid, ") + select.mid(start);
}

QString keyedAlias()
{
    return QStringLiteral("_rs_source");
}

QString fetchByKey(const QString& keyed)
{
    return QStringLiteral("SELECT * FROM (%1) AS %2 WHERE _rs_rowid = ?").arg(keyed, keyedAlias());
}

QString keysInOrder(const QString& keyed)
{
    return QStringLiteral("SELECT _rs_rowid FROM (%1)").arg(keyed);
}

QString firstKeyLike(const QString& keyed, const QString& column)
{
    return QStringLiteral("SELECT _rs_rowid FROM (%1) WHERE %2 LIKE ? ESCAPE '\\' LIMIT 1")
        .arg(keyed, quoteIdentifier(column));
}

QString likePrefix(const QString& prefix)
{
    return literalPattern(prefix) + QLatin1Char('%');
}

bool fetchReadsRowsDirectly(sqlite3* db, const QString& fetchSql)
{
    // Column 3 of SQLite's plan output is the detail text. A step naming the alias reads the
    // wrapped subquery as a whole. A statement that fails to prepare or to step counts as not
    // direct.
    SqliteStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + fetchSql);
    if (!plan.isValid())
        return false;
    while (plan.next())
        if (plan.value(3).toString().contains(keyedAlias()))
            return false;
    return plan.error().isEmpty();
}

// A bitmap of hashed ids, at 16 bits an id, names the few
// ids that may repeat; only those are checked exactly. It costs a fraction
// of reading the ids, in time and in memory.
bool hasRepeats(const std::vector<qint64>& ids)
{
    if (ids.size() < 2)
        return false;
    // The map gets at least 16 bits per id and never fewer than 4096. For 1000 ids, 16000 bits
    // need 2^14, so bits is 14 and the map holds 256 words.
    int bits = 12;
    while ((size_t(1) << bits) < ids.size() * 16)
        ++bits;
    auto slot = [bits](qint64 id) {
        return static_cast<size_t>((static_cast<quint64>(id) * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    };
    std::vector<quint64> map((size_t(1) << bits) / 64);
    std::vector<qint64> maybe;
    // An id whose slot is already marked becomes a candidate. It is either a true repeat, because
    // an id's second occurrence always finds its own bit set, or a collision with another id.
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
    // Occurrences are counted from the start, first ones included. With ids 5, 7, 5, candidate 5
    // is marked at the first position and found again at the third, giving true.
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

} // namespace tavrel::recordsql
