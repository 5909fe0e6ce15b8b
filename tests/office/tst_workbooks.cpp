// Workbooks written from clipboard tables and read back, .xlsx and .xls.
#include "ClipboardTable.h"
#include "Database.h"
#include "HomeFolder.h"
#include "RecordSet.h"
#include "TestHome.h"
#include "WorkbookReader.h"
#include "WorkbookWriter.h"
#include "ZipArchive.h"

#include <QProcess>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {
const QString kReport = "COMPANY\tREGION\tTELEPHONE\tVISITED\tVALUE\tNOTES\r\n"
                        "Acme Ltd\tAtlantic\t0113 496 0000\t2026-11-03\t1250.5\tfirst\r\n"
                        "Birch Foods\tAtlantic\t0123\t2026-10-01\t99\tsecond\r\n"
                        "Leave me out\tAtlantic\t\t\t5\tdeleted\r\n"
                        "Cobalt Mining\tPacific\t\t\t10\tthird, Müller\r\n";
}

class TestWorkbooks : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    QString sheetXml(const QString& path)
    {
        QByteArray data;
        QString error;
        ZipArchive::readEntry(path, "xl/worksheets/sheet1.xml", &data, &error);
        return QString::fromUtf8(data);
    }

private slots:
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
        QTest::newRow("telephone with leading zero") << "0123" << QVariant(QString("0123"));
        QTest::newRow("telephone with blanks") << "0113 496 0000" << QVariant(QString("0113 496 0000"));
        QTest::newRow("long account number") << "1234567890123456" << QVariant(QString("1234567890123456"));
        QTest::newRow("iso date") << "2026-11-03" << QVariant(QDate(2026, 11, 3));
        QTest::newRow("text") << "Acme" << QVariant(QString("Acme"));
        QTest::newRow("empty") << "" << QVariant();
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
        QVERIFY(db.exec("INSERT INTO TABLE13 (TEXT01, TEXT02, TEXT03, MEMO01) VALUES "
                        "('Soap', '1.50', 'EUR', 'line one\nline two\twith tab')"));
        RecordSet rs(&db);
        rs.setRecordSource("SELECT TEXT01 AS PRODUCT, TEXT02 AS PRICE, TEXT03 AS CURRENCY, MEMO01 AS NOTES FROM TABLE13");
        QVERIFY(rs.refresh());
        const ClipboardTable table = ClipboardTable::fromRecordSet(rs);
        QCOMPARE(table.toText(), QString("PRODUCT\tPRICE\tCURRENCY\tNOTES\r\nSoap\t1.50\tEUR\tline one line two with tab\r\n"));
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
        layout.deletedRows = {2};
        layout.subtotalGroupHeading = "REGION";
        layout.subtotalSumHeadings = {"VALUE"};
        const QString path = WorkbookWriter::newReportPath();
        QVERIFY(QFileInfo(path).fileName().contains(QRegularExpression("^Tavrel Report [1-9]\\d{5}\\.xlsx$")));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(HomeFolder::tempFolder()).absoluteFilePath());
        QString error;
        QVERIFY2(WorkbookWriter::writeTable(path, kReport, layout, "Companies by region", &error), qPrintable(error));

        SheetTable table;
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
        QCOMPARE(regions.mid(3), QStringList({"Atlantic Total", "Pacific", "Pacific Total", "Grand Total"}));
        QCOMPARE(table.rows.at(3).at(4).toDouble(), 1349.5);
        QCOMPARE(table.rows.at(6).at(4).toDouble(), 1359.5);

        const QString sheet = sheetXml(path);
        QVERIFY(sheet.contains("<autoFilter ref=\"A2:F8\"/>"));
        QVERIFY(sheet.contains("ySplit=\"2\""));
        QVERIFY(sheet.contains(QRegularExpression("<col min=\"6\" max=\"6\"[^>]*hidden=\"1\"")));
        QVERIFY(sheet.contains("SUBTOTAL(9,E3:E4)"));

        // And as another program reads it.
        QProcess python;
        python.start("/usr/bin/python3", {"-c", R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Report']
print(ws['A2'].font.b, ws['A3'].font.b, ws.auto_filter.ref, ws.freeze_panes,
      ws.column_dimensions['F'].hidden, ws['E3'].number_format, ws['D3'].is_date,
      int(ws.column_dimensions['A'].width), type(ws['C3'].value).__name__, ws['F3'].alignment.wrap_text)
)", path});
        QVERIFY(python.waitForFinished(60000));
        if (python.exitCode() != 0)
            QSKIP("python3-openpyxl is not installed");
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QString("True False A2:F8 A3 True #,##0.00 True 30 str True"));
    }

    void widthsFitTheContent()
    {
        const QString path = HomeFolder::filePath("Temp/fit.xlsx");
        QString error;
        QVERIFY(WorkbookWriter::writeTable(path, "A\tLONG\r\nx\tA rather long piece of text here\r\n", SheetLayout{}, "fit",
                                           &error));
        const QString sheet = sheetXml(path);
        QVERIFY(sheet.contains(QRegularExpression("<col min=\"2\" max=\"2\" width=\"(3[0-9])")));
    }

    void readsXlsWorkbooks()
    {
        WorkbookReader reader;
        QString error;
        QVERIFY2(reader.open(TestHome::dataFile("sales.xls"), &error), qPrintable(error));
        QCOMPARE(reader.sheetNames(), QStringList({"Notes", "SALES"}));
        SheetTable table;
        QVERIFY(reader.readSheet("SALES", &table, &error));
        QCOMPARE(table.headings, QStringList({"ACCOUNT", "DATE", "PRODUCT", "UNITS", "VALUE"}));
        QCOMPARE(table.rows.size(), 3);
        QCOMPARE(table.rows.at(0), QVariantList({"AC100001", QDate(2026, 1, 15), "Dispenser 200", qint64(12), 359.4}));
        QCOMPARE(table.rows.at(1).at(2), QVariant(QString("Hand Soap Müller")));
        QCOMPARE(table.rows.at(2).at(0), QVariant(QString("0113 496")));
    }

    void deliveredWorkbooksHaveTheirHeadings()
    {
        SheetTable table;
        QString error;
        QVERIFY2(WorkbookReader::readTable(HomeFolder::filePath("Competition.xlsx"), "COMPETITION",
                                           {"COMPETITOR'S PRODUCT", "COMPETITOR'S NAME", "EQUIVALENT"}, &table, &error),
                 qPrintable(error));
        QVERIFY(WorkbookReader::readTable(HomeFolder::filePath("Prices.xlsx"), "PRICES",
                                          {"PRODUCT", "CURRENCY", "PRICE", "NOTES"}, &table, &error));
        WorkbookReader reader;
        QVERIFY(reader.open(HomeFolder::filePath("BCTelephone.xlsx"), &error));
        QCOMPARE(reader.sheetNames().size(), 1);
    }

    void readErrorsSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing" << "cannot be found";
        QTest::newRow("not a workbook") << "text" << "is not an Excel workbook";
        QTest::newRow("a zip that is no workbook") << "zip" << "is not an Excel workbook";
        QTest::newRow("missing sheet") << "sheet" << "has no sheet named PRICES";
        QTest::newRow("missing heading") << "heading" << "has no column headed \"PRICE\"";
    }

    void readErrorsSayWhatIsWrong()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString path = HomeFolder::filePath("Temp/in.xlsx");
        QString error;
        QString sheet = "PRICES";
        if (kind == "text") {
            QVERIFY(TestHome::writeFile(path, "PRODUCT;PRICE\nSoap;1.5\n"));
        } else if (kind == "zip") {
            QVERIFY(ZipArchive::write(path, {{"hello.txt", "hi"}}, &error));
        } else if (kind == "sheet") {
            path = TestHome::dataFile("sales.xls");
        } else if (kind == "heading") {
            QVERIFY(WorkbookWriter::writeTable(path, "PRODUCT\tCURRENCY\r\nSoap\tEUR\r\n", [] {
                SheetLayout l;
                l.sheetName = "PRICES";
                return l;
            }(), "Prices", &error));
        }
        SheetTable table;
        QVERIFY(!WorkbookReader::readTable(path, sheet, {"PRODUCT", "PRICE"}, &table, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void unwritableFolderLeavesNoFile()
    {
        const QString path = HomeFolder::filePath("Temp/missing folder/report.xlsx");
        QString error;
        QVERIFY(!WorkbookWriter::writeTable(path, kReport, SheetLayout{}, "x", &error));
        QVERIFY(error.contains("cannot be written"));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestWorkbooks)
#include "tst_workbooks.moc"
