// Workbooks written from clipboard tables and read back, .xlsx and .xls.
#include "Checked.h"
#include "TestHome.h"
#include "office/ClipboardTable.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "office/ZipArchive.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QProcess>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {
// The Leave me out row is data row 2 counting from 0, which layout.deletedRows drops in
// reportLayoutIsWrittenAndReadBack; the telephone cells check that leading zeros and blanks stay
// text.
const QString kReport = "COMPANY\tREGION\tTELEPHONE\tVISITED\tVALUE\tNOTES\r\n"
                        "Acme Ltd\tAtlantic\t0113 496 0000\t2026-11-03\t1250.5\tfirst\r\n"
                        "Birch Foods\tAtlantic\t0123\t2026-10-01\t99\tsecond\r\n"
                        "Leave me out\tAtlantic\t\t\t5\tdeleted\r\n"
                        "Cobalt Mining\tPacific\t\t\t10\tthird, Müller\r\n";
}

// Each test writes a workbook through WorkbookWriter or ClipboardTable and reads it back with
// WorkbookReader, the zip parts, or openpyxl in a Python process.
class TestWorkbooks : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // What openpyxl prints for a script run on a workbook (sys.argv[1]). The
    // test is skipped only when openpyxl cannot be imported; any other failure
    // fails it. The caller returns at once on false.
    bool readWithOpenpyxl(const QString& path, const QString& script, QString* printed)
    {
        // The import is probed on its own first, so a missing openpyxl skips the test while an
        // error in the script itself fails it.
        QProcess probe;
        probe.start("/usr/bin/python3", {"-c", "import openpyxl"});
        // Each Python run may take up to 60 seconds; a run that does not finish in time counts as
        // failed.
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            QTest::qSkip("python3-openpyxl is not installed", __FILE__, __LINE__);
            return false;
        }
        QProcess python;
        // The script runs after the imports it needs, and the workbook path follows it on the
        // command line as sys.argv[1].
        python.start("/usr/bin/python3", {"-c", "import sys, openpyxl\n" + script, path});
        const bool finished = python.waitForFinished(60000);
        // Standard error is read before the exit checks so that a failure message can include what
        // Python printed.
        const QString errors = QString::fromUtf8(python.readAllStandardError());
        if (!finished || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
            QTest::qFail(qPrintable("openpyxl could not read the workbook: " + errors), __FILE__, __LINE__);
            return false;
        }
        *printed = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        return true;
    }

    // The XML of the first sheet, decoded as UTF-8, for tests that look for attributes the reader
    // does not return.
    QString sheetXml(const QString& path)
    {
        QByteArray data;
        QString error;
        checked(ZipArchive::readEntry(path, "xl/worksheets/sheet1.xml", &data, &error));
        return QString::fromUtf8(data);
    }

