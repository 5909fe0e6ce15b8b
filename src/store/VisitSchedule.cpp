/*
 * Works out how many days a company's visit is overdue from its last visit day, its visit
 * frequency and its state.
 */
#include "store/VisitSchedule.h"

#include <cmath>

namespace tavrel {

std::optional<qint64> VisitSchedule::daysOverdue(const QVariant& lastVisited, const QVariant& frequency,
                                                 const QString& state, const QDate& today)
{
    const QDate visited = lastVisited.toDate();
    bool isNumber = false;
    const double days = frequency.toString().toDouble(&isNumber);
    if (!visited.isValid() || !isNumber || days == 0)
        return std::nullopt;
    // Fractions are cut toward zero: a frequency of 7.9 counts as 7, so a visit ten days before
    // today gives 3 days overdue.
    const qint64 whole = static_cast<qint64>(std::trunc(days));
    const qint64 elapsed = visited.daysTo(today);
    // Any state but "Company" yields 0, never a count.
    if (elapsed > whole && state == QLatin1String("Company"))
        return elapsed - whole;
    return 0;
}

} // namespace tavrel
