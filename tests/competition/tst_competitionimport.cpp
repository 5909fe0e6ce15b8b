// The spreadsheet import into the competitor products, on real workbooks
// written by the workbook writer (and fixtures made by the scripts in
// tests/data), with the table and the files checked afterwards.
#include "TestHome.h"
#include "competition/CompetitorProducts.h"
#include "office/SheetImport.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Hashes the file's whole content with SHA-256 so a test can prove that a refused operation left
// the workbook byte for byte as it was; an unopenable file gives an empty array.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Each test gets a fresh TestHome, writes or copies a workbook into it, runs the competitor import
// or one of its parts, and then checks the rows of TABLE11 and the workbook file.
class TestCompetitionImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // The database the competitor import stores into; cleanup closes it through
    // Databases::closeAll, so the next test opens it afresh in its own home.
    Database& shared() { return *Databases::shared(); }
    // The .xlsx path inside the test home; the first test expects a fresh home to hold this
    // workbook with only its headings.
    QString workbook() const { return m_home->file("Competition.xlsx"); }

    // Builds tab-separated text with one CRLF-ended line for the headings and one per row, then
    // has WorkbookWriter lay it out on the named sheet. For example, headings {"A","B"} and row
    // {"1","2"} give "A\tB\r\n1\t2\r\n". The writer's error is logged and false is returned.
    static bool writeSheet(const QString& path, const QStringList& headings, const QList<QStringList>& rows,
                           const QString& sheet = "COMPETITION")
    {
        QString text = headings.join('\t') + "\r\n";
        for (const QStringList& row : rows)
            text += row.join('\t') + "\r\n";
        SheetLayout layout;
        layout.sheetName = sheet;
        QString error;
        if (!WorkbookWriter::writeTable(path, text, layout, sheet, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }
    static QStringList standard() { return CompetitorProducts::headings(); }

    // Reads four text columns in insertion order and joins each row with '|', so a whole row
    // compares as one string; NULL reads as an empty string, as in "Kept|Rival||Kept From: Rival".
    QStringList stored()
    {
        QStringList lines;
        QSqlQuery q(shared().connection());
        q.exec("SELECT TEXT01, TEXT02, TEXT03, TEXT04 FROM TABLE11 ORDER BY rowid");
        while (q.next())
            lines << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString()}
                         .join('|');
        return lines;
    }
    // Reads first and stores only if the read succeeded, so a refused sheet never touches the
    // table. "(*rows = read, true)" copies the rows out when asked and still yields true, so the
    // store step runs either way.
    bool importWorkbook(const QString& path, QString* error, ImportRows* rows = nullptr)
    {
        const SheetImport products = CompetitorProducts::import(path);
        ImportRows read;
        return products.read(&read, error) && (!rows || (*rows = read, true)) &&
               products.store(shared(), read, nullptr, error);
    }

private slots:
    void init()
    {
        // A new home per test keeps the files and database of one test from leaking into the next.
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup()
    {
        // The databases are closed before the home is destroyed, so no connection is still open
        // when its files go away.
        Databases::closeAll();
        m_home.reset();
    }

    void deliveredWorkbookHoldsOnlyItsHeadings()
    {
        QString error;
        ImportRows rows;
        QVERIFY2(importWorkbook(workbook(), &error, &rows), qPrintable(error));
        QCOMPARE(rows.headings, standard());
        QCOMPARE(rows.sheetName, QString("COMPETITION"));
        QVERIFY(stored().isEmpty());
    }

    // The repeated line is counted once in duplicateRows, so two rows are stored. A second import
    // of the same sheet appends both rows again rather than skipping them, giving four rows whose
    // last two equal the first two.
    void sameSheetTwiceDuplicatesButLinesWithinOneSheetOnce()
    {
        QVERIFY(writeSheet(workbook(), standard(),
                           {{"Shine 2000", "Brillo Ltd", "Floor Care"},
                            {"Seife Extra", "Müller AG", "Hand Soap 500"},
                            {"Shine 2000", "Brillo Ltd", "Floor Care"}}));
        QString error;
        ImportRows rows;
        QVERIFY2(importWorkbook(workbook(), &error, &rows), qPrintable(error));
        QCOMPARE(rows.duplicateRows, 1);
        QCOMPARE(stored(), QStringList({"Shine 2000|Brillo Ltd|Floor Care|Shine 2000 From: Brillo Ltd",
                                        "Seife Extra|Müller AG|Hand Soap 500|Seife Extra From: Müller AG"}));
        QVERIFY2(importWorkbook(workbook(), &error), qPrintable(error));
        QCOMPARE(stored().size(), 4);
        QCOMPARE(stored().mid(2), stored().mid(0, 2));
    }

    void headingsInAnyCaseAndOrderWithExtraColumns()
    {
        // The headings are matched regardless of case, surrounding spaces and order, the extra
        // "Remarks" column is ignored, and the lower-case sheet name "competition" is still found.
        QVERIFY(writeSheet(workbook(), {"equivalent", "Remarks", " competitor's name ", "Competitor's Product"},
                           {{"Floor Care", "cheap", "Brillo Ltd", "Shine 2000"}}, "competition"));
        QString error;
        QVERIFY2(importWorkbook(workbook(), &error), qPrintable(error));
        QCOMPARE(stored(), QStringList({"Shine 2000|Brillo Ltd|Floor Care|Shine 2000 From: Brillo Ltd"}));
    }

    void missingHeadingRefusesAndNamesIt()
    {
        // "SUPPLIER" stands where "COMPETITOR'S NAME" belongs, so the import must refuse, name
        // that heading in its error and store nothing.
        QVERIFY(writeSheet(workbook(), {"COMPETITOR'S PRODUCT", "SUPPLIER", "EQUIVALENT"}, {{"A", "B", "C"}}));
        QString error;
        QVERIFY(!importWorkbook(workbook(), &error));
        QVERIFY2(error.contains("COMPETITOR'S NAME"), qPrintable(error));
        QVERIFY(stored().isEmpty());
    }

    void errorCellRefusesTheWholeImport()
    {
        // QFile::copy does not overwrite an existing file, so the fixture is copied under a side
        // name, the delivered workbook is removed, and the copy is renamed into place.
        QVERIFY(QFile::copy(TestHome::dataFile("competition_error.xlsx"), workbook() + ".new"));
        QFile::remove(workbook());
        QVERIFY(QFile::rename(workbook() + ".new", workbook()));
        QVERIFY(
            shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT04) VALUES ('Kept', 'Rival', 'Kept From: Rival')"));
        // The hash taken before the import shows later that a refused import does not write the
        // workbook.
        const QByteArray before = digest(workbook());
        QString error;
        QVERIFY(!importWorkbook(workbook(), &error));
        // One error cell refuses the whole import: the message names its row and heading, the row
        // inserted beforehand stays alone in the table, and the file keeps its hash.
        QCOMPARE(error, QString("Row 17, column EQUIVALENT: the cell holds the spreadsheet error #N/A"));
        QCOMPARE(stored(), QStringList({"Kept|Rival||Kept From: Rival"}));
        QCOMPARE(digest(workbook()), before);
    }

    void linesWithoutImportedCellsAreSkipped()
    {
        // The first line has a value only in the NOTE column, which is not imported, so it counts
        // as one empty row; the second has just a product and is still stored.
        QVERIFY(writeSheet(workbook(), standard() + QStringList{"NOTE"},
                           {{"", "", "", "only a note"}, {"Shine 2000", "", "", ""}}));
        QString error;
        ImportRows rows;
        QVERIFY2(importWorkbook(workbook(), &error, &rows), qPrintable(error));
        QCOMPARE(rows.emptyRows, 1);
        // A product without a competitor still gets its display text.
        QCOMPARE(stored(), QStringList({"Shine 2000|||Shine 2000 From: "}));
    }

    void xlsWorkbookIsReadWhenNoXlsxIsThere()
    {
        // With the .xlsx removed, workbookPath falls back to the .xls copied from the test data.
        QFile::remove(workbook());
        QVERIFY(QFile::copy(TestHome::dataFile("competition.xls"), m_home->file("Competition.xls")));
        QCOMPARE(CompetitorProducts::workbookPath(), m_home->file("Competition.xls"));
        QString error;
        ImportRows rows;
        QVERIFY2(importWorkbook(CompetitorProducts::workbookPath(), &error, &rows), qPrintable(error));
        QCOMPARE(stored(), QStringList({"Seife Extra|Müller AG|Hand Soap 500|Seife Extra From: Müller AG",
                                        "Shine 2000|Brillo Ltd|Floor Care|Shine 2000 From: Brillo Ltd"}));
        // An .xls workbook is never written.
        const QByteArray before = digest(CompetitorProducts::workbookPath());
        // emptySheet refuses an .xls, and the error names the format.
        QVERIFY(!SheetImport::emptySheet(CompetitorProducts::workbookPath(), rows, &error));
        QVERIFY2(error.contains("(.xls)"), qPrintable(error));
        QCOMPARE(digest(CompetitorProducts::workbookPath()), before);
    }

    // The blank .xlsx delivered at every start never hides the user's .xls.
    void theWorkbookWithRowsOrChangedLastIsRead_data()
    {
        // Each row sets whether the .xlsx has data rows and which file was modified last, and
        // names the workbook that workbookPath must choose. A blank .xlsx loses even to an older
        // .xls; when both have rows, the one changed last wins.
        QTest::addColumn<bool>("xlsxRows");
        QTest::addColumn<bool>("xlsNewer");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("blank xlsx, newer xls") << false << true << "Competition.xls";
        QTest::newRow("blank xlsx, older xls") << false << false << "Competition.xls";
        QTest::newRow("both with rows, xls newer") << true << true << "Competition.xls";
        QTest::newRow("both with rows, xlsx newer") << true << false << "Competition.xlsx";
    }

    void theWorkbookWithRowsOrChangedLastIsRead()
    {
        QFETCH(bool, xlsxRows);
        QFETCH(bool, xlsNewer);
        QFETCH(QString, chosen);
        const QString xls = m_home->file("Competition.xls");
        QVERIFY(QFile::copy(TestHome::dataFile("competition.xls"), xls));
        if (xlsxRows)
            QVERIFY(writeSheet(workbook(), standard(), {{"Shine 2000", "Brillo Ltd", "Floor Care"}}));
        const QDateTime now = QDateTime::currentDateTime();
        // The newer file gets a modification time 10 seconds ago and the other 100 seconds ago, so
        // the order is fixed however long the copies took.
        for (const auto& [path, age] :
             {std::pair{xls, xlsNewer ? 10 : 100}, std::pair{workbook(), xlsNewer ? 100 : 10}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
        }
        QCOMPARE(CompetitorProducts::workbookPath(), m_home->file(chosen));
    }

    void emptyingKeepsTheHeadingsAndRefusesWhatItMustNotWrite()
    {
        // The headings stand in an order and case of their own, with an extra column, so the test
        // can check that emptying keeps them exactly as the user wrote them.
        QVERIFY(writeSheet(workbook(), {"Equivalent", "COMPETITOR'S NAME", "COMPETITOR'S PRODUCT", "Remarks"},
                           {{"Floor Care", "Brillo Ltd", "Shine 2000", "x"}}));
        QString error;
        ImportRows rows;
        QVERIFY2(importWorkbook(workbook(), &error, &rows), qPrintable(error));

        // Open in another program: refused, unchanged.
        const QString lock = m_home->file(".~lock.Competition.xlsx#");
        QVERIFY(TestHome::writeFile(lock, "user"));
        QCOMPARE(SheetImport::lockFileOf(workbook()), lock);
        const QByteArray before = digest(workbook());
        QVERIFY(!SheetImport::emptySheet(workbook(), rows, &error));
        QVERIFY2(error.contains("open in another program"), qPrintable(error));
        QVERIFY(QFile::remove(lock));

        // Read-only: refused, unchanged, although its folder is writable.
        QVERIFY(QFile::setPermissions(workbook(), QFile::ReadOwner | QFile::ReadUser));
        QVERIFY(!SheetImport::emptySheet(workbook(), rows, &error));
        QVERIFY2(error.contains("read-only"), qPrintable(error));
        QCOMPARE(digest(workbook()), before);
        // Write permission is restored so the final emptying can succeed.
        QVERIFY(QFile::setPermissions(workbook(), QFile::ReadOwner | QFile::WriteOwner));

        QVERIFY2(SheetImport::emptySheet(workbook(), rows, &error), qPrintable(error));
        SheetTable table;
        // After emptying, the reader still finds the sheet with its original headings and no data
        // rows.
        QVERIFY2(WorkbookReader::readTable(workbook(), "COMPETITION", standard(), &table, &error), qPrintable(error));
        QCOMPARE(table.headings, QStringList({"Equivalent", "COMPETITOR'S NAME", "COMPETITOR'S PRODUCT", "Remarks"}));
        QVERIFY(table.rows.isEmpty());
    }

    // Emptying after an import clears the imported rows and keeps the rest of
    // the user's workbook: other sheets, formulas, the headings' formatting
    // and the column widths.
    void emptyingKeepsEverythingElseOfTheWorkbook()
    {
        // A Python script builds a workbook through openpyxl with a second "Notes" sheet holding a
        // formula that counts the competition column, bold red headings, a width of 41 for column
        // A, and a formula column on each data row.
        const QString make = QStringLiteral(R"py(
import openpyxl, sys
from openpyxl.styles import Font
book = openpyxl.Workbook()
notes = book.active
notes.title = "Notes"
notes["A1"] = "Trade fair prices"
notes["B1"] = "=COUNTA(COMPETITION!A:A)"
sheet = book.create_sheet("COMPETITION")
sheet.append(["COMPETITOR'S PRODUCT", "COMPETITOR'S NAME", "EQUIVALENT", "LENGTH"])
for cell in sheet[1]:
    cell.font = Font(bold=True, color="FF0000")
sheet.column_dimensions["A"].width = 41
sheet.append(["Shine 2000", "Brillo Ltd", "Floor Care", "=LEN(A2)"])
sheet.append(["Seife Extra", "Müller AG", "Hand Soap", "=LEN(A3)"])
book.save(sys.argv[1])
)py");
        // Prints the sheet names, the Notes cells, the headings with their font and column width,
        // and the values of every row below the headings.
        const QString check = QStringLiteral(R"py(
import openpyxl, sys
book = openpyxl.load_workbook(sys.argv[1])
print(",".join(book.sheetnames))
print(book["Notes"]["A1"].value, book["Notes"]["B1"].value)
sheet = book["COMPETITION"]
print([c.value for c in sheet[1]], sheet["A1"].font.b, sheet["A1"].font.color.rgb, sheet.column_dimensions["A"].width)
print([[c.value for c in row] for row in sheet.iter_rows(min_row=2)])
)py");
        // Runs the script with the workbook path as its argument and returns stdout and stderr
        // together, so any Python traceback shows up in the comparison; empty output means the
        // script ran cleanly.
        auto python = [](const QString& script, const QString& path) {
            QProcess p;
            p.start("/usr/bin/python3", {"-c", script, path});
            p.waitForFinished(60000);
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
        };
        QCOMPARE(python(make, workbook()), QString());
        QString error;
        ImportRows rows;
        QVERIFY2(importWorkbook(workbook(), &error, &rows), qPrintable(error));
        // headingRow tells emptySheet which row to keep; here the headings are in the first row.
        QCOMPARE(rows.headingRow, 1);
        QVERIFY2(SheetImport::emptySheet(workbook(), rows, &error), qPrintable(error));
        // The data rows remain but every cell in them is None, the formulas included, while the
        // other sheet, its formula, the headings' formatting and the column width survive.
        QCOMPARE(python(check, workbook()).split('\n'),
                 QStringList({"Notes,COMPETITION", "Trade fair prices =COUNTA(COMPETITION!A:A)",
                              "[\"COMPETITOR'S PRODUCT\", \"COMPETITOR'S NAME\", 'EQUIVALENT', 'LENGTH'] True "
                              "00FF0000 41.0",
                              "[[None, None, None, None], [None, None, None, None]]"}));
        // The next import finds nothing left to import.
        QVERIFY2(importWorkbook(workbook(), &error, &rows), qPrintable(error));
        QVERIFY(rows.rows.isEmpty());
    }

    void displayTextsRebuiltWhereTheyChangeOnly()
    {
        // Four rows: A and C already hold their display text, B has none, and the row without a
        // product holds a text that does not match its values.
        QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT04) VALUES ('A', 'X', 'A From: X'), "
                              "('B', NULL, NULL), (NULL, 'Y', 'stale'), ('C', 'Z', 'C From: Z')"));
        QString error;
        QVERIFY2(CompetitorProducts::rebuildDisplayTexts(shared(), &error), qPrintable(error));
        // changes() counts the rows altered by the last statement; 2 shows that only B and the
        // "stale" row were rewritten and the two correct rows were left alone.
        QCOMPARE(shared().scalar("SELECT changes()").toInt(), 2);
        QCOMPARE(stored(), QStringList({"A|X||A From: X", "B|||B From: ", "|Y|| From: Y", "C|Z||C From: Z"}));
    }

    void searchTakesTheTextLiterally_data()
    {
        // Each row gives a search text and the product names it must find. "%" and "_" must match
        // only themselves, an apostrophe must not break the query, case folds beyond ASCII, the
        // equivalent column is searched too, and a backslash matches nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent and underscore") << "50%_off" << QStringList{"Deal 50%_off"};
        QTest::newRow("apostrophe") << "O'Neil" << QStringList{"O'Neil Soap"};
        QTest::newRow("case of all Unicode") << "müller" << QStringList{"MÜLLER Wash"};
        QTest::newRow("equivalent") << "care" << QStringList{"Shine"};
        QTest::newRow("backslash") << "a\\b" << QStringList{};
    }
    void searchTakesTheTextLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // "Deal 50 percent off" would also match "50%_off" if the search treated % and _ as
        // wildcards, so it must stay out of the results; only "Shine" gets the equivalent "Floor
        // Care".
        for (const char* product : {"Deal 50%_off", "Deal 50 percent off", "O'Neil Soap", "MÜLLER Wash", "Shine"})
            QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT03) VALUES (?, 'R', ?)",
                                  {QString(product), QString(product) == "Shine" ? "Floor Care" : "x"}));
        QSqlQuery q(shared().connection());
        QVERIFY(shared().prepare(q, CompetitorProducts::searchSql(), CompetitorProducts::searchParameters(text)));
        QVERIFY(q.exec());
        QStringList names;
        while (q.next())
            names << q.value(1).toString();
        QCOMPARE(names, found);
    }

    void cellsConvertForTheirColumn_data()
    {
        // Each row gives a raw cell, the kind of column it goes into, the expected value and the
        // expected refusal text, which is empty when the conversion succeeds.
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("why");
        using K = ImportColumn::Kind;
        QTest::newRow("text from whole number") << QVariant(qint64(1234)) << int(K::Text) << QVariant("1234") << "";
        QTest::newRow("text from decimal") << QVariant(12.5) << int(K::Text) << QVariant("12.5") << "";
        QTest::newRow("blank text is empty") << QVariant("   ") << int(K::Text) << QVariant() << "";
        QTest::newRow("number from text") << QVariant(" 42 ") << int(K::Number) << QVariant(qint64(42)) << "";
        QTest::newRow("whole decimal is a number") << QVariant(7.0) << int(K::Number) << QVariant(qint64(7)) << "";
        QTest::newRow("fraction is no whole number")
            << QVariant(7.5) << int(K::Number) << QVariant() << "\"7.5\" is not a whole number";
        QTest::newRow("word is no number")
            << QVariant("many") << int(K::Decimal) << QVariant() << "\"many\" is not a number";
        QTest::newRow("decimal from text") << QVariant("12.50") << int(K::Decimal) << QVariant(12.5) << "";
        QTest::newRow("date cell") << QVariant(QDate(2026, 3, 1)) << int(K::Date) << QVariant(QDate(2026, 3, 1)) << "";
        QTest::newRow("error cell") << QVariant::fromValue(CellError{"#DIV/0!"}) << int(K::Text) << QVariant()
                                    << "the cell holds the spreadsheet error #DIV/0!";
    }
    void cellsConvertForTheirColumn()
    {
        QFETCH(QVariant, cell);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, why);
        QVariant converted;
        QString reason;
        // convert returns true exactly when no reason is expected; on refusal the value must stay
        // null and the reason must match word for word.
        QCOMPARE(SheetImport::convert(cell, ImportColumn::Kind(kind), &converted, &reason), why.isEmpty());
        QCOMPARE(reason, why);
        QCOMPARE(converted, value);
    }

    void wholeSheetKeepsEachCellAsItIsInATableMadeForIt()
    {
        // The way a sales workbook goes into a table of its own columns.
        Database& user = *Databases::user();
        // A SALES table with an unrelated column exists before the run, so the test shows that the
        // prepare hook replaces it.
        QVERIFY(user.exec("CREATE TABLE SALES (OLD)"));
        SheetImport sales;
        sales.workbookPath = TestHome::dataFile("sales.xls");
        sales.sheet = "sales";
        sales.table = "SALES";
        sales.wholeSheet = true;
        // The prepare hook recreates SALES with one column per sheet heading, quoted through
        // quotedName and given no declared type; an SQLite column without a type keeps each value
        // as it was handed in.
        sales.prepare = [](Database& db, const ImportRows& rows, const SheetImport::Stored&, QString* error) {
            QStringList names;
            for (const ImportColumn& c : rows.columns)
                names << SheetImport::quotedName(c.column);
            const bool ok = db.exec("DROP TABLE IF EXISTS SALES") &&
                            db.exec(QString("CREATE TABLE SALES (%1)").arg(names.join(", ")));
            if (!ok)
                *error = db.lastError();
            return ok;
        };
        SheetImport::Stored stored;
        QString error;
        QVERIFY2(sales.run(user, &stored, &error), qPrintable(error));
        // The sheet in sales.xls holds three data rows, and all three are inserted.
        QCOMPARE(stored.inserted, 3);
        QSqlQuery q(user.connection());
        QVERIFY(q.exec("SELECT ACCOUNT, DATE, PRODUCT, UNITS, typeof(UNITS), VALUE, typeof(VALUE) FROM SALES "
                       "ORDER BY rowid"));
        QStringList lines;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << q.value(c).toString();
            lines << cells.join('|');
        }
        // typeof shows each value kept as given: 88 stays an integer while 359.4 stays real in the
        // same column, and the account "0113 496" stays text.
        QCOMPARE(lines, QStringList({"AC100001|2026-01-15|Dispenser 200|12|integer|359.4|real",
                                     "AC100002|2026-02-03|Hand Soap Müller|40|integer|88|integer",
                                     "0113 496|2025-12-31|Floor Care|3|integer|1250.75|real"}));
    }

    void killedImportLeavesTheTableAsItWas()
    {
        QList<QStringList> rows;
        // 2000 rows keep the insert running long enough to be caught inside its transaction.
        for (int n = 0; n < 2000; ++n)
            rows << QStringList{QString("Product %1").arg(n), "Rival", "Ours"};
        QVERIFY(writeSheet(workbook(), standard(), rows));
        QVERIFY(
            shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT04) VALUES ('Kept', 'Rival', 'Kept From: Rival')"));
        // The databases are closed here so the helper process opens the database file itself.
        Databases::closeAll();

        // The helper stops inside the import's transaction, after the insert,
        // and says so; it is killed there.
        QProcess helper;
        // The helper binary is expected to sit in the same folder as this test binary.
        helper.setProgram(QCoreApplication::applicationDirPath() + "/competition_import_helper");
        helper.setArguments({m_home->path(), workbook()});
        helper.start();
        QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
        QByteArray said;
        // Output arrives in pieces, so it is collected until the helper reports all 2000 rows
        // inserted, waiting up to 20 seconds; only then is the helper killed.
        QTRY_VERIFY_WITH_TIMEOUT((said += helper.readAllStandardOutput()).contains("inserted 2000"), 20000);
        ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished());

        // After the kill, only the row inserted beforehand remains, so none of the killed import's
        // inserts are visible, and SQLite's integrity check reports "ok".
        QCOMPARE(stored(), QStringList({"Kept|Rival||Kept From: Rival"}));
        QCOMPARE(shared().scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }
};

// Runs the tests without a GUI application object, as the tests need no widgets.
QTEST_GUILESS_MAIN(TestCompetitionImport)
#include "tst_competitionimport.moc"
