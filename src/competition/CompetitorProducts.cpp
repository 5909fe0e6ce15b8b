#include "CompetitorProducts.h"

#include "Database.h"
#include "HomeFolder.h"

#include <QFileInfo>

namespace tavrel {

namespace {

// The grid shows the first three columns under these headings.
const QString kColumns = QStringLiteral("SELECT TEXT02 AS [Competitor], TEXT01 AS [Competitor's Product], "
                                        "TEXT03 AS [Equivalent], MEMO01 AS [Notes], TEXT04 FROM TABLE11");
const QString kDisplayText = QStringLiteral("ifnull(TEXT01, '') || ' From: ' || ifnull(TEXT02, '')");

QString likeEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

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
    const QString pattern = likeEscaped(text);
    return {pattern, pattern};
}

bool CompetitorProducts::rebuildDisplayTexts(Database& db, QString* error, qint64 firstRowId)
{
    const bool ok = db.exec(
        QStringLiteral("UPDATE TABLE11 SET TEXT04 = %1 WHERE rowid >= ? AND TEXT04 IS NOT %1").arg(kDisplayText),
        {firstRowId});
    if (!ok && error)
        *error = db.lastError();
    return ok;
}

QString CompetitorProducts::workbookPath()
{
    const QString xlsx = HomeFolder::filePath(QStringLiteral("Competition.xlsx"));
    const QString xls = HomeFolder::filePath(QStringLiteral("Competition.xls"));
    return !QFileInfo::exists(xlsx) && QFileInfo::exists(xls) ? xls : xlsx;
}

QStringList CompetitorProducts::headings()
{
    return {QStringLiteral("COMPETITOR'S PRODUCT"), QStringLiteral("COMPETITOR'S NAME"), QStringLiteral("EQUIVALENT")};
}

SheetImport CompetitorProducts::import(const QString& workbookPath)
{
    SheetImport import;
    import.workbookPath = workbookPath;
    import.sheet = sheetName();
    import.table = QStringLiteral("TABLE11");
    const QStringList h = headings();
    import.columns = {{h.at(0), QStringLiteral("TEXT01")},
                      {h.at(1), QStringLiteral("TEXT02")},
                      { h.at(2),
                        QStringLiteral("TEXT03") }};
    import.followUp = [](Database & db, const SheetImport::Stored& stored, QString* error) {
        return stored.inserted == 0 || rebuildDisplayTexts(db, error, stored.firstRowId);
};
return import;
} // namespace tavrel

} // namespace tavrel
