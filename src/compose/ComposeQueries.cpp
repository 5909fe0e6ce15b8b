/*
 * Builds the composers' SQL from the table and column names in TableColumns, leaving the company
 * key as a bound placeholder.
 */
#include "compose/ComposeQueries.h"

#include "store/TableColumns.h"

namespace tavrel::ComposeSql {

QString contactsOfCompany()
{
    namespace C = ContactColumns;
    // IFNULL keeps a missing name part from making the whole label NULL; a contact without an
    // occupation gets a label ending in "()".
    return QStringLiteral("SELECT *, IFNULL(%2, '') || ' ' || IFNULL(%3, '') || '   (' || IFNULL(%4, '') || "
                          "')' AS %6 FROM %1 WHERE %5 = ? ORDER BY %2")
        .arg(C::Table, C::FirstName, C::LastName, C::Occupation, C::CompanyKey, ContactLabel);
}

QString company()
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(CompanyColumns::Table, CompanyColumns::Key);
}

} // namespace tavrel::ComposeSql
