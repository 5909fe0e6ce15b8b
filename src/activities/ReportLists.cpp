/*
 * Builds the SQL text of the report lists by filling table and column names into fixed templates.
 * Every value taken from the user is a ? placeholder, bound separately. All lists sort by the date
 * column, descending. Phrase searches use LIKE with a backslash escape over plaintext(body), an
 * SQL function the database must provide.
 */
#include "activities/ReportLists.h"

#include "store/TableColumns.h"

namespace tavrel::ReportListSql {

namespace F = FiledColumns;
namespace R = CallReportColumns;

QString ofCompany(const QString& table)
{
    // The name matches without regard to case through COLLATE NOCASE, while the key must match
    // exactly. The values are bound name first, then key.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ? COLLATE NOCASE OR %3 = ? ORDER BY %4 DESC")
        .arg(table, F::CompanyName, F::CompanyKey, F::Date);
}

QString ofCompanyContaining(const QString& table)
{
    // Only the key selects the company here, not the name.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND plaintext(%3) LIKE ? ESCAPE '\\' ORDER BY %4 DESC")
        .arg(table, F::CompanyKey, F::Body, F::Date);
}

QString allCallReports()
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2 DESC").arg(R::Table, R::Date);
}

QString callReportsContaining()
{
    return QStringLiteral("SELECT * FROM %1 WHERE plaintext(%2) LIKE ? ESCAPE '\\' ORDER BY %3 DESC")
        .arg(R::Table, R::Body, R::Date);
}

QString callReportsWhere(const QString& condition)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 DESC").arg(R::Table, condition, R::Date);
}

QString callReportsFiled(bool byCompany, bool bySalesPerson)
{
    // Both %2 are the date column: a half-open span, at or after the first bound day and before
    // the second.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= ? AND %2 < ?").arg(R::Table, R::Date);
    if (byCompany)
        sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(R::CompanyName);
    if (bySalesPerson)
        sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(R::SalesPerson);
    return sql + QStringLiteral(" ORDER BY %1 DESC").arg(R::Date);
}

QString activeCompanies()
{
    // Only companies whose state column holds the literal 'Company' are listed.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = 'Company' ORDER BY %3")
        .arg(CompanyColumns::Table, CompanyColumns::State, CompanyColumns::Name);
}

} // namespace tavrel::ReportListSql
