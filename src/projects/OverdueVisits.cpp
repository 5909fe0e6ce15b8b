/*
 * Recomputes the days-overdue figure of every company in the "Company" state inside one
 * transaction. The schedules are read with VisitSchedule first, and only the keys whose stored
 * figure differs or is null are kept. Those keys are written after the read ends, and then the
 * transaction commits. Any failure returns false with its message in error, and result is filled
 * only on success.
 */
#include "projects/OverdueVisits.h"

#include "projects/ProjectQueries.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/SqliteStatement.h"
#include "store/Transaction.h"
#include "store/VisitSchedule.h"

#include <vector>

namespace tavrel {

bool OverdueVisits::update(Database& db, const QDate& today, Result* result, QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    Transaction transaction(db);
    if (!transaction.isActive())
        return failed(db.lastError());
    SqliteStatement select(db.handle(), ProjectSql::visitSchedules());
    if (!select.isValid() || !select.bindAll({QStringLiteral("Company")}))
        return failed(select.error());
    // Changes are gathered first and written only once the select has been stepped to its end, so
    // the update never runs while the read is mid-way through the same table.
    std::vector<std::pair<qint64, qint64>> changes;
    Result counted;
    while (select.next()) {
        ++counted.examined;
        const QVariant stored = select.value(1);
        const QDate visited =
            stored.typeId() == QMetaType::QDate ? stored.toDate() : DateText::fromStored(stored.toString());
        const std::optional<qint64> overdue =
            VisitSchedule::daysOverdue(visited, select.value(2), QStringLiteral("Company"), today);
        if (!overdue)
            continue;
        // A null stored figure always counts as a change. With a stored figure of 3 and a computed
        // 5, the pair (key, 5) is queued; with a stored 5, nothing is queued.
        if (select.isNull(3) || select.int64(3) != *overdue)
            changes.emplace_back(select.int64(0), *overdue);
    }
    // next() returns false both at the end and on an error, so the error text tells them apart.
    if (!select.error().isEmpty())
        return failed(select.error());
    SqliteStatement write(db.handle(), ProjectSql::writeDaysOverdue());
    if (!write.isValid())
        return failed(write.error());
    for (const auto& [key, days] : changes) {
        if (!write.bindAll({days, key}) || !write.run())
            return failed(write.error());
        // The statement is reset so it can be bound and run again for the next key.
        write.reset();
    }
    if (!transaction.commit())
        return failed(db.lastError());
    // changed counts the rows written, while examined counts every row read, including rows
    // VisitSchedule gave no figure for.
    counted.changed = static_cast<int>(changes.size());
    if (result)
        *result = counted;
    return true;
}

} // namespace tavrel
