#pragma once

#include <QDate>
#include <QVariant>

#include <optional>

namespace tavrel {

// When to be reminded to make the next appointment: two days before the next
// visit falls due (the date last visited, or today without one, plus the
// visit frequency), moved from a weekend to the Monday after. No date without
// a visit frequency of at least one day.
class ReminderDate
{
public:
    static std::optional<QDate> proposed(const QDate& lastVisited, const QVariant& frequency, const QDate& today);
};

} // namespace tavrel
