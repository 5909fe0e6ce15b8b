// The sales import and what is read from the imported figures: column names
// and types, the swap that keeps the previous figures on failure, the
// company's rows through the account index, and the chart's monthly totals.
#include "Checked.h"
#include "TestHome.h"
#include "office/WorkbookStream.h"
#include "prices/SalesFigures.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Registers the list type so that `QList<Sale>` can serve as a `QTest` data column in
// `monthlyTotals_data`.
Q_DECLARE_METATYPE(QList<tavrel::SalesFigures::Sale>)

using namespace tavrel;
using namespace tavrel::test;

class TestSalesFigures : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Sales figures live in the user database, not the shared one used by the price list.
    Database& user() { return *Databases::user(); }
    // Binds `params` through a prepared query so callers can pass an account. A failed prepare or
    // exec is reported through `checked` and returns an empty list, so the comparison that follows
    // fails visibly.
    QStringList stored(const QString& sql, const QVariantList& params = {})
    {
        QStringList lines;
        QSqlQuery q(user().connection());
        if (!checked(user().prepare(q, sql, params)) || !checked(q.exec()))
            return {};
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            lines << cells.join('|');
        }
        return lines;
    }
    // Builds a source from a bundled data file. The fields are the sheet (default "Figures"), then
    // the date column "Invoice Date", then the account column "Account No", in that positional
    // order.
    SalesFigures::Source source(const QString& file, const QString& sheet = "Figures")
    {
        return {TestHome::dataFile(file), sheet, "Invoice Date", "Account No"};
    }
    // Writes the headings on the sheet's first row and calls `nextRow` before each data row, so
    // data row i (counting from 0) is sheet row i + 2. Every call writes the same sales.xlsx and
    // replaces the last one. Open or close failures are only warned about; the import that follows
    // then fails.
    QString writeSheet(const QStringList& headings, const QList<QVariantList>& rows)
    {
        const QString path = m_home->file("sales.xlsx");
        WorkbookStream out;
        QString error;
        if (!out.open(path, "Sales", &error) || !out.addSheet("Figures", "Calibri", 11, {}, &error))
            qWarning("%s", qPrintable(error));
        for (int c = 0; c < headings.size(); ++c)
            out.writeText(c, headings.at(c));
        for (const QVariantList& row : rows) {
            out.nextRow();
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& v = row.at(c);
                // Cell types follow the variant: `QDate` and `QDateTime` become date cells, Double
                // and Int become numbers, and any other non-null value becomes text. A null
                // variant leaves the cell blank.
                if (v.typeId() == QMetaType::QDate)
                    out.writeDate(c, v.toDate());
                else if (v.typeId() == QMetaType::QDateTime)
                    out.writeDateTime(c, v.toDateTime());
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    out.writeNumber(c, v.toDouble());
                else if (!v.isNull())
                    out.writeText(c, v.toString());
            }
        }
        if (!out.close(&error))
            qWarning("%s", qPrintable(error));
        return path;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup()
    {
        Databases::closeAll();
        m_home.reset();
    }

    // Headings are trimmed. An empty or blank heading becomes "F" plus its 1-based position, so
    // the second column is "F2". A heading repeating an earlier one, ignoring case, gets "_" and
    // its own position, as with "units_2" and "UNITS_3". Quotes and brackets are kept as they are.
    void columnNames_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("as they are") << QStringList{"Account", "Invoice Date"}
                                     << QStringList{"Account", "Invoice Date"};
        QTest::newRow("blanks around") << QStringList{" Account "} << QStringList{"Account"};
        QTest::newRow("empty") << QStringList{"A", "", " "} << QStringList{"A", "F2", "F3"};
        QTest::newRow("repeated, case ignored")
            << QStringList{"Units", "units", "UNITS"} << QStringList{"Units", "units_2", "UNITS_3"};
        QTest::newRow("quotes and brackets")
            << QStringList{"Amount \"R\"", "[x]"} << QStringList{"Amount \"R\"", "[x]"};
    }
    void columnNames()
    {
        QFETCH(QStringList, headings);
        QFETCH(QStringList, names);
        QCOMPARE(SalesFigures::columnNames(headings), names);
    }

    void importTypesEachColumnAndKeepsEveryValue()
    {
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xlsx"), &error), qPrintable(error));
        // Names and types here follow the `columnNames` rules: the blank fifth heading is "F5" and
        // the repeated units heading in column 7 is "units_7". Account numbers stay TEXT although
        // they look numeric, and dates are stored as ISO text under the DATE type.
        QCOMPARE(stored("SELECT name, type FROM pragma_table_info('SALES')"),
                 QStringList({"Account No|TEXT", "Invoice Date|DATE", "Amount \"R\"|REAL", "[x]|TEXT", "F5|TEXT",
                              "Units|INTEGER", "units_7|TEXT"}));
        QCOMPARE(stored("SELECT * FROM SALES WHERE \"Invoice Date\" = '2026-03-15'"),
                 QStringList{"1001|2026-03-15|100.5|a|<null>|3|x"});
        // Grouping by `typeof` yields a single group of six rows, so every account value,
        // numeric-looking or not, is stored as text.
        QCOMPARE(stored("SELECT count(*), typeof(\"Account No\") FROM SALES GROUP BY 2"), QStringList{"6|text"});
    }

    void xlsAndXlsxGiveIdenticalTables()
    {
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xls"), &error), qPrintable(error));
        // The embedded quotes of the column name are doubled inside the quoted SQL identifier.
        const QString all = "SELECT *, typeof(\"Amount \"\"R\"\"\"), typeof(Units) FROM SALES ORDER BY rowid";
        const QStringList fromXls = stored(all);
        const QStringList typesXls = stored("SELECT name, type FROM pragma_table_info('SALES')");
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xlsx"), &error), qPrintable(error));
        QCOMPARE(stored(all), fromXls);
        QCOMPARE(stored("SELECT name, type FROM pragma_table_info('SALES')"), typesXls);
        // Checking the size shows the compared tables are not both empty, where equality would
        // hold trivially.
        QCOMPARE(fromXls.size(), 6);
    }

    // Amounts the sheet works out are figures like any other: numbers that
    // the chart can sum.
    void xlsAmountsByFormulaAreNumbers()
    {
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("formulas.xls"), &error), qPrintable(error));
        QCOMPARE(stored("SELECT type FROM pragma_table_info('SALES') WHERE name = 'Amount'"), QStringList{"REAL"});
        // `quote()` shows 40.0 rather than 40, so even a whole amount computed by a formula is
        // stored as a REAL.
        QCOMPARE(stored("SELECT quote(Amount) FROM SALES ORDER BY rowid"), QStringList({"7.5", "40.0", "99.99"}));
        QList<SalesFigures::Month> months;
        QVERIFY2(SalesFigures::monthlyTotals(user(), "Account No", "Invoice Date", "Amount", "1001", &months, &error),
                 qPrintable(error));
        // 7.5 + 40.0 gives 47.5, so the 99.99 row does not fall in this account's newest month.
        QCOMPARE(months.last(), (SalesFigures::Month{QDate(2026, 3, 1), 47.5}));
    }

    void failedImportKeepsThePreviousFigures_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<QString>("expected");
        // A misspelt sheet name fails, and the error quotes the name as given.
        QTest::newRow("wrong sheet") << "Figurs"
                                     << "Invoice Date"
                                     << "Figurs";
        QTest::newRow("wrong date column") << "Figures"
                                           << "Date"
                                           << "no column headed \"Date\"";
    }
    // A first good import establishes six rows. The failing one reads the .xls file, so the
    // failure comes from the sheet or the date column, not from the file type. Afterwards the six
    // rows remain, and neither SALES_NEW nor SALES_LOAD is left behind.
    void failedImportKeepsThePreviousFigures()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, dateColumn);
        QFETCH(QString, expected);
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xlsx"), &error), qPrintable(error));
        SalesFigures::Source wrong = source("sales_figures.xls", sheet);
        wrong.dateColumn = dateColumn;
        QVERIFY(!SalesFigures::import(user(), wrong, &error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QCOMPARE(stored("SELECT count(*) FROM SALES"), QStringList{"6"});
        QVERIFY(!user().tableExists("SALES_NEW"));
        QVERIFY(!user().tableExists("SALES_LOAD"));
    }

    // A column's type comes from all its values, however far apart: it is of
    // numbers or dates when more than half its values are, the others then
    // stored empty and counted from the first; otherwise every value is kept
    // as text, numbers written as the sheet shows them.
    void eachColumnTypedByMostOfItsValues_data()
    {
        // Each value becomes the third cell of its own row. The first value sits on sheet row 2,
        // so a value at index i is reported in row i + 2.
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("expected"); // quote() of each stored value
        QTest::addColumn<QString>("emptied");      // what the user is told
        const QDate day(2026, 3, 4);
        QTest::newRow("whole numbers") << QVariantList{3.0, -4.0, 5.0} << "INTEGER" << QStringList{"3", "-4", "5"}
                                       << "";
        QTest::newRow("a fraction at the end")
            << QVariantList{3.0, -4.0, 4.5} << "REAL" << QStringList{"3.0", "-4.0", "4.5"} << "";
        // Three numbers out of four is more than half, so the column is REAL. "n/a" is the fourth
        // value, so it is sheet row 5. SQLite's `quote` writes 0.00001 as 1.0e-05.
        QTest::newRow("numbers and one text")
            << QVariantList{2.5, 0.00001, 7.0, "n/a"} << "REAL" << QStringList{"2.5", "1.0e-05", "7.0", "NULL"}
            << "1 cell was imported empty: row 5, column Value holds \"n/a\" in a column of numbers.";
        // Four whole numbers out of seven is more than half, so the column is INTEGER. The date
        // counts among the non-numbers and is emptied with the two texts, three cells in all. The
        // first of them, "-", is on row 2.
        QTest::newRow("whole numbers, a date and texts")
            << QVariantList{"-", 1.0, 2.0, day, 3.0, 4.0, "x"} << "INTEGER"
            << QStringList{"NULL", "1", "2", "NULL", "3", "4", "NULL"}
            << "3 cells were imported empty, the first in row 2, column Value, which holds \"-\" in a column of "
               "numbers.";
        QTest::newRow("text and one number")
            << QVariantList{"a", 2.5, "b"} << "TEXT" << QStringList{"'a'", "'2.5'", "'b'"} << "";
        // One number in two is not more than half, so the column stays text and 7.0 is written as
        // the sheet shows it, "7".
        QTest::newRow("as many numbers as texts")
            << QVariantList{7.0, "x"} << "TEXT" << QStringList{"'7'", "'x'"} << "";
        QTest::newRow("dates, one with a time of day")
            << QVariantList{day, QDateTime(day.addDays(1), QTime(9, 30))} << "DATE"
            << QStringList{"'2026-03-04'", "'2026-03-05T09:30:00'"} << "";
        QTest::newRow("dates and a text")
            << QVariantList{day, day.addDays(1), "x"} << "DATE" << QStringList{"'2026-03-04'", "'2026-03-05'", "NULL"}
            << "1 cell was imported empty: row 4, column Value holds \"x\" in a column of dates.";
        // Two dates out of four is exactly half, not more, so no type wins and every value is kept
        // as text.
        QTest::newRow("dates, numbers and text, none the most")
            << QVariantList{QDateTime(day, QTime(9, 30)), day, 5.0, "x"} << "TEXT"
            << QStringList{"'2026-03-04T09:30:00'", "'2026-03-04'", "'5'", "'x'"} << "";
        // Whitespace-only text counts as empty, like a blank cell. The single remaining value is a
        // whole number, so the column is INTEGER, and nothing is reported as emptied.
        QTest::newRow("blanks are empty")
            << QVariantList{"  ", 3.0, QVariant()} << "INTEGER" << QStringList{"NULL", "3", "NULL"} << "";
        QTest::newRow("nothing at all") << QVariantList{QVariant(), QVariant()} << "TEXT" << QStringList{"NULL", "NULL"}
                                        << "";
    }
    void eachColumnTypedByMostOfItsValues()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, type);
        QFETCH(QStringList, expected);
        QFETCH(QString, emptied);
        QList<QVariantList> rows;
        for (int r = 0; r < values.size(); ++r)
            rows << QVariantList{QString::number(1000 + r), QDate(2026, 1, 1 + r), values.at(r)};
        const QString path = writeSheet({"Account No", "Invoice Date", "Value"}, rows);
        QString error;
        SalesFigures::Emptied told;
        QVERIFY2(SalesFigures::import(user(), {path, "Figures", "Invoice Date", "Account No"}, &error, &told),
                 qPrintable(error));
        QCOMPARE(stored("SELECT type FROM pragma_table_info('SALES') WHERE name = 'Value'"), QStringList{type});
        QCOMPARE(stored("SELECT quote(Value) FROM SALES ORDER BY rowid"), expected);
        // The sentence is empty when no cell was emptied, which is what the empty "emptied" rows
        // expect.
        QCOMPARE(told.sentence(), emptied);
        QVERIFY(!user().tableExists("SALES_LOAD"));
    }

    // An error cell costs only its own figure, except in the account and
    // date columns, without which a row cannot be shown.
    void errorsRefuseOnlyInTheAccountAndDateColumns()
    {
        QString error;
        SalesFigures::Emptied emptied;
        QVERIFY2(SalesFigures::import(user(), source("sales_odd.xlsx"), &error, &emptied), qPrintable(error));
        // Error cells in Amount and Margin become NULL while their rows are kept, and both columns
        // remain REAL.
        QCOMPARE(stored("SELECT Amount, Margin, Region FROM SALES ORDER BY rowid"),
                 QStringList({"10.5|0.2|North", "20|<null>|North", "<null>|0.3|South", "12|<null>|South"}));
        QCOMPARE(stored("SELECT name, type FROM pragma_table_info('SALES') WHERE name IN ('Amount', 'Margin')"),
                 QStringList({"Amount|REAL", "Margin|REAL"}));
        // `Emptied` counts every emptied cell but describes only the first one by row, column and
        // what it held.
        QCOMPARE(emptied.cells, 3);
        QCOMPARE(emptied.row, 3);
        QCOMPARE(emptied.column, QString("Margin"));
        QCOMPARE(emptied.held, QString("the spreadsheet error #DIV/0!"));

        // An error cell in the date or account column refuses the whole import with its row and
        // column. The four rows from this test's first import stay in place.
        QVERIFY(!SalesFigures::import(user(), source("sales_odd.xlsx", "Bad date"), &error));
        QCOMPARE(error, QString("Row 3, column Invoice Date: the cell holds the spreadsheet error #N/A"));
        QVERIFY(!SalesFigures::import(user(), source("sales_odd.xlsx", "Bad account"), &error));
        QCOMPARE(error, QString("Row 2, column Account No: the cell holds the spreadsheet error #REF!"));
        QCOMPARE(stored("SELECT count(*) FROM SALES"), QStringList{"4"});
    }

    void textInTheDateColumnRefusesNamingItsRow()
    {
        // The second data row holds a date written as display text, which is accepted. The third
        // has no account and the text "TOTAL", so it is sheet row 4 and the refusal names that
        // row.
        const QString path =
            writeSheet({"Account No", "Invoice Date", "Value"}, {{"1001", QDate(2026, 1, 5), 10.0},
                                                                 {"1001", DateText::toDisplay(QDate(2026, 2, 5)), 12.0},
                                                                 {QVariant(), "TOTAL", 22.0}});
        QString error;
        // A good import first, so the refused one can be seen to leave the previous six rows
        // untouched.
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xlsx"), &error), qPrintable(error));
        QVERIFY(!SalesFigures::import(user(), {path, "Figures", "Invoice Date", "Account No"}, &error));
        QCOMPARE(error, QString("Row 4, column Invoice Date: \"TOTAL\" is not a date"));
        QCOMPARE(stored("SELECT count(*) FROM SALES"), QStringList{"6"});
        QVERIFY(!user().tableExists("SALES_LOAD"));
    }

    // Dates typed as text into the date column are read in the system's
    // short and long formats and as ISO dates; a time of day is kept.
    void datesWrittenInTheDateColumn_data()
    {
        // `main` sets the time locale to British, so a short date reads as day/month/year and
        // "05/04/2026" is the fifth of April.
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("kept"); // empty: refused
        QTest::newRow("short format") << QVariant("05/04/2026") << "2026-04-05";
        QTest::newRow("short format without leading zeros") << QVariant("5/4/2026") << "2026-04-05";
        QTest::newRow("written out") << QVariant("5 April 2026") << "2026-04-05";
        QTest::newRow("with the day of the week") << QVariant("Sunday, 5 April 2026") << "2026-04-05";
        QTest::newRow("month shortened") << QVariant(" 5 Apr 2026 ") << "2026-04-05";
        QTest::newRow("ISO") << QVariant("2026-04-05") << "2026-04-05";
        QTest::newRow("short format and a time") << QVariant("05/04/2026 14:30") << "2026-04-05T14:30:00";
        QTest::newRow("written out and an afternoon time") << QVariant("5 April 2026 2:30 PM") << "2026-04-05T14:30:00";
        QTest::newRow("ISO date and time") << QVariant("2026-04-05T14:30:15") << "2026-04-05T14:30:15";
        QTest::newRow("a date cell with a time of day")
            << QVariant(QDateTime(QDate(2026, 4, 5), QTime(9, 30))) << "2026-04-05T09:30:00";
        // Two-digit years are refused rather than guessed into a century.
        QTest::newRow("a two-digit year") << QVariant("05/04/26") << "";
        QTest::newRow("a misspelt month") << QVariant("5 Aprul 2026") << "";
        QTest::newRow("no such hour") << QVariant("05/04/2026 25:00") << "";
        QTest::newRow("a time alone") << QVariant("14:30") << "";
    }
    void datesWrittenInTheDateColumn()
    {
        QFETCH(QVariant, cell);
        QFETCH(QString, kept);
        // The tested cell is the second data row, sheet row 3, which is why a refusal names "Row
        // 3". The error quotes the cell's text as given.
        const QString path = writeSheet({"Account No", "Invoice Date", "Value"},
                                        {{"1001", QDate(2026, 1, 5), 10.0}, {"1001", cell, 12.0}});
        QString error;
        const bool imported = SalesFigures::import(user(), {path, "Figures", "Invoice Date", "Account No"}, &error);
        if (kept.isEmpty()) {
            QVERIFY(!imported);
            QCOMPARE(error, QString("Row 3, column Invoice Date: \"%1\" is not a date").arg(cell.toString()));
            return;
        }
        QVERIFY2(imported, qPrintable(error));
        QCOMPARE(stored("SELECT \"Invoice Date\" FROM SALES ORDER BY rowid"), QStringList({"2026-01-05", kept}));
        QCOMPARE(stored("SELECT type FROM pragma_table_info('SALES') WHERE name = 'Invoice Date'"),
                 QStringList{"DATE"});
    }

    void sheetStyledToItsLastRowImportsQuickly()
    {
        // The styled but empty last row adds no row; the rows between are
        // never walked (the benchmark measures the time).
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("sales_styled.xlsx"), &error), qPrintable(error));
        QCOMPARE(stored("SELECT count(*) FROM SALES"), QStringList{"6"});
    }

    void accountsMatchAsTextIgnoringCaseThroughTheIndex()
    {
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xls"), &error), qPrintable(error));
        // The SQL takes the account as its one bound parameter, and rows come newest first. The
        // plan check requires the lookup to go through the SALES_ACCOUNT index rather than a scan
        // of the table.
        const QString sql = SalesFigures::figuresSql("Account No", "Invoice Date");
        QCOMPARE(stored("SELECT \"Invoice Date\" FROM (" + sql + ")", {"1001"}),
                 QStringList({"2026-03-15", "2026-03-01", "2026-01-02", "2024-04-30", "2024-02-01"}));
        QCOMPARE(stored("SELECT \"Invoice Date\" FROM (" + sql + ")", {"a-7"}), QStringList{"2025-12-31"});
        const QString plan = SalesFigures::queryPlan(user(), "Account No", "Invoice Date");
        QVERIFY2(plan.contains("USING INDEX SALES_ACCOUNT"), qPrintable(plan));
    }

    void numericColumnsLeaveTheAccountOut()
    {
        QString error;
        QVERIFY2(SalesFigures::import(user(), source("sales_figures.xlsx"), &error), qPrintable(error));
        QStringList numeric;
        QVERIFY2(SalesFigures::numericColumns(user(), "Account No", &numeric, &error), qPrintable(error));
        // Only the REAL and INTEGER columns are listed, in table order. The TEXT column "units_7"
        // and the other text columns are left out.
        QCOMPARE(numeric, QStringList({"Amount \"R\"", "Units"}));
    }

    // A table that cannot be read is an error, not a table without numbers.
    void numericColumnsReportAnUnreadableTable()
    {
        // A default-constructed `Database` is not open. The call must fail, report an error and
        // still clear the stale entry from the output list.
        Database closed;
        QStringList numeric{"stale"};
        QString error;
        QVERIFY(!SalesFigures::numericColumns(closed, "Account No", &numeric, &error));
        QVERIFY(numeric.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void monthlyTotals_data()
    {
        using Sales = QList<SalesFigures::Sale>;
        QTest::addColumn<Sales>("sales");
        QTest::addColumn<QString>("first");
        // Only the newest months are given; the earlier months in the window are expected to total
        // 0, which the sum check in `monthlyTotals` enforces.
        QTest::addColumn<QList<double>>("totals"); // the last months, newest last
        QTest::newRow("none") << Sales{} << QString() << QList<double>{};
        QTest::newRow("one sale") << Sales{{QDate(2026, 3, 15), 10}} << "2024-04-01" << QList<double>{0, 0, 10};
        // Two sales in the newest month add up to 1.5 + 2 = 3.5, the sale in the month before
        // gives 4, and every earlier month in the window is 0.
        QTest::newRow("same month summed")
            << Sales{{QDate(2026, 3, 1), 1.5}, {QDate(2026, 3, 31), 2}, {QDate(2026, 2, 28), 4}} << "2024-04-01"
            << QList<double>{0, 4, 3.5};
        // The window's first month is the 23rd before the newest sale's month, 24 months in all.
        // So the 100 sold on the last day of the month before it is dropped, while the 7 on the
        // window's first day is kept. Twenty-two empty months lie in between.
        QTest::newRow("older than two years left out")
            << Sales{{QDate(2026, 3, 15), 1}, {QDate(2024, 3, 31), 100}, {QDate(2024, 4, 1), 7}} << "2024-04-01"
            << (QList<double>{7} + QList<double>(22, 0) + QList<double>{1});
        // A sale on the year's last day and one early in the next land in two consecutive months,
        // and the window starts 23 months before the later one.
        QTest::newRow("across the year") << Sales{{QDate(2026, 1, 2), 5}, {QDate(2025, 12, 31), -2}} << "2024-02-01"
                                         << QList<double>{-2, 5};
    }
    void monthlyTotals()
    {
        QFETCH(QList<SalesFigures::Sale>, sales);
        QFETCH(QString, first);
        QFETCH(QList<double>, totals);
        const QList<SalesFigures::Month> months = SalesFigures::monthlyTotals(sales);
        // With no sales the result is empty, not a window of zeros.
        if (first.isEmpty()) {
            QVERIFY(months.isEmpty());
            return;
        }
        // The checks run in this order: size equals `chartMonths`, the first month is as expected,
        // months step by one, the sum equals the expected sum, and then the tail values match.
        // Because every month in the window is summed, a stray total before the compared tail is
        // also caught.
        QCOMPARE(months.size(), SalesFigures::chartMonths);
        QCOMPARE(months.first().month, QDate::fromString(first, Qt::ISODate));
        for (int i = 1; i < months.size(); ++i)
            QCOMPARE(months.at(i).month, months.at(i - 1).month.addMonths(1));
        double sum = 0;
        for (const SalesFigures::Month& m : months)
            sum += m.total;
        double expected = 0;
        for (double t : totals)
            expected += t;
        QCOMPARE(sum, expected);
        for (int i = 0; i < totals.size(); ++i)
            QCOMPARE(months.at(months.size() - totals.size() + i).total, totals.at(i));
    }
};

int main(int argc, char* argv[])
{
    // Dates written as text are read in the system's formats; these tests
    // write them as they are written in Britain.
    qunsetenv("LC_ALL");
    // LC_ALL overrides every LC_* category, so it is removed first; otherwise the British LC_TIME
    // would have no effect.
    qputenv("LC_TIME", "en_GB.UTF-8");
    // The environment is set before the application object is built.
    QApplication app(argc, argv);
    TestSalesFigures test;
    // Records the source directory so that `QFINDTESTDATA` can resolve test data relative to this
    // file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_salesfigures.moc"
