#pragma once

#include <QDate>
#include <QString>

namespace tavrel {

class Database;

// Brings the days-overdue figure of every active company with a date last
// visited and a visit frequency up to date, in one transaction that writes
// only the figures that change (every write is a change to synchronise).
class OverdueVisits
{
public:
    struct Result
    {
        int examined = 0;
        int changed = 0;
    };

    static bool update(Database& db, const QDate& today, Result* result, QString* error);
};

} // namespace tavrel
