#pragma once

#include <QLatin1StringView>
#include <QString>

namespace tavrel {

// The competitor activity at one company apart from any screen: the rows the
// screen lists, newest edit first and, edited on one day, newest row first
// (the company key is bound). The grid shows the first ShownColumns columns
// under these headings; the company's key, sales person, division and name
// follow under their own column names, filled for the reports.
struct CompetitorActivity
{
    static QString listSql();
    static constexpr int ShownColumns = 5;
    static constexpr QLatin1StringView Edited{"Date Edited"};
    static constexpr QLatin1StringView ProductGroup{"Product Group"};
    static constexpr QLatin1StringView Product{"Product"};
    static constexpr QLatin1StringView UnitsPerAnnum{"Units / Annum"};
    static constexpr QLatin1StringView CostPerUnit{"Cost / Unit"};
};

} // namespace tavrel
