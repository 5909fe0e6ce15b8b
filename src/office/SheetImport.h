#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tavrel {

class Database;

// One column the import takes from the sheet: the heading it is found by
// (case and surrounding blanks ignored) and the table column it fills.
struct ImportColumn
{
    enum class Kind
    {
        Text,    // any cell, as text; a number as written, a date as the screens show it
        Number,  // a whole number; a text that reads as one is taken
        Decimal, // any number; a text that reads as one is taken
        Date,    // a date cell, or a text in the screens' date format
        Cell,    // as the cell holds it: whole number, number, text, date (ISO text), TRUE as 1
    };

    QString heading;
    QString column;
    Kind kind = Kind::Text;
};

// The rows of a sheet converted and checked, ready to be stored: one list
// of values per kept row, in the order of the import's columns, with the
// sheet's row number of each. Identical lines are kept once, and lines
// whose imported cells are all empty are left out.
struct ImportRows
{
    QList<ImportColumn> columns; // the columns imported, in the order of the values
    QStringList headings;        // the sheet's own headings, in its column order
    QString sheetName;           // the sheet's own name
    int headingRow = 0;          // the heading row's number in the sheet (from 1); 0 for an empty sheet
    QList<QVariantList> rows;
    QList<int> rowNumbers;
    int emptyRows = 0;     // lines left out because their imported cells were empty
    int duplicateRows = 0; // lines left out because an identical one came earlier
};

// A spreadsheet import into one table of a database, in two phases so that
// the database is never locked while a workbook is read:
//   read():  opens the workbook, finds the sheet and the headings (case
//            ignored, further columns ignored), converts and checks every
//            row; the first cell that cannot be taken (a spreadsheet error,
//            a text where a number belongs) refuses the whole import with
//            "Row 17, column PRICE: ...".
//   store(): one transaction: prepare (optional), one prepared INSERT for
//            all rows (derived columns included), then the follow-up
//            (optional), committed whole or rolled back whole.
// No scratch table is made anywhere.
class SheetImport
{
public:
    struct Stored
    {
        int inserted = 0;
        qint64 firstRowId = 0; // row ids of the new rows run from here to lastRowId
        qint64 lastRowId = 0;
    };
    // Work inside the import's transaction, before the insert (emptying or
    // making the target table, which may take the sheet's own columns from
    // the rows read) and after it (values formatted or derived from the new
    // rows). False with *error set rolls everything back.
    using Step = std::function<bool(Database& db, const ImportRows& rows, const Stored& stored, QString* error)>;

    QString workbookPath;
    QString sheet;
    QString table;
    QList<ImportColumn> columns;
    // The whole sheet instead: every heading is a column of its own name (an
    // empty heading is named by its letter), each cell kept as it is
    // (Kind::Cell); columns is not used.
    bool wholeSheet = false;
    // Further columns the insert fills from the row's values: a column name
    // and an SQL expression in which ?1, ?2 ... are the values of columns in
    // their order (a display text built from two of them).
    struct Derived
    {
        QString column;
        QString expression;
    };
    QList<Derived> derived;
    Step prepare;
    Step followUp;

    bool read(ImportRows* rows, QString* error) const;
    bool store(Database& db, const ImportRows& rows, Stored* stored, QString* error) const;
    // Both phases.
    bool run(Database& db, Stored* stored, QString* error) const;

    // Which of two workbooks of one name an import reads, the .xlsx the
    // program delivers or an .xls the user keeps: the only one there; of
    // two, the only one with rows below the headings of the sheet; else the
    // one changed last (the .xlsx when both were changed together).
    static QString preferredWorkbook(const QString& xlsxPath, const QString& xlsPath, const QString& sheet);

    // The lock file another program keeps beside a workbook it has open
    // (".~lock.NAME#" of the office suites, "~$NAME" of Excel); empty when
    // there is none.
    static QString lockFileOf(const QString& workbookPath);

    // Empties the rows below the heading row in place, so that the workbook
    // is ready for the next batch; everything else of the workbook stays (its
    // other sheets, formatting, widths and formulas). An .xls workbook, a
    // read-only one or one open in another program is refused with the
    // reason.
    [[nodiscard]] static bool emptySheet(const QString& workbookPath, const ImportRows& rows, QString* error);

    // Converts one cell for a column; false with the reason (no row or
    // column named) when it cannot be taken.
    [[nodiscard]] static bool convert(const QVariant& cell, ImportColumn::Kind kind, QVariant* value, QString* why);

    // A name for the engine: in double quotes, a double quote doubled.
    static QString quotedName(const QString& name);
};

} // namespace tavrel