private slots:
    // Unlike the reader tests, this home is made with its default content, which the tests of
    // delivered workbooks read from.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup() { m_home.reset(); }

    void typedCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("whole number") << "42" << QVariant(qint64(42));
        QTest::newRow("negative fraction") << "-12.5" << QVariant(-12.5);
        QTest::newRow("zero") << "0" << QVariant(qint64(0));
        QTest::newRow("fraction below one") << "0.25" << QVariant(0.25);
        // A leading zero keeps the text as text, so a telephone number does not lose it.
        QTest::newRow("telephone with leading zero") << "0123" << QVariant(QString("0123"));
        QTest::newRow("telephone with blanks") << "0113 496 0000" << QVariant(QString("0113 496 0000"));
        // A long run of digits such as an account number stays text rather than becoming a number.
        QTest::newRow("long account number") << "1234567890123456" << QVariant(QString("1234567890123456"));
        QTest::newRow("iso date") << "2026-11-03" << QVariant(QDate(2026, 11, 3));
        QTest::newRow("text") << "Acme" << QVariant(QString("Acme"));
        // An empty cell gives a null QVariant, not an empty string.
        QTest::newRow("empty") << "" << QVariant();
        // Text with two dots does not parse as a number and stays text.
        QTest::newRow("version-like text") << "7.2.0" << QVariant(QString("7.2.0"));
    }

    void typedCells()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QCOMPARE(ClipboardTable::typedCell(text), value);
    }

    void clipboardTableFromRecordSetRoundTrips()
    {
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        // The memo holds a newline and a tab, the two characters that separate rows and cells in
        // clipboard text.
        QVERIFY(db.exec("INSERT INTO TABLE13 (TEXT01, TEXT02, TEXT03, MEMO01) VALUES "
                        "('Soap', '1.50', 'EUR', 'line one\nline two\twith tab')"));
        RecordSet rs(&db);
        rs.setRecordSource(
            "SELECT TEXT01 AS PRODUCT, TEXT02 AS PRICE, TEXT03 AS CURRENCY, MEMO01 AS NOTES FROM TABLE13");
        QVERIFY(rs.refresh());
        const ClipboardTable table = ClipboardTable::fromRecordSet(rs);
        // toText() turns the memo's newline and tab into blanks so the record stays one row of
        // four cells.
        QCOMPARE(table.toText(),
                 QString("PRODUCT\tPRICE\tCURRENCY\tNOTES\r\nSoap\t1.50\tEUR\tline one line two with tab\r\n"));
        // Parsing the text back gives the same headings and rows, so the conversion loses nothing
        // beyond those separators.
        const ClipboardTable back = ClipboardTable::parse(table.toText());
        QCOMPARE(back.headings, table.headings);
        QCOMPARE(back.rows, table.rows);
    }

    void reportLayoutIsWrittenAndReadBack()
    {
        SheetLayout layout;
        layout.sheetName = "Report";
        layout.titleRows = {"Companies by region"};
        layout.autoFilter = true;
        layout.freezeRows = 2;
        layout.hiddenHeadings = {"NOTES"};
        layout.numberFormats = {{"VALUE", "#,##0.00"}, {"VISITED", "dd/mm/yyyy"}};
        layout.columnWidths = {{"COMPANY", 30}};
        layout.wrapColumns = {"NOTES"};
        // Data rows count from 0, so 2 drops the third data row, Leave me out.
        layout.deletedRows = {2};
        layout.subtotalGroupHeading = "REGION";
        layout.subtotalSumHeadings = {"VALUE"};
        const QString path = WorkbookWriter::newReportPath();
        // The new report's name is Tavrel Report followed by six digits, the first of them not 0,
        // in the temp folder.
        QVERIFY(QFileInfo(path).fileName().contains(QRegularExpression("^Tavrel Report [1-9]\\d{5}\\.xlsx$")));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(HomeFolder::tempFolder()).absoluteFilePath());
        QString error;
        QVERIFY2(WorkbookWriter::writeTable(path, kReport, layout, "Companies by region", &error), qPrintable(error));

        SheetTable table;
        // The title row is asked for as the heading, so the table's own heading row becomes the
        // first data row.
        QVERIFY2(WorkbookReader::readTable(path, "Report", {"Companies by region"}, &table, &error), qPrintable(error));
        // The title row is the first row; the table's heading row follows.
        QCOMPARE(table.rows.first().first(), QVariant(QString("COMPANY")));
        const QVariantList acme = table.rows.at(1);
        QCOMPARE(acme.at(0), QVariant(QString("Acme Ltd")));
        QCOMPARE(acme.at(2), QVariant(QString("0113 496 0000")));
        QCOMPARE(acme.at(3), QVariant(QDate(2026, 11, 3)));
        QCOMPARE(acme.at(4), QVariant(1250.5));
        QCOMPARE(table.rows.at(2).at(2), QVariant(QString("0123")));
        QStringList firstColumn, regions;
        for (const QVariantList& row : table.rows) {
            firstColumn << row.value(0).toString();
            regions << row.value(1).toString();
        }
        QVERIFY(!firstColumn.contains("Leave me out"));
        // After the heading, Acme and Birch come the rows Atlantic Total, Cobalt Mining in
        // Pacific, Pacific Total and Grand Total.
        QCOMPARE(regions.mid(3), QStringList({"Atlantic Total", "Pacific", "Pacific Total", "Grand Total"}));
        // Atlantic totals 1250.5 + 99 = 1349.5; the deleted row's 5 is not counted.
        QCOMPARE(table.rows.at(3).at(4).toDouble(), 1349.5);
        // The grand total adds Pacific's 10: 1349.5 + 10 = 1359.5.
        QCOMPARE(table.rows.at(6).at(4).toDouble(), 1359.5);

        const QString sheet = sheetXml(path);
        // The filter runs from the heading on row 2 to the grand total on row 8, across the six
        // columns A to F.
        QVERIFY(sheet.contains("<autoFilter ref=\"A2:F8\"/>"));
        QVERIFY(sheet.contains("ySplit=\"2\""));
        // Column 6 is F, the hidden NOTES column.
        QVERIFY(sheet.contains(QRegularExpression("<col min=\"6\" max=\"6\"[^>]*hidden=\"1\"")));
        // E3:E4 are the two Atlantic values that the first subtotal sums.
        QVERIFY(sheet.contains("SUBTOTAL(9,E3:E4)"));

        // And as another program reads it.
        QString read;
        if (!readWithOpenpyxl(path, R"(
ws = openpyxl.load_workbook(sys.argv[1])['Report']
print(ws['A2'].font.b, ws['A3'].font.b, ws.auto_filter.ref, ws.freeze_panes,
      ws.column_dimensions['F'].hidden, ws['E3'].number_format, ws['D3'].is_date,
      int(ws.column_dimensions['A'].width), type(ws['C3'].value).__name__, ws['F3'].alignment.wrap_text)
)",
                              &read))
            return;
        // openpyxl must see a bold heading row and a plain data row, the filter, panes frozen
        // above A3, F hidden, the value format, a date, width 30, the telephone as a string and
        // wrapped notes.
        QCOMPARE(read, QString("True False A2:F8 A3 True #,##0.00 True 30 str True"));
    }

    // Without a prescribed format a date shows as the screens show it: the
    // system's short date (German here, set in main) with a four-digit year.
    void datesFollowTheSystemShortFormat()
    {
        // main() sets a German LC_TIME, so the system's short date is dd.MM.yyyy.
        QCOMPARE(DateText::shortFormat(), QString("dd.MM.yyyy"));
        // Qt's MM for the month becomes Excel's mm.
        QCOMPARE(WorkbookWriter::defaultDateFormat(), QString("dd.mm.yyyy"));
        const QString path = HomeFolder::filePath("Temp/dates.xlsx");
        QString error;
        SheetLayout layout;
        // DUE has a prescribed format; VISITED has none and takes the system's.
        layout.numberFormats = {{"DUE", "yyyy-mm-dd"}};
        QVERIFY2(
            WorkbookWriter::writeTable(path, "VISITED\tDUE\r\n2026-11-03\t2026-12-01\r\n", layout, "dates", &error),
            qPrintable(error));
        QByteArray styles;
        QVERIFY(ZipArchive::readEntry(path, "xl/styles.xml", &styles, &error));
        // Both format codes must reach the style sheet, one for each column.
        QVERIFY2(styles.contains(R"(formatCode="dd.mm.yyyy")"), styles.constData());
        QVERIFY2(styles.contains(R"(formatCode="yyyy-mm-dd")"), styles.constData());
        QString read;
        if (!readWithOpenpyxl(path, R"(
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws['A2'].number_format, ws['A2'].value.date(), ws['B2'].number_format)
)",
                              &read))
            return;
        QCOMPARE(read, QString("dd.mm.yyyy 2026-11-03 yyyy-mm-dd"));
    }

    void excelDateFormats_data()
    {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("excel");
        QTest::newRow("British") << "dd/MM/yyyy"
                                 << "dd/mm/yyyy";
        QTest::newRow("American") << "M/d/yyyy"
                                  << "m/d/yyyy";
        QTest::newRow("German") << "dd.MM.yyyy"
                                << "dd.mm.yyyy";
        QTest::newRow("ISO") << "yyyy-MM-dd"
                             << "yyyy-mm-dd";
        QTest::newRow("two-digit year") << "d/M/yy"
                                        << "d/m/yy";
        QTest::newRow("month name") << "d MMM yyyy"
                                    << "d mmm yyyy";
        // Text quoted in Qt's single quotes is written inside double quotes for Excel.
        QTest::newRow("quoted text") << "d.MM.yyyy 'г'."
                                     << "d.mm.yyyy \"г\".";
        // Two single quotes in Qt stand for one literal single quote, which Excel gets as "'".
        QTest::newRow("quoted quote") << "dd''MM"
                                      << "dd\"'\"mm";
        // Letters that are neither date codes nor quoted in the Qt format are each put in double
        // quotes for Excel.
        QTest::newRow("other letters and signs") << "yyyy年M月d日"
                                                 << "yyyy\"年\"m\"月\"d\"日\"";
    }

    void excelDateFormats()
    {
        QFETCH(QString, qt);
        QFETCH(QString, excel);
        QCOMPARE(WorkbookWriter::excelDateFormat(qt), excel);
    }

    // Excel's limit for one cell: a longer memo is cut, not a failed report.
    void longCellsAreCutToTheLimit()
    {
        // 40000 characters is longer than maxCellText, so the memo must come back cut to that
        // length.
        const QString memo = QString(40000, QChar('m'));
        // The emoji takes two UTF-16 units starting at index maxCellText - 1, so keeping
        // maxCellText units would keep only half of it.
        QString straddling = QString(WorkbookWriter::maxCellText - 1, QChar('s')) + QString::fromUtf8("😀tail");
        const QString path = HomeFolder::filePath("Temp/memo.xlsx");
        QString error;
        QVERIFY2(WorkbookWriter::writeTable(path, "NAME\tNOTES\r\nAcme\t" + memo + "\r\nBirch\t" + straddling + "\r\n",
                                            SheetLayout{}, "memo", &error),
                 qPrintable(error));
        SheetTable table;
        QVERIFY2(WorkbookReader::readTable(path, "Sheet1", {"NOTES"}, &table, &error), qPrintable(error));
        QCOMPARE(table.rows.at(0).at(1).toString(), memo.left(WorkbookWriter::maxCellText));
        // A character outside the BMP is not split in half.
        QCOMPARE(table.rows.at(1).at(1).toString(), straddling.left(WorkbookWriter::maxCellText - 1));
    }

    // A report larger than a sheet is refused before anything is written: no
    // half-written workbook, the old file at that name untouched.
    void oversizedReportsAreRefused_data()
    {
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<qint64>("limit");
        // maxRows data rows plus the heading make one row more than a sheet holds.
        QTest::newRow("one data row too many") << int(WorkbookWriter::maxRows) << 1 << false << WorkbookWriter::maxRows;
        // Every second row starts group h and the others group g, so the groups change on every
        // row and their total rows lift the count past maxRows.
        QTest::newRow("totals push it over")
            << int(WorkbookWriter::maxRows) - 3 << 2 << true << WorkbookWriter::maxRows;
        QTest::newRow("too many columns")
            << 1 << WorkbookWriter::maxColumns + 1 << false << qint64(WorkbookWriter::maxColumns);
    }

    void oversizedReportsAreRefused()
    {
        QFETCH(int, dataRows);
        QFETCH(int, columns);
        QFETCH(bool, grouped);
        QFETCH(qint64, limit);
        QStringList headings;
        for (int c = 0; c < columns; ++c)
            headings << QString("C%1").arg(c);
        QString text = headings.join('\t') + "\r\n";
        // With two columns each row is the group and the value to sum; otherwise only the last
        // column holds x.
        const QString row = columns == 2 ? QString("g\t1\r\n") : QString(columns - 1, QChar('\t')) + "x\r\n";
        text.reserve(text.size() + row.size() * dataRows);
        for (int r = 0; r < dataRows; ++r)
            text += grouped && r % 2 ? QString("h\t1\r\n") : row;
        SheetLayout layout;
        if (grouped) {
            layout.subtotalGroupHeading = "C0";
            layout.subtotalSumHeadings = {"C1"};
        }
        const QString path = HomeFolder::filePath("Temp/Tavrel Report 123456.xlsx");
        // A file already at the target path must survive the refused write with its contents
        // intact.
        QVERIFY(TestHome::writeFile(path, "the previous report"));
        // The listing includes hidden files, so a leftover temporary file from a half-done write
        // would also show.
        const QStringList before = QDir(HomeFolder::tempFolder()).entryList(QDir::Files | QDir::Hidden);
        QString error;
        QVERIFY(!WorkbookWriter::writeTable(path, text, layout, "big", &error));
        // The error must give the limit as QLocale writes the number and must say that nothing was
        // written.
        QVERIFY2(error.contains(QLocale().toString(limit)) && error.contains("Nothing was written"), qPrintable(error));
        QCOMPARE(QDir(HomeFolder::tempFolder()).entryList(QDir::Files | QDir::Hidden), before);
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the previous report"));
    }

    // The largest report a sheet holds is still written.
    void fullSheetIsWritten()
    {
        // The heading plus maxRows - 1 data rows fill the sheet to exactly maxRows rows.
        QString text = "ONLY\r\n";
        text.reserve(text.size() + 3 * (WorkbookWriter::maxRows - 1));
        for (qint64 r = 1; r < WorkbookWriter::maxRows; ++r)
            text += "x\r\n";
        const QString path = HomeFolder::filePath("Temp/full.xlsx");
        QString error;
        QVERIFY2(WorkbookWriter::writeTable(path, text, SheetLayout{}, "full", &error), qPrintable(error));
        // The dimension reaching A1048576 shows that the last row of the sheet was written.
        QVERIFY(sheetXml(path).contains("<dimension ref=\"A1:A1048576\"/>"));
    }

    void widthsFitTheContent()
    {
        const QString path = HomeFolder::filePath("Temp/fit.xlsx");
        QString error;
        // The second column's text is 32 characters, so its width should come out between 30 and
        // 39.
        QVERIFY(WorkbookWriter::writeTable(path, "A\tLONG\r\nx\tA rather long piece of text here\r\n", SheetLayout{},
                                           "fit", &error));
        const QString sheet = sheetXml(path);
        QVERIFY(sheet.contains(QRegularExpression("<col min=\"2\" max=\"2\" width=\"(3[0-9])")));
    }

    void readsXlsWorkbooks()
    {
        WorkbookReader reader;
        QString error;
        QVERIFY2(reader.open(TestHome::dataFile("sales.xls"), &error), qPrintable(error));
        // The sheet names come in the workbook's order.
        QCOMPARE(reader.sheetNames(), QStringList({"Notes", "SALES"}));
        SheetTable table;
        QVERIFY(reader.readSheet("SALES", &table, &error));
        QCOMPARE(table.headings, QStringList({"ACCOUNT", "DATE", "PRODUCT", "UNITS", "VALUE"}));
        QCOMPARE(table.rows.size(), 3);
        QCOMPARE(table.rows.at(0), QVariantList({"AC100001", QDate(2026, 1, 15), "Dispenser 200", qint64(12), 359.4}));
        QCOMPARE(table.rows.at(1).at(2), QVariant(QString("Hand Soap Müller")));
        // A number-like text with a blank stays text in an .xls sheet too.
        QCOMPARE(table.rows.at(2).at(0), QVariant(QString("0113 496")));
    }

    void deliveredWorkbooksHaveTheirHeadings()
    {
        SheetTable table;
        QString error;
        // The headings must be found in the workbooks that the home folder holds.
        QVERIFY2(WorkbookReader::readTable(HomeFolder::filePath("Competition.xlsx"), "COMPETITION",
                                           {"COMPETITOR'S PRODUCT", "COMPETITOR'S NAME", "EQUIVALENT"}, &table, &error),
                 qPrintable(error));
        QVERIFY(WorkbookReader::readTable(HomeFolder::filePath("Prices.xlsx"), "PRICES",
                                          {"PRODUCT", "CURRENCY", "PRICE", "NOTES"}, &table, &error));
        WorkbookReader reader;
        QVERIFY(reader.open(HomeFolder::filePath("BCTelephone.xlsx"), &error));
        // The BCTelephone workbook holds exactly one sheet.
        QCOMPARE(reader.sheetNames().size(), 1);
    }

    void readErrorsSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing"
                                      << "cannot be found";
        QTest::newRow("not a workbook") << "text"
                                        << "is not an Excel workbook";
        QTest::newRow("a zip that is no workbook") << "zip"
                                                   << "is not an Excel workbook";
        QTest::newRow("missing sheet") << "sheet"
                                       << "has no sheet named PRICES";
        QTest::newRow("missing heading") << "heading"
                                         << "has no column headed \"PRICE\"";
    }

    void readErrorsSayWhatIsWrong()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // For missing nothing is written, so this path does not exist.
        QString path = HomeFolder::filePath("Temp/in.xlsx");
        QString error;
        QString sheet = "PRICES";
        if (kind == "text") {
            // Plain text with semicolons is no workbook of either kind.
            QVERIFY(TestHome::writeFile(path, "PRODUCT;PRICE\nSoap;1.5\n"));
        } else if (kind == "zip") {
            // A sound zip without any workbook parts is also not a workbook.
            QVERIFY(ZipArchive::write(path, {{"hello.txt", "hi"}}, &error));
        } else if (kind == "sheet") {
            // sales.xls holds only the sheets Notes and SALES, so PRICES is not found.
            path = TestHome::dataFile("sales.xls");
        } else if (kind == "heading") {
            // The workbook has a PRICES sheet with PRODUCT and CURRENCY but no PRICE column.
            QVERIFY(WorkbookWriter::writeTable(
                path, "PRODUCT\tCURRENCY\r\nSoap\tEUR\r\n",
                [] {
                    SheetLayout l;
                    l.sheetName = "PRICES";
                    return l;
                }(),
                "Prices", &error));
        }
        SheetTable table;
        QVERIFY(!WorkbookReader::readTable(path, sheet, {"PRODUCT", "PRICE"}, &table, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void unwritableFolderLeavesNoFile()
    {
        // The folder missing folder does not exist, so the write must fail and leave nothing
        // behind.
        const QString path = HomeFolder::filePath("Temp/missing folder/report.xlsx");
        QString error;
        QVERIFY(!WorkbookWriter::writeTable(path, kReport, SheetLayout{}, "x", &error));
        QVERIFY(error.contains("cannot be written"));
        QVERIFY(!QFile::exists(path));
    }
};

// A custom main is needed so that LC_TIME is set before the application object is created and the
// tests run.
int main(int argc, char** argv)
{
    // Dates without a prescribed format follow the system's short date format;
    // a German one makes that visible.
    qputenv("LC_TIME", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    TestWorkbooks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_workbooks.moc"
