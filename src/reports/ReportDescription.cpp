/*
 * Implements the description's column helpers: applyTicks uses column() to hide, by heading, every
 * column named by an unticked tick, and writtenColumns keeps only the columns marked inWorkbook.
 */
#include "reports/ReportDescription.h"

namespace tavrel {

void ReportDescription::applyTicks(const QList<bool>& ticked)
{
    for (int t = 0; t < ticks.size(); ++t) {
        if (t < ticked.size() && ticked.at(t))
            continue;
        for (const QString& heading : ticks.at(t).headings) {
            const int c = column(heading);
            // A heading with no matching column is skipped.
            if (c >= 0)
                columns[c].hidden = true;
        }
    }
}

int ReportDescription::column(const QString& heading) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).heading.compare(heading, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QList<ReportColumn> ReportDescription::writtenColumns() const
{
    QList<ReportColumn> out;
    for (const ReportColumn& c : columns)
        if (c.inWorkbook)
            out << c;
    return out;
}

} // namespace tavrel
