#include "competition/CompetitorProducts.h"

#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/UnicodeLike.h"

#include <QFileInfo>

namespace tavrel {

namespace {

// The grid shows the first three columns under these headings.
const QString kColumns = QStringLiteral("SELECT TEXT02 AS [Competitor], TEXT01 AS [Competitor's Product], "
                                        "TEXT03 AS [Equivalent], MEMO01 AS [Notes], TEXT04 FROM TABLE11");
const QString kDisplayText = QStringLiteral("ifnull(TEXT01, '') || ' From: ' || ifnull(TEXT02, '')");

} // namespace

QString CompetitorProducts::listSql()
{
    return kColumns + QStringLiteral(" ORDER BY TABLE11.TEXT02");
}

QString CompetitorProducts::searchSql()
{
    return kColumns + QStringLiteral(" WHERE TEXT01 LIKE ? ESCAPE '\\' OR TEXT03 LIKE ? ESCAPE '\\' "
                                     "ORDER BY TABLE11.TEXT02");
}

QVariantList CompetitorProducts::searchParameters(const QString& text)
{
    const QString pattern = containsPattern(text);
    return {pattern, pattern};
}

bool CompetitorProducts::rebuildDisplayTexts(Database& db, QString* error)
{
    const bool ok = db.exec(QStringLiteral("UPDATE TABLE11 SET TEXT04 = %1 WHERE TEXT04 IS NOT %1").arg(kDisplayText));
    if (!ok && error)
        *error = db.lastError();
    return ok;
}

QString CompetitorProducts::workbookPath()
{
    const QString xlsx = HomeFolder::filePath(QStringLiteral("Competition.xlsx"));
    const QString xls = HomeFolder::filePath(QStringLiteral("Competition.xls"));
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
    spec.table = QStringLiteral("TABLE11");
    const QStringList h = headings();
    spec.columns = {
        {h.at(0), QStringLiteral("TEXT01")}, {h.at(1), QStringLiteral("TEXT02")}, {h.at(2), QStringLiteral("TEXT03")}};
    // The display text goes in with the row: no second pass over new rows.
    spec.derived = {{QStringLiteral("TEXT04"), QStringLiteral("ifnull(?1, '') || ' From: ' || ifnull(?2, '')")}};
    return spec;
}

ReportDescription CompetitorProducts::exportReport()
{
    ReportDescription r;
    r.title = QStringLiteral("Competitor's Products");
    r.sql = QStringLiteral("SELECT TEXT01 AS \"COMPETITOR'S PRODUCT\", TEXT02 AS \"SUPPLIER\", "
                           "TEXT03 AS \"EQUIVALENT\" FROM TABLE11 ORDER BY TEXT01 COLLATE NOCASE");
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 9;
    r.autoFilter = true;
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
