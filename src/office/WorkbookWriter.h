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
    bool fitWidths = true;                 // columns without a width fit their content
    QHash<QString, double> columnWidths;   // in characters
    QHash<QString, QString> numberFormats; // e.g. "#,##0.00", "dd/mm/yyyy"; dates default to the system's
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
    // What one worksheet holds. A longer text is cut to maxCellText; a report
    // with more rows or columns is refused before anything is written.
    static constexpr int maxCellText = 32767;
    static constexpr qint64 maxRows = 1048576;
    static constexpr int maxColumns = 16384;

    // The sheet from a clipboard table (heading row first, tab-separated).
    [[nodiscard]] static bool writeTable(const QString& path, const QString& clipboardText, const SheetLayout& layout,
                                         const QString& title, QString* error);

    // A workbook with one empty sheet.
    [[nodiscard]] static bool writeEmpty(const QString& path, const QString& sheetName, QString* error);

    // Dates without a prescribed format show as the screens show them: the
    // system's short date with a four-digit year, as an Excel number format.
    static QString defaultDateFormat();
    // A Qt date format ("dd.MM.yyyy", "M/d/yyyy") as an Excel number format.
    static QString excelDateFormat(const QString& qtFormat);

    // A free name in the home folder's Temp/: "Tavrel Report " + a number
    // from 100000 to 999999 + ".xlsx"; an existing file is never reused.
    static QString newReportPath();
    static QString newReportPath(const QString& folder);
};

} // namespace tavrel
