#pragma once

#include "office/SheetImport.h"
#include "reports/ReportDescription.h"

#include <QString>
#include <QVariantList>

namespace tavrel {

class Database;

// The competitors' products apart from any screen: the display
// text the competitor activity screen picks from, the search over products
// and equivalents, and the bulk import from the home folder's workbook.
class CompetitorProducts
{
public:
    // Every listed product, ordered by competitor.
    static QString listSql();
    // The products whose name or equivalent holds the text anywhere (case
    // ignored for all of Unicode); the text is taken literally, "50%_off"
    // finds itself. Parameters for searchSql() in searchParameters().
    static QString searchSql();
    static QVariantList searchParameters(const QString& text);
    // The products' display texts in the order the competitor activity
    // screen's pick list completes them in.
    static QString displayTextsSql();

    // The product, " From: " and the competitor, for every row whose text is
    // not that yet; an empty competitor or product counts as "". Only rows
    // whose text changes are written.
    static bool rebuildDisplayTexts(Database& db, QString* error);

    // The workbook the import reads: Competition.xlsx in the home folder, or
    // Competition.xls when only that one is there.
    static QString workbookPath();
    static QString sheetName() { return QStringLiteral("COMPETITION"); }
    static QStringList headings();
    // The import of the sheet into the products table, each new row with its display
    // text, in one transaction.
    static SheetImport import(const QString& workbookPath);

    // The list sent to a spreadsheet: every product ordered by product, under
    // the headings COMPETITOR'S PRODUCT, SUPPLIER and EQUIVALENT, in bold
    // with filter buttons, Calibri 9, every column 25 characters wide.
    static ReportDescription exportReport();
};

} // namespace tavrel
