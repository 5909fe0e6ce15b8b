#include "contacts/AllContactsList.h"

#include "store/TableColumns.h"
#include "store/TextSearchIndex.h"
#include "store/UnicodeLike.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace tavrel {

namespace {

namespace A = CompanyColumns;
namespace C = ContactColumns;

// The company's columns the list shows, and the contact's. Fixed arrays:
// names are asked for while other files' objects are being made.
constexpr QLatin1StringView kCompanyColumns[]{A::Name,       A::PostalAddress, A::PostalCity,
                                              A::PostalCode, A::StreetAddress, A::StreetAddress2,
                                              A::City,       A::SalesPerson,   A::State};
constexpr QLatin1StringView kContactColumns[]{
    C::Title,           C::FirstName,     C::LastName,  C::Cellphone, C::Email, C::Occupation, C::Designation,
    C::DirectTelephone, C::DirectTelefax, C::Assistant, C::FullName,  C::Notes, C::Keywords,   C::Entered};

// Both tables are in the list; a column of one whose name the other's
// columns in the list share is named with its table.
bool clashes(QLatin1StringView column)
{
    return std::find(std::begin(kCompanyColumns), std::end(kCompanyColumns), column) != std::end(kCompanyColumns) &&
           std::find(std::begin(kContactColumns), std::end(kContactColumns), column) != std::end(kContactColumns);
}

QString exposed(QLatin1StringView table, QLatin1StringView column)
{
    return clashes(column) ? QStringLiteral("%1.%2").arg(table, column) : QString(column);
}

QString selectList()
{
    QStringList columns{QStringLiteral("%1.%2 AS %2").arg(A::Table, A::Key)};
    for (const QLatin1StringView column : kCompanyColumns)
        columns << QStringLiteral("%1.%2 AS \"%3\"").arg(A::Table, column, exposed(A::Table, column));
    for (const QLatin1StringView column : kContactColumns)
        columns << QStringLiteral("%1.%2 AS \"%3\"").arg(C::Table, column, exposed(C::Table, column));
    return columns.join(QStringLiteral(", "));
}

} // namespace

QString AllContactsList::companyColumn(QLatin1StringView column)
{
    return exposed(A::Table, column);
}

QString AllContactsList::contactColumn(QLatin1StringView column)
{
    return exposed(C::Table, column);
}

AllContactsList::Query AllContactsList::query(const QString& salesPerson, bool byKeyword, const QString& keyword,
                                              bool indexed)
{
    Query q;
    QStringList conditions{QStringLiteral("%1.%2 = 'Company'").arg(A::Table, A::State)};
    if (!salesPerson.isEmpty()) {
        conditions << QStringLiteral("%1.%2 = ?").arg(A::Table, A::SalesPerson);
        q.parameters << salesPerson;
    }
    if (byKeyword && indexed) {
        conditions << TextSearchIndex::condition(TextSearchIndex::Target::contactKeywords());
        q.parameters << TextSearchIndex::parameters(keyword);
    } else if (byKeyword) {
        conditions << QStringLiteral("%1.%2 LIKE ? ESCAPE '\\'").arg(C::Table, C::Keywords);
        q.parameters << containsPattern(keyword);
    }
    // With the index, the contacts it finds lead and their companies are
    // looked up (CROSS JOIN keeps that order, whatever the engine guesses
    // of the tables' sizes); otherwise the active companies lead.
    const QString join = byKeyword && indexed ? QStringLiteral("%2 CROSS JOIN %1").arg(A::Table, C::Table)
                                              : QStringLiteral("%1 INNER JOIN %2").arg(A::Table, C::Table);
    // The contact's row id last: contacts of one first name keep one order.
    q.sql = QStringLiteral("SELECT %1 FROM %2 ON %3.%4 = %5.%6 WHERE %7 ORDER BY %5.%8 COLLATE NOCASE, %5.rowid")
                .arg(selectList(), join, A::Table, A::Key, C::Table, C::CompanyKey,
                     conditions.join(QStringLiteral(" AND ")), C::FirstName);
    return q;
}

} // namespace tavrel
