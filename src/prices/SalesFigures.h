#pragma once

#include "reports/ReportDescription.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrel {

class Database;

// The sales figures copied from a sheet of the user's own workbook into the
// table SALES of User.db, and what is read from them.
class SalesFigures
{
public:
    struct Source
    {
        QString workbook;
        QString sheet;
        QString dateColumn;
        QString accountColumn;
    };

    // The table's column names for a sheet's headings: blanks around a
    // heading dropped, an empty one named "F" and its column number, a
    // repeated one (case ignored) given "_" and its column number.
    static QStringList columnNames(const QStringList& headings);

    // The cells an import stored empty, as the user is told of them: how
    // many, and the first (nearest the top, then the left) with what it
    // held.
    struct Emptied
    {
        int cells = 0;
        int row = 0;    // the sheet's row number
        QString column; // the column's name
        QString held;   // "\"n/a\" in a column of numbers"
        // One sentence for the user; empty when no cell was emptied.
        QString sentence() const;
    };

    // Replaces SALES by a copy of the sheet, one column per heading (named by
    // columnNames()) and one row per further row that holds anything. Each
    // column's type is settled by what most of its values are: more than
    // half of them numbers INTEGER (all whole) or REAL, more than half dates
    // DATE (stored as ISO dates, with the time of day when there is one),
    // otherwise TEXT with every value as text. The cells unlike the rest of
    // a numeric or date column, and spreadsheet errors, are stored empty and
    // counted in *emptied. The account column is always text (a number
    // without its decimals), compared ignoring case and indexed. The date
    // column takes date cells and dates written as text (as
    // DateText::fromWritten reads them); any other value there, and an error
    // in the account or date column, refuses the import naming its sheet
    // row. The rows stream from the workbook into the database; the new
    // table replaces the old one within one transaction, so a refused or
    // failed import keeps the previous figures.
    static bool import(Database& user, const Source& source, QString* error, Emptied* emptied = nullptr);

    // The company's rows, newest first; the account compared ignoring case
    // through the column's index. Bound: the account.
    static QString figuresSql(const QString& accountColumn, const QString& dateColumn);
    // The engine's plan for figuresSql(), one step a line.
    static QString queryPlan(Database& user, const QString& accountColumn, const QString& dateColumn);
    static ReportDescription exportReport(const QString& accountColumn, const QString& dateColumn,
                                          const QString& account);

    // The columns of SALES whose values are all numbers (the account
    // column left out), in the table's order; false, with *error, when
    // the table could not be read.
    [[nodiscard]] static bool numericColumns(Database& user, const QString& accountColumn, QStringList* numeric,
                                             QString* error);

    struct Month
    {
        QDate month; // the first day of the month
        double total = 0;
        friend bool operator==(const Month&, const Month&) = default;
    };
    struct Sale
    {
        QDate date;
        double value = 0;
    };
    // The totals of the 24 months ending with the month of the newest sale,
    // oldest first, months without sales at 0; empty without any sale.
    static QList<Month> monthlyTotals(const QList<Sale>& sales);
    // The same for one account, read from SALES.
    static bool monthlyTotals(Database& user, const QString& accountColumn, const QString& dateColumn,
                              const QString& valueColumn, const QString& account, QList<Month>* months, QString* error);
    static constexpr int chartMonths = 24;
};

} // namespace tavrel
