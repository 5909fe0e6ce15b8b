#include "companies/CompanyLists.h"

namespace tavrel {

CompanyList CompanyList::of(bool archived, const QString& whose)
{
    const QString state = archived ? archivedState() : activeState();
    if (whose == allCompanies())
        return {QStringLiteral("SELECT * FROM TABLE01 WHERE TEXT20 = ? ORDER BY TEXT01 COLLATE NOCASE"), {state}};
    // An empty name selects the companies without a sales person.
    if (whose.isEmpty())
        return {QStringLiteral("SELECT * FROM TABLE01 WHERE TEXT20 = ? AND (TEXT18 IS NULL OR TEXT18 = '') "
                               "ORDER BY TEXT01 COLLATE NOCASE"),
                {state}};
    return {QStringLiteral("SELECT * FROM TABLE01 WHERE TEXT20 = ? AND TEXT18 = ? ORDER BY TEXT01 COLLATE NOCASE"),
            {state, whose}};
}

} // namespace tavrel
