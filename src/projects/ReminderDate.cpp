/*
 * Proposes a reminder date by taking the whole days of the frequency from the base date, less two,
 * then moving off a weekend. From a Monday with frequency 14.9, that is 14 days, so 12 days on,
 * which falls on a Saturday and moves to the Monday after. Frequencies that are non-numeric, null
 * or below 1 once floored (such as 0.9) give no date.
 */
#include "projects/ReminderDate.h"

#include <cmath>

namespace tavrel {

std::optional<QDate> ReminderDate::proposed(const QDate& lastVisited, const QVariant& frequency, const QDate& today)
{
    bool ok = false;
    const double days = frequency.toDouble(&ok);
    if (!ok || frequency.isNull() || std::floor(days) < 1)
        return std::nullopt;
    const QDate base = lastVisited.isValid() ? lastVisited : today;
    QDate date = base.addDays(static_cast<qint64>(std::floor(days)) - 2);
    if (date.dayOfWeek() == Qt::Saturday)
        date = date.addDays(2);
    else if (date.dayOfWeek() == Qt::Sunday)
        date = date.addDays(1);
    return date;
}

} // namespace tavrel
