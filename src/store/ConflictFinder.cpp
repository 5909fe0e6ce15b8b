/*
 * Matches a replica's changed rows to the master's by uuid. It returns one ConflictRecord for each
 * row deleted on one side and edited on the other, and one for each column both sides set to
 * different values. Rows missing from the master's set, or deleted on both sides, give no record.
 */
#include "store/ConflictFinder.h"

#include "store/Clock.h"

namespace tavrel {

namespace {

QString shown(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("(empty)") : v.toString();
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null and the empty string count as the same empty value: NULL against "" is no conflict, ""
    // against "x" is one.
    const bool emptyA = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool emptyB = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (emptyA || emptyB)
        return emptyA && emptyB;
    return a == b;
}

Stamp latest(const RowChange& row)
{
    Stamp s = row.stamp;
    // The latest of the row stamp and every column stamp.
    for (const ColumnChange& c : row.columns)
        s = qMax(s, c.stamp);
    return s;
}

QString summary(const RowChange& row)
{
    if (row.deleted)
        return QStringLiteral("(deleted)");
    QStringList parts;
    for (auto it = row.columns.constBegin(); it != row.columns.constEnd(); ++it)
        if (!it->value.isNull())
            parts << it.key() + QLatin1Char('=') + it->value.toString().left(200);
    return parts.join(QStringLiteral("; "));
}

} // namespace

QList<ConflictRecord> findConflicts(const ChangeSet& replica, const ChangeSet& master)
{
    QList<ConflictRecord> conflicts;
    // Taken once, so every record of one call carries the same time.
    const QString now = Clock::now().toUTC().toString(Qt::ISODate);
    for (const RowChange& a : replica.rows()) {
        const RowChange* b = master.find(a.uuid);
        if (!b || (a.deleted && b->deleted))
            continue;
        if (a.deleted || b->deleted) {
            ConflictRecord c;
            c.table = a.table;
            c.rowUuid = a.uuid;
            c.kind = QStringLiteral("edit against delete");
            c.valueA = summary(a);
            c.valueB = summary(*b);
            c.stampA = latest(a);
            c.stampB = latest(*b);
            // The delete wins whatever the stamps say; the winner is the replica on the deleting
            // side's row stamp.
            c.winner = a.deleted ? a.stamp.replica : b->stamp.replica;
            c.time = now;
            conflicts << c;
            continue;
        }
        for (auto it = a.columns.constBegin(); it != a.columns.constEnd(); ++it) {
            const auto other = b->columns.constFind(it.key());
            if (other == b->columns.constEnd() || sameValue(it->value, other->value))
                continue;
            ConflictRecord c;
            c.table = a.table;
            c.rowUuid = a.uuid;
            c.column = it.key();
            c.kind = QStringLiteral("changed on both sides");
            c.valueA = shown(it->value);
            c.valueB = shown(other->value);
            c.stampA = it->stamp;
            c.stampB = other->stamp;
            // Stamp compares version first, then replica name. Versions 5 and 5 from "A" and "B"
            // give "B".
            c.winner = qMax(it->stamp, other->stamp).replica;
            c.time = now;
            conflicts << c;
        }
    }
    return conflicts;
}

} // namespace tavrel
