/*
 * Builds the query that lists one company's competitor activity, with the shown columns first
 * under their headings and the company fields after them.
 */
#include "competition/CompetitorActivity.h"

#include "store/TableColumns.h"

#include <QStringList>

namespace tavrel {

QString CompetitorActivity::listSql()
{
    namespace A = CompetitorActivityColumns;
    const auto as = [](QLatin1StringView column, QLatin1StringView heading) {
        return QStringLiteral("%1 AS [%2]").arg(column, heading);
    };
    const QStringList shown = {as(A::Edited, Edited), as(A::ProductGroup, ProductGroup), as(A::Product, Product),
                               as(A::UnitsPerAnnum, UnitsPerAnnum), as(A::CostPerUnit, CostPerUnit)};
    // Placeholders: %1 table, %2 shown columns, %3 to %6 company key, sales person, division and
    // name, %7 date edited; the bound key filters on %3.
    return QStringLiteral("SELECT %2, %3, %4, %5, %6 FROM %1 WHERE %1.%3 = ? ORDER BY %7 DESC, %1.rowid DESC")
        .arg(A::Table, shown.join(QStringLiteral(", ")), A::CompanyKey, A::SalesPerson, A::Division, A::CompanyName,
             A::Edited);
}

} // namespace tavrel
