#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace tavrel {

// A cell holding a spreadsheet error (#N/A, #DIV/0!, #REF!, ...): it is no
// value, and imports refuse it rather than read it as text.
struct CellError
{
    QString text;

    friend bool operator==(const CellError& a, const CellError& b) { return a.text == b.text; }
};

} // namespace tavrel

Q_DECLARE_METATYPE(tavrel::CellError)

namespace tavrel {

// A sheet as the imports take it: the heading row (the first row that is not
// empty), then the rows below it that are not empty, as typed cells:
//   null        an empty cell
//   qint64      a whole number; double otherwise
//   bool        TRUE / FALSE
//   QString     text
//   QDate       a date without a time of day
//   QDateTime   a date with a time of day (local time)
//   QTime       a time of day alone (a time format on a value below one day)
//   CellError   an error value (see isError())
// Rows are padded with nulls to the number of headings.
struct SheetTable
{
    QStringList headings;
    int headingRow = 0; // its row number in the sheet, from 1
    QList<QVariantList> rows;
    QList<int> rowNumbers; // the sheet's row number (from 1) of each row, for "Row 17, column PRICE"

    // The column of a heading, ignoring case and surrounding blanks; -1 when
    // there is none. An exact match wins over one that differs in case.
    int column(const QString& heading) const;

    static bool isError(const QVariant& cell) { return cell.metaType() == QMetaType::fromType<CellError>(); }
    // "#N/A" for an error cell, empty for any other.
    static QString errorText(const QVariant& cell) { return isError(cell) ? cell.value<CellError>().text : QString(); }
};

// Reads .xlsx workbooks (minizip and the XML of the package) and .xls 97-2003
// workbooks (FreeXL) through one interface. Each failure has its own text:
// a missing file, a file that is no workbook, a missing sheet, a missing
// heading.
// forEachRow() hands the rows over one at a time: an .xlsx sheet is parsed
// as it is inflated, with only the shared strings and the date styles held,
// so a long sheet costs no more memory than a short one with the same
// texts. FreeXL reads an .xls workbook in a process of its own
// (XlsCellProcess), which hands the cells over as it reads them, so that a
// damaged workbook that crashes FreeXL is only a damaged workbook here.
// What FreeXL does not give of an .xls sheet (the stored values of
// formulas, TRUE, FALSE and errors) comes from XlsFormulaValues; a formula
// whose value the workbook does not hold refuses the read, naming its cell.
class WorkbookReader
{
public:
    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    [[nodiscard]] bool open(const QString& path, QString* error);
    QStringList sheetNames() const;
    // The sheet is found ignoring case and surrounding blanks ("prices " finds
    // "PRICES"); an exact name wins.
    [[nodiscard]] bool readSheet(const QString& name, SheetTable* table, QString* error);
    // Every row of the sheet that holds anything, heading or not, typed as
    // above, with its row number in the sheet (from 1).
    [[nodiscard]] bool readRows(const QString& name, QList<QVariantList>* rows, QList<int>* rowNumbers, QString* error);

    // Called for every row that holds anything, heading or not, top to
    // bottom, with its row number in the sheet (from 1) and its cells typed
    // as above, up to its last cell that is not empty. Returning false stops
    // the read, which still counts as a success: false from forEachRow means
    // only that the sheet could not be read (then *error says why). Rows
    // after a stop are not read at all.
    using RowFunction = std::function<bool(int rowNumber, const QVariantList& cells)>;
    [[nodiscard]] bool forEachRow(const QString& name, const RowFunction& row, QString* error);

    // Opens, reads the sheet and checks that every required heading is there.
    [[nodiscard]] static bool readTable(const QString& path, const QString& sheet, const QStringList& requiredHeadings,
                                        SheetTable* table, QString* error);

    // "A", "B", ... "AA" for a column index from 0.
    static QString columnName(int column);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tavrel
