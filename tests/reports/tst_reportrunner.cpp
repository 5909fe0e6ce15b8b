// Every report description written by the runner into a workbook and read
// back from the package's XML.
#include "ReportFixture.h"
#include "SheetXml.h"
#include "TestHome.h"
#include "office/Desktop.h"
#include "office/WorkbookWriter.h"
#include "reports/ReportCatalog.h"
#include "reports/ReportRunner.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/SqliteStatement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Maps a short key used by the data rows to a catalog description; "summary" and "summary3" both
// ask for the project summary of a company named Birch Foods, passing 2 and 3 as the first
// argument, and an unknown key gives a default-constructed description.
ReportDescription describe(const QString& report)
{
    if (report == QLatin1String("competitors"))
        return ReportCatalog::competitorActivities();
    if (report == QLatin1String("companies"))
        return ReportCatalog::companies();
    if (report == QLatin1String("contacts"))
        return ReportCatalog::contacts();
    if (report == QLatin1String("projects"))
        return ReportCatalog::activeProjects();
    if (report == QLatin1String("sales"))
        return ReportCatalog::sales(QStringLiteral("INVOICE DATE"));
    if (report == QLatin1String("summary"))
        return ReportCatalog::projectSummary(2, QStringLiteral("Birch Foods"));
    if (report == QLatin1String("summary3"))
        return ReportCatalog::projectSummary(3, QStringLiteral("Birch Foods"));
    return {};
}

// "none": nothing ticked; "all": every tick; "all-Street Address": every
// tick but the one named.
QList<bool> ticksFor(const ReportDescription& report, const QString& spec)
{
    // One flag per tick, in the order of report.ticks, so the list lines up with the ticks it is
    // applied to.
    QList<bool> ticked;
    // Worked example: for "all-Street Address" the tick captioned "Street Address" equals the spec
    // after "all-" and gets false while every other tick gets true; "none" lacks the "all" prefix
    // so every flag is false; a caption that matches no tick leaves all of them ticked.
    for (const ReportTick& t : report.ticks)
        ticked << (spec.startsWith(QLatin1String("all")) && spec != QLatin1String("all-") + t.caption);
    return ticked;
}

// Splits each "key=value" entry at the first '=' and keeps everything after it as the value, so
// "C2=" yields an empty value; a repeated key keeps only its last value because QHash::insert
// replaces.
QHash<QString, QString> pairs(const QStringList& list)
{
    QHash<QString, QString> out;
    for (const QString& p : list)
        out.insert(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
    return out;
}

} // namespace

