/*
 * Finds the row whose field starts with typed text, ignoring case. A NOCASE-ordered list read row
 * by row is bisected first; an eagerly loaded list is scanned in memory; otherwise a LIKE query
 * over the keyed record source yields a row id, which is then looked up among the loaded row ids.
 */
#include "store/RecordSet.h"

#include "store/Database.h"
#include "store/RecordSetSql.h"

// Type-ahead: the first line whose field starts with what was typed.
namespace tavrel {

namespace {

// The order of SQLite's NOCASE collation: ASCII letters folded, everything
// else by code point.
int compareNoCase(const QString& a, const QString& b)
{
    // Only A to Z are folded: "apple" against "APRICOT" matches a and p, then p sorts before r,
    // giving -1; "ab" against "AB" gives 0, and when one text starts the other, the shorter one
    // sorts first.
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
        // Finds the first row not below the prefix. With rows Able, bat, Bee, cat and prefix "be",
        // low ends at 2: bat sorts before "be", Bee sorts after it, and Bee starts with it.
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
    SqliteStatement find(m_db->handle(), recordsql::firstKeyLike(m_keyedSql, m_columnNames[index]));
    if (!find.isValid() || !find.bindAll(m_params + QVariantList{recordsql::likePrefix(prefix)})) {
        fail(m_db->describe(find.error()));
        return -1;
    }
    if (!find.next())
        return -1;
    // A row id that is not among the loaded ones gives -1.
    const qint64 rowId = find.int64(0);
    for (int row = 0; row < static_cast<int>(m_rowIds.size()); ++row)
        if (m_rowIds[row] == rowId)
            return row;
    return -1;
}

} // namespace tavrel
