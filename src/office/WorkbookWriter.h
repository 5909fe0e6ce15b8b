#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tavrel {

// How a report's sheet looks. Columns are named by their heading text, as
// the reports find them.
struct SheetLayout
{
    QString sheetName = QStringLiteral("Sheet1");
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    QStringList titleRows; // inserted above the table, bold
    bool boldHeading = true;
    bool fitWidths = true;                  // columns without a width fit their content
    QHash<QString, double> columnWidths;    // in characters
    QHash<QString, QString> numberFormats;  // e.g. "#,##0.00", "dd/mm/yyyy"
    QHash<QString, Qt::Alignment> alignments;
    QSet<QString> wrapColumns;
    QStringList hiddenHeadings;
    bool autoFilter = false;
    int freezeRows = 0; // counted from the top of the sheet
    int freezeColumns = 0;
    QSet<int> deletedRows; // data rows (from 0) left out
    // Group summary rows: after each run of equal values in the group
    // column, a row with the sums of the sum columns; a grand total at the end.
    QString subtotalGroupHeading;
    QStringList subtotalSumHeadings;
};

// Writes workbooks (.xlsx) through libxlsxwriter, streaming the rows so that
// memory stays flat however long the report is.
class WorkbookWriter
{
public:
    // The sheet from a clipboard table (heading row first, tab-separated).
    static bool writeTable(const QString& path, const QString& clipboardText, const SheetLayout& layout,
                           const QString& title, QString* error);

    // A workbook with one empty sheet.
    static bool writeEmpty(const QString& path, const QString& sheetName, QString* error);

    // A free name in the home folder's Temp/: "Tavrel Report " + a number
    // from 100000 to 999999 + ".xlsx"; an existing file is never reused.
    static QString newReportPath();
    static QString newReportPath(const QString& folder);
};

} // namespace tavrel