// Each test gets a fresh home with the report fixture loaded into the shared and user databases,
// writes a workbook through ReportRunner, and reads it back through SheetXml or openpyxl.
class TestReportRunner : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Returns the shared database and logs the reason when it cannot be had; callers check the
    // pointer with QVERIFY before dereferencing it.
    Database* shared()
    {
        QString error;
        Database* db = Databases::shared(&error);
        if (!db)
            qWarning("%s", qPrintable(error));
        return db;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        // Makes this test's home current before any database is asked for.
        HomeFolder::setCurrent(m_home->path());
        QString error;
        // Checked before the next line dereferences the same pointer.
        QVERIFY(shared());
        QVERIFY2(fillReportFixture(*shared(), Databases::user(&error), &error), qPrintable(error));
    }
    void cleanup()
    {
        // Databases are closed while the home they were opened in still exists; the home is
        // dropped only afterwards.
        Databases::closeAll();
        m_home.reset();
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("ticks");
        // Row counted from 1 in which the headings sit, the first heading in column A and each
        // next one in the next column.
        QTest::addColumn<int>("headingRow");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<bool>("bold");
        // The autofilter range, or empty when the sheet has none; frozen is the number of rows
        // frozen at the top.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("frozen");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("formats"); // cell=number format
        QTest::addColumn<QStringList>("widths");  // column number=width
        QTest::addColumn<QStringList>("texts");   // cell=text, stored as text
        QTest::addColumn<QStringList>("numbers"); // cell=number
        QTest::addColumn<QStringList>("empty");   // cells with nothing in them

        // The writer's default date format, so date cells can be compared against it.
        const QString date = WorkbookWriter::defaultDateFormat();
        // Twenty underscores, the rule the project summary draws between projects.
        const QString line(20, QLatin1Char('_'));
        const QStringList companyHeadings = {"COMPANY",
                                             "POSTAL ADDRESS",
                                             "POSTAL CITY",
                                             "POSTAL CODE",
                                             "STREET ADDRESS",
                                             "STREET ADDRESS 2",
                                             "CITY",
                                             "REGION",
                                             "TELEPHONE",
                                             "TELEFAX",
                                             "WEBSITE",
                                             "DIVISION",
                                             "BRANCH",
                                             "CATEGORY",
                                             "TYPE OF CONTACT",
                                             "DATE LAST VISITED",
                                             "VISIT FREQUENCY",
                                             "SALES MANAGER",
                                             "SALES PERSON"};
        const QStringList contactHeadings = {"COMPANY",    "FIRST NAME",  "LAST NAME", "CELLPHONE", "E-MAIL",
                                             "OCCUPATION", "DESIGNATION", "TELEPHONE", "TELEFAX",   "ASSISTANT"};
        // B2 and D2 look like numbers but must be stored as text, while C2 and C3 must be numbers;
        // the filter spans A1:E3 and no row is frozen.
        QTest::newRow("competitor activities")
            << "competitors"
            << "" << 1 << QStringList{"PRODUCT GROUP", "COMPETITOR'S PRODUCT", "UNITS PER ANNUM", "COST PER UNIT",
                                      "COMPANY",       "SALES PERSON",         "DIVISION",        "DATE EDITED"}
            << true << "A1:E3" << 0 << QStringList{} << QStringList{"H2=mm/dd/yyyy"} << QStringList{}
            << QStringList{"B2=3.10", "D2=1.50", "B3=Alpha"} << QStringList{"C2=1200", "C3=7"} << QStringList{"E2"};
        // With nothing ticked every company column but A is hidden; A5 being empty shows there are
        // three company rows, two of them named Birch Foods.
        QTest::newRow("companies, nothing ticked")
            << "companies"
            << "none" << 1 << companyHeadings << true << "A1:S4" << 1
            << QStringList{"B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S"}
            << QStringList{"P2=mm/dd/yyyy"} << QStringList{}
            << QStringList{"A2=Acme Ltd", "I2=0113 496 0000", "A3=Birch Foods", "A4=Birch Foods"}
            << QStringList{"Q2=30"} << QStringList{"A5"};
        // With every tick, the street address columns E and F carry their text and nothing is
        // hidden.
        QTest::newRow("companies, everything ticked")
            << "companies"
            << "all" << 1 << companyHeadings << true << "A1:S4" << 1 << QStringList{} << QStringList{"P2=mm/dd/yyyy"}
            << QStringList{} << QStringList{"E2=1 High Street", "F2=Unit 4"} << QStringList{} << QStringList{};
        // One tick can hide more than one column: unticking "Street Address" hides both E and F.
        QTest::newRow("companies, street address unticked")
            << "companies"
            << "all-Street Address" << 1 << companyHeadings << true << "A1:S4" << 1 << QStringList{"E", "F"}
            << QStringList{} << QStringList{} << QStringList{} << QStringList{} << QStringList{};
        // An empty expected text, as in "C2=", means that cell must be absent from the sheet.
        QTest::newRow("companies, city unticked")
            << "companies"
            << "all-City" << 1 << companyHeadings << true << "A1:S4" << 1 << QStringList{"G"} << QStringList{}
            << QStringList{} << QStringList{"C2="} << QStringList{} << QStringList{};
        // Nothing ticked hides all ten contact columns, A included; the telephone and cellphone
        // numbers still have to be text.
        QTest::newRow("contacts, nothing ticked")
            << "contacts"
            << "none" << 1 << contactHeadings << true << "A1:J3" << 1
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"} << QStringList{} << QStringList{}
            << QStringList{"H2=0123 4567", "D2=07700 900123", "F2=Company Director", "A3=Birch Foods"} << QStringList{}
            << QStringList{};
        QTest::newRow("contacts, company unticked")
            << "contacts"
            << "all-Company" << 1 << contactHeadings << true << "A1:J3" << 1 << QStringList{"A"} << QStringList{}
            << QStringList{} << QStringList{} << QStringList{} << QStringList{};
        // Both date columns use the default format, column 9 is given width 50, and A6 being empty
        // ends the four project rows.
        QTest::newRow("active projects")
            << "projects"
            << "" << 1 << QStringList{"INDUSTRY GROUP", "DATE ENTERED",   "COMPANY",     "DIVISION",   "SALES PERSON",
                                      "PROJECT NAME",   "PROJECT STATUS", "ACTION DATE", "ACTION STEP"}
            << true << "A1:I5" << 1 << QStringList{} << QStringList{"B2=" + date, "H2=" + date} << QStringList{"9=50"}
            << QStringList{"F2=Cold Store",    "F3=Warehouse",   "I3=agreed discount on account",
                           "I4=country visit", "F5=Other Birch", "D5=West"}
            << QStringList{} << QStringList{"A6"};
        // Sales headings are not bold; "3.10" in B3 and "00123" in D3 must stay text while the
        // amounts in C are numbers.
        QTest::newRow("sales") << "sales"
                               << "" << 1 << QStringList{"INVOICE DATE", "PRODUCT", "AMOUNT", "ACCOUNT"} << false
                               << "A1:D3" << 1 << QStringList{} << QStringList{"A2=" + date} << QStringList{}
                               << QStringList{"B2=Soap", "B3=3.10", "D3=00123"} << QStringList{"C2=99", "C3=12.5"}
                               << QStringList{};
        // The summary puts a title in A1 and headings in row 4 with no filter or frozen rows,
        // gives column 5 width 20, and draws a line of underscores in B before and after each
        // project.
        QTest::newRow("project summary") << "summary"
                                         << "" << 4
                                         << QStringList{"DATE ENTERED", "DIVISION", "PROJECT NAME", "ACTION DATE",
                                                        "ACTION TAKEN"}
                                         << true << "" << 0 << QStringList{} << QStringList{"A6=" + date, "D6=" + date}
                                         << QStringList{"5=20"} << QStringList{"A1=Poject Report for Birch Foods",
                                                                               "B5=" + line,
                                                                               "C6=Cold Store",
                                                                               "E6=first count",
                                                                               "B7=" + line,
                                                                               "C8=Warehouse",
                                                                               "E8=agreed discount on account",
                                                                               "E9=country visit",
                                                                               "B10=" + line}
                                         << QStringList{} << QStringList{"A2", "A3", "C7", "A11", "B11", "C11"};
        // The first argument 3 selects another company of the same name, whose summary shows only
        // its own project.
        QTest::newRow("project summary, the other company of that name")
            << "summary3"
            << "" << 4 << QStringList{"DATE ENTERED", "DIVISION", "PROJECT NAME", "ACTION DATE", "ACTION TAKEN"} << true
            << "" << 0 << QStringList{} << QStringList{} << QStringList{}
            << QStringList{"C6=Other Birch", "E6=other step", "B7=" + line} << QStringList{} << QStringList{"C8", "E8"};
    }

    void descriptions()
    {
        QFETCH(QString, report);
        QFETCH(QString, ticks);
        QFETCH(int, headingRow);
        QFETCH(QStringList, headings);
        QFETCH(bool, bold);
        QFETCH(QString, filter);
        QFETCH(int, frozen);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, formats);
        QFETCH(QStringList, widths);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, empty);

        // An empty ticks spec leaves the ticks as the catalog set them.
        ReportDescription description = describe(report);
        if (!ticks.isEmpty())
            description.applyTicks(ticksFor(description, ticks));
        // The description decides which database its query runs on.
        Database* db = ReportRunner::databaseFor(description, nullptr);
        QVERIFY(db);
        const QString path = m_home->file("Temp/report.xlsx");
        QString error;
        QVERIFY2(ReportRunner::write(description, *db, path, &error), qPrintable(error));

        SheetXml sheet;
        QVERIFY2(sheet.load(path, &error), qPrintable(error));
        // Each heading must sit in headingRow from column A onward with the expected boldness, and
        // the cell just after the last heading must not exist.
        for (int c = 0; c < headings.size(); ++c) {
            const QString cell = SheetXml::letter(c + 1) + QString::number(headingRow);
            QCOMPARE(sheet.text(cell), headings.at(c));
            QCOMPARE(sheet.isBold(cell), bold);
        }
        QVERIFY(!sheet.cells.contains(SheetXml::letter(headings.size() + 1) + QString::number(headingRow)));
        QCOMPARE(sheet.filterRef, filter);
        QCOMPARE(sheet.frozenRows, frozen);
        QCOMPARE(sheet.hiddenColumns(), hidden);
        for (auto [cell, format] : pairs(formats).asKeyValueRange())
            QCOMPARE(sheet.numberFormat(cell), format);
        for (auto [column, width] : pairs(widths).asKeyValueRange())
            // The file adds the cell padding to the width in characters.
            QVERIFY(qAbs(sheet.width(column.toInt()) - width.toDouble() - 0.71) < 0.01);
        for (auto [cell, text] : pairs(texts).asKeyValueRange()) {
            // An empty expected text means the cell must be missing, not merely blank.
            if (text.isEmpty()) {
                QVERIFY2(!sheet.cells.contains(cell), qPrintable(cell));
                continue;
            }
            // Checked as a text cell first, so "3.10" stored as a number fails even though its
            // text would compare equal.
            QVERIFY2(sheet.isText(cell), qPrintable(cell + " is not text"));
            QCOMPARE(sheet.text(cell), text);
        }
        for (auto [cell, number] : pairs(numbers).asKeyValueRange()) {
            QVERIFY2(sheet.isNumber(cell), qPrintable(cell + " is not a number"));
            // Compared as doubles, so "12.5" matches however the file spells the number.
            QCOMPARE(sheet.text(cell).toDouble(), number.toDouble());
        }
        // A cell listed as empty may be missing or present with empty text.
        for (const QString& cell : empty)
            QVERIFY2(!sheet.cells.contains(cell) || sheet.text(cell).isEmpty(), qPrintable(cell));
        // Every fitted column is as wide as its heading needs in the report's
        // own font, and no wider than its longest text needs.
        const double scale = description.fontSize / 11.0;
        // True when a width equals a width the description sets for a column plus the 0.71
        // padding; such columns are not fitted and skip the upper bound below.
        auto given = [&description](double width) {
            for (const ReportColumn& column : description.columns)
                if (column.width > 0 && qAbs(width - column.width - 0.71) < 0.01)
                    return true;
            return false;
        };
        for (int c = 0; c < headings.size(); ++c) {
            // Lower bound for every column: one unit per heading letter scaled by font size, e.g.
            // a 12-letter heading at 9 points needs 12 × 9/11 ≈ 9.8.
            QVERIFY2(sheet.width(c + 1) >= headings.at(c).size() * scale, qPrintable(headings.at(c)));
            // Only fitted columns more than 3 wider than their heading get the upper bound, which
            // is measured against the longest value below the heading row.
            if (!given(sheet.width(c + 1)) && sheet.width(c + 1) > headings.at(c).size() * scale + 3) {
                int longest = headings.at(c).size();
                for (auto [cell, value] : sheet.cells.asKeyValueRange())
                    if (cell.startsWith(SheetXml::letter(c + 1)) && cell.at(SheetXml::letter(c + 1).size()).isDigit() &&
                        cell.mid(SheetXml::letter(c + 1).size()).toInt() > headingRow)
                        longest = qMax(longest, int(value.value.size()));
                // Any width up to 20 passes; beyond that it may exceed the longest value's scaled
                // length by at most 3.
                QVERIFY2(sheet.width(c + 1) <= qMax(20.0, longest * scale + 3), qPrintable(headings.at(c)));
            }
        }
    }

    // Wrapped action texts get the height of their lines, and the title runs
    // over the cells beside it instead of widening its column.
    void wrappedTextsGetTheirHeightAndTitlesWidenNothing()
    {
        const ReportDescription description = describe("summary");
        Database* db = ReportRunner::databaseFor(description, nullptr);
        QVERIFY(db);
        // Lengthens the "country visit" action so it has to wrap over several lines in its column.
        QVERIFY(db->exec("UPDATE TABLE07 SET MEMO01 = ? WHERE MEMO01 = 'country visit'",
                         {QString("country visit with the buyer and the warehouse manager, then a tour of the new "
                                  "cold store and lunch")}));
        const QString path = m_home->file("Temp/summary.xlsx");
        QString error;
        QVERIFY2(ReportRunner::write(description, *db, path, &error), qPrintable(error));
        SheetXml sheet;
        QVERIFY2(sheet.load(path, &error), qPrintable(error));
        QCOMPARE(sheet.text("A1"), QString("Poject Report for Birch Foods"));
        // The long title in A1 must not widen column A, which stays under 15.
        QVERIFY2(sheet.width(1) < 15, qPrintable(QString::number(sheet.width(1))));
        // 9-point text in a column 20 wide: about 23 characters a line.
        QVERIFY(sheet.text("E9").startsWith("country visit with"));
        // Worked numbers: a 9-point line at 1.2 spacing is 10.8 high, so five lines need at least
        // 54.
        QVERIFY2(sheet.rowHeights.value(9) >= 5 * 9 * 1.2, qPrintable(QString::number(sheet.rowHeights.value(9))));
        QVERIFY(sheet.rowHeights.value(8) >= 2 * 9 * 1.2); // "agreed discount on account"
        QVERIFY(!sheet.rowHeights.contains(6));            // "first count" fits its line
    }

    void emptyResultGivesTheHeadingOnly()
    {
        // Removing every company row leaves the query nothing to return.
        QVERIFY(shared()->exec("DELETE FROM TABLE01"));
        ReportDescription description = ReportCatalog::companies();
        description.applyTicks(ticksFor(description, "all-Region"));
        const QString path = m_home->file("Temp/empty.xlsx");
        QString error;
        // Starts at -1 so reading 0 proves the runner set the count.
        qint64 rows = -1;
        QVERIFY2(ReportRunner::write(description, *shared(), path, &error, &rows), qPrintable(error));
        QCOMPARE(rows, 0);
        SheetXml sheet;
        QVERIFY2(sheet.load(path, &error), qPrintable(error));
        QCOMPARE(sheet.text("A1"), QString("COMPANY"));
        QVERIFY(sheet.isBold("S1"));
        // The filter and the frozen row still cover the heading row alone; "all-Region" hides only
        // REGION, column H.
        QCOMPARE(sheet.filterRef, QString("A1:S1"));
        QCOMPARE(sheet.frozenRows, 1);
        QCOMPARE(sheet.hiddenColumns(), QStringList{"H"});
        QVERIFY(!sheet.cells.contains("A2"));
    }

    void queryErrorNamesTheEngine()
    {
        ReportDescription description = ReportCatalog::companies();
        // Points the query at a column the table lacks, so the database engine rejects it.
        description.sql.replace("TEXT13", "TEXT99");
        QString error;
        QVERIFY(!ReportRunner::write(description, *shared(), m_home->file("Temp/bad.xlsx"), &error));
        QVERIFY2(error.startsWith("The report could not be made: "), qPrintable(error));
        // The engine's own message, naming the missing column, follows the fixed prefix.
        QVERIFY2(error.contains("TEXT99"), qPrintable(error));
        // A failed query leaves no workbook behind.
        QVERIFY(!QFile::exists(m_home->file("Temp/bad.xlsx")));
    }

    void salesDateColumnIsQuotedAsAName()
    {
        QString error;
        Database* user = Databases::user(&error);
        QVERIFY(user);
        // The fixture's sales date column, as read from the user database.
        QCOMPARE(ReportCatalog::salesDateColumn(*user), QString("INVOICE DATE"));
        // A name holding a quote stays one name.
        const QString path = m_home->file("Temp/sales.xlsx");
        // The write's result is not checked; only that the SALES table still exists afterwards
        // matters.
        ReportRunner::write(ReportCatalog::sales("DATE\" DESC; DROP TABLE SALES; --"), *user, path, &error);
        QVERIFY(user->tableExists("SALES"));
        // A date column the sales figures do not have is no sales import.
        QVERIFY(user->exec("UPDATE TABLE02 SET TEXT08 = 'WHEN'"));
        QCOMPARE(ReportCatalog::salesDateColumn(*user), QString());
        // A name differing only in case still matches and comes back as stored.
        QVERIFY(user->exec("UPDATE TABLE02 SET TEXT08 = 'invoice date'"));
        QCOMPARE(ReportCatalog::salesDateColumn(*user), QString("invoice date"));
        // Without the SALES table there is no date column to report.
        QVERIFY(user->exec("DROP TABLE SALES"));
        QCOMPARE(ReportCatalog::salesDateColumn(*user), QString());
    }

    void failedSaveSaysSo()
    {
        QString error;
        // The folders of the target path are absent, so the failure comes at the save and carries
        // the save prefix.
        QVERIFY(
            !ReportRunner::write(ReportCatalog::companies(), *shared(), m_home->file("missing/folder/x.xlsx"), &error));
        QVERIFY2(error.startsWith("The report could not be saved: "), qPrintable(error));
    }

    void runNamesEachReportAfreshAndLeavesTheClipboard()
    {
        // Text on the clipboard before the runs must still be there after them.
        QGuiApplication::clipboard()->setText("what the user copied");
        // While the guard lives, desktop requests are recorded instead of opening anything.
        RecordingDesktop desktop;
        ScopedDesktopHandOff guard(&desktop);
        QString first, second, error;
        int steps = 0;
        // Only the first run gets a progress callback, so all three steps come from one report.
        QVERIFY2(ReportRunner::run(ReportCatalog::contacts(), &first, &error, [&] { ++steps; }), qPrintable(error));
        QVERIFY2(ReportRunner::run(ReportCatalog::contacts(), &second, &error), qPrintable(error));
        QCOMPARE(steps, 3);
        QVERIFY(first != second);
        // "Tavrel Report " followed by six digits, the first not zero.
        const QRegularExpression name("^Tavrel Report [1-9][0-9]{5}\\.xlsx$");
        for (const QString& path : {first, second}) {
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(HomeFolder::tempFolder()).absoluteFilePath());
            QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        }
        // Each workbook is handed to the desktop once, in run order.
        QCOMPARE(desktop.opened, (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("what the user copied"));

        // Makes the recorded desktop fail; the run then reports that message, yet the workbook it
        // wrote stays on disk.
        desktop.failure = "No application opens workbooks.";
        QString third;
        QVERIFY(!ReportRunner::run(ReportCatalog::contacts(), &third, &error));
        QVERIFY2(error.contains("No application opens workbooks."), qPrintable(error));
        QVERIFY(QFile::exists(third));
    }

    // The engine reads every report in its own order, without sorting.
    void queriesNeedNoSorting_data()
    {
        QTest::addColumn<QString>("report");
        for (const char* r : {"competitors", "companies", "contacts", "projects", "summary"})
            QTest::newRow(r) << r;
    }
    void queriesNeedNoSorting()
    {
        QFETCH(QString, report);
        const ReportDescription description = describe(report);
        // SQLite's EXPLAIN QUERY PLAN yields one row per step with its description in column 3; a
        // "TEMP B-TREE" step means the engine sorts or groups through a temporary structure.
        SqliteStatement plan(shared()->handle(), "EXPLAIN QUERY PLAN " + description.sql);
        QVERIFY2(plan.isValid(), qPrintable(plan.error()));
        // Parameters are bound as for a real run so the plan is the one that run would use.
        QVERIFY(plan.bindAll(description.params));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QVERIFY(!steps.isEmpty());
        QVERIFY2(!steps.join('\n').contains("TEMP B-TREE"), qPrintable(steps.join('\n')));
    }

    void openpyxlReadsEveryReport()
    {
        QStringList paths;
        for (const char* r : {"competitors", "companies", "contacts", "projects", "sales", "summary"}) {
            const ReportDescription description = describe(r);
            Database* db = ReportRunner::databaseFor(description, nullptr);
            QVERIFY(db);
            const QString path = m_home->file(QStringLiteral("Temp/%1.xlsx").arg(r));
            QString error;
            QVERIFY2(ReportRunner::write(description, *db, path, &error), qPrintable(error));
            paths << path;
        }
        QProcess python;
        // Runs python3 with openpyxl over every file; for each it prints the last row, the last
        // column, whether A2 is a date and the Python type of B2's value.
        python.start(
            "/usr/bin/python3",
            QStringList{"-c",
                        "import sys, openpyxl\n"
                        "for p in sys.argv[1:]:\n"
                        "    ws = openpyxl.load_workbook(p).active\n"
                        "    print(ws.max_row, ws.max_column, ws['A2'].is_date, type(ws['B2'].value).__name__)\n"} +
                paths);
        // Waits up to 60 seconds; on a non-zero exit python's stderr becomes the failure message.
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n');
        // One line per report in the order written, e.g. "3 4 True str" for sales: three rows,
        // four columns, a date in A2 and text in B2; the summary's B2 is empty, hence NoneType.
        QCOMPARE(lines, (QStringList{"3 8 False str", "4 19 False str", "3 10 False str", "5 9 False datetime",
                                     "3 4 True str", "10 5 False NoneType"}));
    }
};

QTEST_MAIN(TestReportRunner)
#include "tst_reportrunner.moc"
