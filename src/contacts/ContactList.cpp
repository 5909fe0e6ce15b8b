/*
 * Builds the query for one company's contacts from the contact table's column names: %1 is the
 * table, %2 and %3 are the name columns, %4 is the company key and %5 is the full name's alias.
 */
#include "contacts/ContactList.h"

#include "store/TableColumns.h"

namespace tavrel {

QString ContactList::sql()
{
    namespace C = ContactColumns;
    return QStringLiteral("SELECT *, COALESCE(%2, '') || ' ' || COALESCE(%3, '') AS %5 FROM %1 "
                          "WHERE %4 = ? ORDER BY %2 COLLATE NOCASE")
        .arg(C::Table, C::FirstName, C::LastName, C::CompanyKey, fullName());
}

QString ContactList::fullName()
{
    return QStringLiteral("FullName");
}

} // namespace tavrel
