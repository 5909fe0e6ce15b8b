#pragma once

#include <QString>

namespace tavrel {

class Database;

// Companies made by an accidental "New" and never named. A name of blanks
// only is a name and is kept; the rows of other tables that refer to a
// removed company stay.
class BlankCompanies
{
public:
    static qint64 count(Database& db);
    // All of them, active and archived, in one statement.
    [[nodiscard]] static bool remove(Database& db, qint64* removed, QString* error);
};

} // namespace tavrel
