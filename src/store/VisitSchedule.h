#pragma once

#include <QDate>
#include <QVariant>

#include <optional>

namespace tavrel {

// When a company is due for a visit. Days overdue: for an active company with
// a date last visited and a visit frequency other than 0, the days since the
// last visit beyond the frequency; 0 when it is not overdue. No answer (the
// stored value stays) when there is no date or no frequency.
class VisitSchedule
{
public:
    static std::optional<qint64> daysOverdue(const QVariant& lastVisited, const QVariant& frequency,
                                             const QString& state, const QDate& today);
};

} // namespace tavrel
