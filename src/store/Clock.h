#pragma once

#include <QDate>
#include <QDateTime>

namespace tavrel {

// The one source of today's date and the time of day. Tests fix it so that
// derived values (days overdue, dates written into new rows) are repeatable.
class Clock
{
public:
    static QDate today();
    static QDateTime now();

    static void setFixed(const QDateTime& moment);
    static void clearFixed();
};

} // namespace tavrel
