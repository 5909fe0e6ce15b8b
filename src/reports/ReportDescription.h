#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tavrel {

// What a column's cells are in the workbook. The kind is declared, never
// guessed from the text: a product "3.10" or a telephone number in a text
// column stays text, a number column holds numbers.
enum class ReportKind
{
    Text,   // always text
    Number, // a number; a stored value that is no number stays text
    Date,   // an ISO date (or date and time) as a spreadsheet date; anything else stays text
    Stored  // as the engine stored the value: numbers as numbers, text as text (sheets whose columns are only known
            // when they are read, such as the imported sales figures)
};

struct ReportColumn
{
    QString heading; // the query's alias, shown in the heading row
    ReportKind kind = ReportKind::Text;
    QString numberFormat; // Excel number format; a date column without one shows the system's short date
    double width = 0;     // in characters; 0 fits the column to its contents
    Qt::Alignment alignment;
    bool wrap = false;
    bool hidden = false;    // in the workbook, but hidden
    bool inWorkbook = true; // false: the screen shows it, the workbook and the print leave it out
};

// A field tick of the reports menu: unticked, it hides the columns with these headings.
struct ReportTick
{
    QString caption;
    QStringList headings;
};

// Everything that makes one report: the query and its bound values, the
// workbook's title, the sheet's look, and which ticks hide which columns.
// Every workbook Tavrel writes from a query is described by one of these and
// written by the ReportRunner.
struct ReportDescription
{
    enum class Source
    {
        Shared, // TAVREL.db
        User    // User.db
    };

    QString title; // the workbook's title and the printed page's heading
    Source source = Source::Shared;
    QString sql; // every value bound, names as their own parameters; case-blind order with COLLATE NOCASE
    QVariantList params;

    QString sheetName = QStringLiteral("Sheet1");
    QString fontName = QStringLiteral("Arial Narrow");
    double fontSize = 8;
    QStringList titleRows; // above the heading row, bold, in column A ("" for an empty row)
    bool boldHeading = true;
    QStringList rowBelowHeading; // the cells of a row between the heading and the data; empty for none
    bool autoFilter = true;
    int filterColumns = 0;      // how many columns from A get filter buttons; 0 for every column written
    bool freezeHeading = false; // rows down to the heading stay in view
    // The query's columns in order. Empty: the query's own columns, each of kind Stored.
    QList<ReportColumn> columns;
    QList<ReportTick> ticks;

    // A row closing each run of equal values in the group column (and the
    // last one), holding only separatorText in separatorColumn.
    QString groupHeading;
    int separatorColumn = -1;
    QString separatorText;

    // Hides the columns of every tick not ticked; ticked[i] answers ticks[i],
    // a missing answer counts as unticked.
    void applyTicks(const QList<bool>& ticked);
    // The index in columns of a heading, ignoring case; -1 when there is none.
    int column(const QString& heading) const;
    // The columns the workbook gets, in order.
    QList<ReportColumn> writtenColumns() const;
};

} // namespace tavrel
