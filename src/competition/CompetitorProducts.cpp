/*
 * Builds the SQL and import and export descriptions for competitor products. List and search
 * queries share one column list that ends in the display text, a product-and-competitor string
 * kept in its own column. rebuildDisplayTexts recomputes that text for stored rows, and import
 * computes it as each row is written.
 */
#include "competition/CompetitorProducts.h"

#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/TableColumns.h"
#include "store/UnicodeLike.h"

#include <QFileInfo>

namespace tavrel {

namespace P = CompetitorProductColumns;

namespace {

// The grid shows the first three columns under these headings.
QString listColumns()
{
    // The display text comes last and without a heading, after the three shown columns and the
    // notes.
    return QStringLiteral("SELECT %2 AS [Competitor], %3 AS [Competitor's Product], "
                          "%4 AS [Equivalent], %5 AS [Notes], %6 FROM %1")
        .arg(P::Table, P::Competitor, P::Product, P::Equivalent, P::Notes, P::DisplayText);
}

// The display text of a row: product, " From: ", competitor, either of them
// given as an expression.
QString displayText(const QString& product, const QString& competitor)
{
    // ifnull turns a missing part into an empty text, e.g. product "Glue" and no competitor give
    // "Glue From: ".
    return QStringLiteral("ifnull(%1, '') || ' From: ' || ifnull(%2, '')").arg(product, competitor);
}

} // namespace

QString CompetitorProducts::listSql()
{
    return listColumns() + QStringLiteral(" ORDER BY %1.%2").arg(P::Table, P::Competitor);
}

QString CompetitorProducts::searchSql()
{
    // '\\' in C++ is a single backslash, the escape character of both LIKE patterns; the search
    // matches product or equivalent.
    return listColumns() + QStringLiteral(" WHERE %2 LIKE ? ESCAPE '\\' OR %3 LIKE ? ESCAPE '\\' "
                                          "ORDER BY %1.%4")
                               .arg(P::Table, P::Product, P::Equivalent, P::Competitor);
}

QString CompetitorProducts::displayTextsSql()
{
    return QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY %2 COLLATE NOCASE")
        .arg(P::Table, P::DisplayText);
}

QVariantList CompetitorProducts::searchParameters(const QString& text)
{
    const QString pattern = containsPattern(text);
    // The pattern is bound twice, once for each LIKE placeholder.
    return {pattern, pattern};
}

bool CompetitorProducts::rebuildDisplayTexts(Database& db, QString* error)
{
    // IS NOT also compares NULLs as values, so only rows whose text differs are written, including
    // rows whose text is still NULL.
    const bool ok = db.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NOT %3")
                                .arg(P::Table, P::DisplayText, displayText(P::Product, P::Competitor)));
    if (!ok && error)
        *error = db.lastError();
    return ok;
}

QString CompetitorProducts::workbookPath()
{
    const QString xlsx = HomeFolder::filePath(QStringLiteral("Competition.xlsx"));
    const QString xls = HomeFolder::filePath(QStringLiteral("Competition.xls"));
    // Both candidate workbooks in the home folder go to preferredWorkbook, which returns the path
    // to use.
    return SheetImport::preferredWorkbook(xlsx, xls, sheetName());
}

QStringList CompetitorProducts::headings()
{
    return {QStringLiteral("COMPETITOR'S PRODUCT"), QStringLiteral("COMPETITOR'S NAME"), QStringLiteral("EQUIVALENT")};
}

SheetImport CompetitorProducts::import(const QString& workbookPath)
{
    SheetImport spec;
    spec.workbookPath = workbookPath;
    spec.sheet = sheetName();
    spec.table = P::Table;
    const QStringList h = headings();
    // The headings are taken by position from headings(): product, competitor, equivalent.
    spec.columns = {{h.at(0), P::Product}, {h.at(1), P::Competitor}, {h.at(2), P::Equivalent}};
    // The display text goes in with the row: no second pass over new rows.
    spec.derived = {{P::DisplayText, displayText(QStringLiteral("?1"), QStringLiteral("?2"))}};
    return spec;
}

ReportDescription CompetitorProducts::exportReport()
{
    ReportDescription r;
    r.title = QStringLiteral("Competitor's Products");
    r.sql = QStringLiteral("SELECT %2 AS \"COMPETITOR'S PRODUCT\", %3 AS \"SUPPLIER\", "
                           "%4 AS \"EQUIVALENT\" FROM %1 ORDER BY %2 COLLATE NOCASE")
                .arg(P::Table, P::Product, P::Competitor, P::Equivalent);
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 9;
    r.autoFilter = true;
    // These headings repeat the aliases of the query above, one 25-wide, left- and bottom-aligned
    // column each.
    for (const char* heading : {"COMPETITOR'S PRODUCT", "SUPPLIER", "EQUIVALENT"}) {
        ReportColumn c;
        c.heading = QString::fromLatin1(heading);
        c.width = 25;
        c.alignment = Qt::AlignLeft | Qt::AlignBottom;
        r.columns << c;
    }
    return r;
}

} // namespace tavrel
