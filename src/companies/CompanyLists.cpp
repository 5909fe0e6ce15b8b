#include "companies/CompanyLists.h"

#include "store/TableColumns.h"

namespace tavrel {

namespace C = CompanyColumns;

namespace {

// Every company list: the companies in one state (%2), the rest of the
// condition (%3), ordered by company name (%4) with any capitals.
QString listSql(const QString& condition)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?%3 ORDER BY %4 COLLATE NOCASE")
        .arg(C::Table, C::State, condition, C::Name);
}

} // namespace

CompanyList CompanyList::of(bool archived, const QString& whose)
{
    const QString state = archived ? archivedState() : activeState();
    if (whose == allCompanies())
        return {listSql(QString()), {state}};
    // An empty name selects the companies without a sales person.
    if (whose.isEmpty())
        return {listSql(QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(C::SalesPerson)), {state}};
    return {listSql(QStringLiteral(" AND %1 = ?").arg(C::SalesPerson)), {state, whose}};
}

QString CompanyList::oneCompanySql()
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(C::Table, C::Key);
}

} // namespace tavrel
