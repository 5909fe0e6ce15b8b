// The workbook reader on small hand-made packages that show one thing each:
// cell kinds, row numbers, lookups, and damaged or hostile files.
#include "TestHome.h"
#include "ZipPatch.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "office/ZipArchive.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Cell styles of the packages below: 0 plain, 1 a built-in date (14), 2 a
// custom date and time, 3 a built-in time (20, h:mm), 4 elapsed hours.
const QByteArray kStyles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/><numFmt numFmtId="165" formatCode="[h]:mm"/></numFmts>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="20"/><xf numFmtId="165"/></cellXfs>
</styleSheet>)";

// An .xlsx package with the given sheets (name, the rows inside <sheetData>)
// and, when given, a table of shared strings (the <si> items).
bool writeXlsx(const QString& path, const QList<QPair<QString, QByteArray>>& sheets, QString* error,
               const QByteArray& sharedStrings = {})
{
    // The workbook part lists one sheet element per entry of sheets, and its relationships part
    // maps each rId to that sheet's part.
    QByteArray workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    QList<ZipArchive::Entry> entries;
    // Sheet i gets sheetId i+1, relationship rId(i+1) and the part xl/worksheets/sheet(i+1).xml,
    // so the first sheet is always sheet1.xml, the part that declareZipEntrySize() patches below.
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        // The rows given are pasted inside sheetData as they stand, so a test can hand over
        // malformed or out-of-range XML on purpose.
        entries.append({"xl/worksheets/sheet" + n + ".xml",
                        R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                            sheets[i].second + "</sheetData></worksheet>"});
    }
    // Each package carries the same style sheet, so s="1" to s="4" in any test's rows mean the
    // formats listed in kStyles.
    entries.prepend({"xl/styles.xml", kStyles});
    // An empty sharedStrings argument leaves the shared-strings part out of the package entirely.
    if (!sharedStrings.isEmpty())
        entries.prepend({"xl/sharedStrings.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                                                     sharedStrings + "</sst>"});
    entries.prepend({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    // After the prepends the entries run workbook, relationships, shared strings (when given),
    // styles, then the sheets in order.
    entries.prepend({"xl/workbook.xml", workbook + "</sheets></workbook>"});
    return ZipArchive::write(path, entries, error);
}

// What forEachRow() handed over: each row's number and cells.
struct Streamed
{
    // numbers and rows are parallel lists: the cells at index i arrived with the row number at
    // index i.
    QList<int> numbers;
    QList<QVariantList> rows;
};

// A sheet with a heading, shared strings (one of them in rich-text runs),
// inline text, a date, an error, empty styled rows and a styled last row of
// the sheet.
const QByteArray kSharedStrings =
    R"(<si><t>NAME</t></si><si><t>WHEN</t></si><si><r><t>Acme </t></r><r><t>Ltd</t></r></si>)";
// Row 3 holds only styled empty cells, row 4 is absent, and row 1048576 is the sheet's last row
// holding only a styled empty cell, so only rows 1, 2, 5 and 6 hold anything.
const QByteArray kStreamRows =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" s="1"><v>46085</v></c></row>)"
    R"(<row r="3" s="1" customFormat="1"><c r="A3" s="1"/><c r="B3" s="1"/></row>)"
    R"(<row r="5"><c r="B5" t="e"><v>#REF!</v></c></row>)"
    R"(<row r="6"><c r="A6" t="inlineStr"><is><t>Birch</t></is></c><c r="C6"><v>7</v></c></row>)"
    R"(<row r="1048576" s="1" customFormat="1"><c r="A1048576" s="1"/></row>)";

} // namespace

// Each test writes a small package or opens a data file and checks what WorkbookReader and
// ZipArchive make of it, down to the exact QVariant type of each cell.
class TestWorkbookReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Files live under Temp in the home that init() makes for each test function, so m_home must
    // be set before this is called.
    QString path(const QString& name) const { return m_home->file("Temp/" + name); }

private slots:
    // Qt runs init() before every test function and cleanup() after it, so each test starts from a
    // new empty home and no file from an earlier test is seen.
    void init()
    {
        m_home = std::make_unique<TestHome>(TestHome::Content::Empty);
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup() { m_home.reset(); }

    // Each row gives the XML of one cell B2 and the value it must read as, type included.
    void cellKinds_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QVariant>("value");
        const QDate day(2026, 3, 4); // serial 46085
        QTest::newRow("whole number") << QByteArray(R"(<c r="B2"><v>42</v></c>)") << QVariant(qint64(42));
        QTest::newRow("fraction") << QByteArray(R"(<c r="B2"><v>0.25</v></c>)") << QVariant(0.25);
        QTest::newRow("date style, whole day") << QByteArray(R"(<c r="B2" s="1"><v>46085</v></c>)") << QVariant(day);
        // The fraction of the day traced: 0.396006944444 × 86400 ≈ 34215 seconds, which is
        // 9:30:15, so a date style with a time part gives a QDateTime.
        QTest::newRow("date style with a time of day") << QByteArray(R"(<c r="B2" s="1"><v>46085.396006944444</v></c>)")
                                                       << QVariant(QDateTime(day, QTime(9, 30, 15)));
        // Style 2 is the custom dd/mm/yyyy hh:mm format; 0.75 of a day is 18:00.
        QTest::newRow("date and time style")
            << QByteArray(R"(<c r="B2" s="2"><v>46085.75</v></c>)") << QVariant(QDateTime(day, QTime(18, 0)));
        // At midnight even a date-and-time style gives a QDate rather than a QDateTime.
        QTest::newRow("date and time style at midnight")
            << QByteArray(R"(<c r="B2" s="2"><v>46085</v></c>)") << QVariant(day);
        // With the h:mm style a value below one whole day gives a QTime, here 0.5 × 24 = 12:00.
        QTest::newRow("time style below a day")
            << QByteArray(R"(<c r="B2" s="3"><v>0.5</v></c>)") << QVariant(QTime(12, 0));
        // The same time style on a value with a whole-day part gives a QDateTime instead.
        QTest::newRow("time style on a date")
            << QByteArray(R"(<c r="B2" s="3"><v>46085.5</v></c>)") << QVariant(QDateTime(day, QTime(12, 0)));
        // The [h]:mm style counts hours that may pass 24, so its value stays a double rather than
        // a time.
        QTest::newRow("elapsed hours stay a number")
            << QByteArray(R"(<c r="B2" s="4"><v>1.25</v></c>)") << QVariant(1.25);
        QTest::newRow("ISO date-time cell") << QByteArray(R"(<c r="B2" t="d"><v>2026-03-04T09:30:00</v></c>)")
                                            << QVariant(QDateTime(day, QTime(9, 30)));
        QTest::newRow("ISO date cell") << QByteArray(R"(<c r="B2" t="d"><v>2026-03-04</v></c>)") << QVariant(day);
        QTest::newRow("error value") << QByteArray(R"(<c r="B2" t="e"><v>#N/A</v></c>)")
                                     << QVariant::fromValue(CellError{"#N/A"});
        // A formula cell reads as its stored result, here an error, not as its formula text.
        QTest::newRow("formula with an error result") << QByteArray(R"(<c r="B2" t="e"><f>1/0</f><v>#DIV/0!</v></c>)")
                                                      << QVariant::fromValue(CellError{"#DIV/0!"});
        // t="str" carries the formula's text result in v; the formula A2 itself is ignored.
        QTest::newRow("formula text result")
            << QByteArray(R"(<c r="B2" t="str"><f>A2</f><v>Soap</v></c>)") << QVariant(QString("Soap"));
        QTest::newRow("inline text") << QByteArray(R"(<c r="B2" t="inlineStr"><is><t>Müller</t></is></c>)")
                                     << QVariant(QString("Müller"));
        QTest::newRow("boolean") << QByteArray(R"(<c r="B2" t="b"><v>1</v></c>)") << QVariant(true);
    }

    // Each cell goes into row 2 under the heading VALUE in column B, so column 1 of the one data
    // row is the cell under test.
    void cellKinds()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QVariant, value);
        QString error;
        QVERIFY2(writeXlsx(path("kinds.xlsx"),
                           {{"Sheet1", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>NAME</t></is></c>)"
                                       R"(<c r="B1" t="inlineStr"><is><t>VALUE</t></is></c></row>)"
                                       R"(<row r="2"><c r="A2" t="inlineStr"><is><t>x</t></is></c>)" +
                                           cell + "</row>"}},
                           &error),
                 qPrintable(error));
        SheetTable table;
        QVERIFY2(WorkbookReader::readTable(path("kinds.xlsx"), "Sheet1", {"VALUE"}, &table, &error), qPrintable(error));
        // The heading row is not counted among the rows, so the single data row is the only one.
        QCOMPARE(table.rows.size(), 1);
        const QVariant read = table.rows.first().at(1);
        // The type is compared first because QVariant equality converts between numeric types; a
        // qint64 42 would otherwise pass against a double 42.0.
        QCOMPARE(read.metaType(), value.metaType());
        QCOMPARE(read, value);
        // isError() must be true exactly when the expected value is a CellError, and for no other
        // kind of cell.
        QCOMPARE(SheetTable::isError(read), value.metaType() == QMetaType::fromType<CellError>());
        if (SheetTable::isError(read)) {
            QCOMPARE(SheetTable::errorText(read), value.value<CellError>().text);
            QVERIFY(read.toString().isEmpty()); // never mistaken for text
        }
    }

    // Formatting whole columns leaves a styled row at the bottom of the sheet
    // and styled cells far to the right; neither makes rows or columns.
    void emptyRowsAreSkippedAndRowsKeepTheirNumbers()
    {
        // The headings sit on row 2 with row 1 absent; XFD2 is a styled empty cell in the last
        // column, row 4 holds only styled empty cells and row 1048576 is the sheet's last row.
        const QByteArray rows =
            R"(<row r="2"><c r="A2" t="inlineStr"><is><t>PRODUCT</t></is></c><c r="B2" t="inlineStr"><is><t>PRICE</t></is></c>)"
            R"(<c r="XFD2" s="1"/></row>)"
            R"(<row r="3"><c r="A3" t="inlineStr"><is><t>Soap</t></is></c><c r="B3"><v>1.5</v></c></row>)"
            R"(<row r="4" s="1" customFormat="1"><c r="A4" s="1"/><c r="B4" s="1"/></row>)"
            R"(<row r="17"><c r="B17"><v>4</v></c></row>)"
            R"(<row r="1048576" s="1" customFormat="1"><c r="A1048576" s="1"/></row>)";
        QString error;
        QVERIFY2(writeXlsx(path("styled.xlsx"), {{"Prices", rows}}, &error), qPrintable(error));
        SheetTable table;
        QVERIFY2(WorkbookReader::readTable(path("styled.xlsx"), "Prices", {"PRODUCT", "PRICE"}, &table, &error),
                 qPrintable(error));
        // Only two headings come back although XFD2 exists: an empty styled cell does not widen
        // the table to 16384 columns.
        QCOMPARE(table.headings, QStringList({"PRODUCT", "PRICE"}));
        QCOMPARE(table.headingRow, 2);
        // Row 17 has only B17, so its first cell is a null QVariant and the row keeps both
        // columns.
        QCOMPARE(table.rows, QList<QVariantList>({{"Soap", 1.5}, {QVariant(), qint64(4)}}));
        // Row numbers are the sheet's own: the empty styled row 4 and row 1048576 are skipped, and
        // 17 stays 17 rather than becoming a count.
        QCOMPARE(table.rowNumbers, QList<int>({3, 17}));
        // column() gives the zero-based index 1 for PRICE, which columnName() turns into the
        // letter B.
        QCOMPARE(WorkbookReader::columnName(table.column("PRICE")), QString("B"));
    }

    // Rows arrive top to bottom with their sheet row numbers, each up to its
    // last cell that holds anything; empty rows, the styled last row of the
    // sheet included, never arrive.
    void streamedRowsArriveInOrder()
    {
        QString error;
        // The shared strings give indices 0, 1 and 2 to NAME, WHEN and the two-run text that joins
        // into Acme Ltd.
        QVERIFY2(writeXlsx(path("stream.xlsx"), {{"Data", kStreamRows}}, &error, kSharedStrings), qPrintable(error));
        WorkbookReader reader;
        QVERIFY2(reader.open(path("stream.xlsx"), &error), qPrintable(error));
        Streamed seen;
        // The sheet is written as Data but asked for as data; the sheet lookup ignores case.
        QVERIFY2(reader.forEachRow(
                     "data",
                     [&](int number, const QVariantList& cells) {
                         seen.numbers << number;
                         seen.rows << cells;
                         // Returning true asks for the next row.
                         return true;
                     },
                     &error),
                 qPrintable(error));
        QCOMPARE(seen.numbers, QList<int>({1, 2, 5, 6}));
        QCOMPARE(seen.rows.at(0), QVariantList({"NAME", "WHEN"}));
        QCOMPARE(seen.rows.at(1), QVariantList({"Acme Ltd", QDate(2026, 3, 4)}));
        // Row 5 holds only B5, so it arrives with two cells, the first one null.
        QCOMPARE(seen.rows.at(2).size(), 2);
        QVERIFY(seen.rows.at(2).at(0).isNull());
        QCOMPARE(SheetTable::errorText(seen.rows.at(2).at(1)), QString("#REF!"));
        // Row 6 has A6 and C6 with nothing in B6, so it arrives as three cells with a null in the
        // middle.
        QCOMPARE(seen.rows.at(3), QVariantList({"Birch", QVariant(), qint64(7)}));
    }

    // Returning false stops the read at once: what follows is never parsed,
    // so even a damaged rest of the sheet goes unnoticed, and the read still
    // succeeds.
    void theCallbackStopsTheRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QList<int>>("numbers");
        // With stopAt 1 the callback returns false on its first call (1 < 1 fails), so only the
        // heading row arrives.
        QTest::newRow("xlsx, after the heading") << "stop.xlsx"
                                                 << "Data" << 1 << QList<int>{1};
        QTest::newRow("xlsx, after the second row") << "stop.xlsx"
                                                    << "Data" << 2 << QList<int>{1, 2};
        QTest::newRow("xls, after the second row") << "times.xls"
                                                   << "visits" << 2 << QList<int>{1, 2};
    }
    void theCallbackStopsTheRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(int, stopAt);
        QFETCH(QList<int>, numbers);
        QString error;
        // The .xls rows read a data file; the .xlsx rows replace it with a package written for
        // this test.
        QString workbook = TestHome::dataFile(file);
        if (file.endsWith(".xlsx")) {
            workbook = path(file);
            // After the rows of kStreamRows, row 7 ends in an unclosed tag, so the sheet XML is
            // malformed from there on.
            QVERIFY(writeXlsx(workbook, {{"Data", kStreamRows + R"(<row r="7"><c r="A7"><v>1</v></c><broken)"}}, &error,
                              kSharedStrings));
        }
        WorkbookReader reader;
        QVERIFY2(reader.open(workbook, &error), qPrintable(error));
        QList<int> seen;
        QVERIFY2(reader.forEachRow(
                     sheet,
                     [&](int number, const QVariantList&) {
                         seen << number;
                         // Traced for stopAt 2: the first call returns true (1 < 2) and the second
                         // returns false (2 < 2), so rows 1 and 2 arrive and nothing more.
                         return seen.size() < stopAt;
                     },
                     &error),
                 qPrintable(error));
        QCOMPARE(seen, numbers);
        // Read to the end, the damaged sheet is refused.
        if (file.endsWith(".xlsx")) {
            // The same reader, asked for the whole sheet, reaches the malformed tail and fails.
            QVERIFY(!reader.forEachRow(
                sheet, [](int, const QVariantList&) { return true; }, &error));
            QVERIFY2(error.contains("is damaged"), qPrintable(error));
        } else {
            // The same reader reads the whole sheet afterwards.
            QList<QVariantList> rows;
            QList<int> rowNumbers;
            // readRows() includes the heading row, so the row numbers start at 1 here, unlike
            // readSheet() on the same file in xlsDateTimesAndRowNumbers.
            QVERIFY2(reader.readRows(sheet, &rows, &rowNumbers, &error), qPrintable(error));
            QCOMPARE(rowNumbers, QList<int>({1, 2, 3, 10}));
        }
    }

    // A sheet longer than the pieces the package is inflated in arrives
    // whole and in order, and a wrong sheet name is refused before any row.
    void longSheetArrivesWhole()
    {
        // 20000 rows, each with one cell A whose value is three times its row number.
        QByteArray rows;
        for (int r = 1; r <= 20000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r * 3) + "</v></c></row>";
        QString error;
        QVERIFY(writeXlsx(path("long.xlsx"), {{"Long", rows}}, &error));
        WorkbookReader reader;
        QVERIFY2(reader.open(path("long.xlsx"), &error), qPrintable(error));
        int expected = 1;
        bool inOrder = true;
        QVERIFY2(reader.forEachRow(
                     "Long",
                     [&](int number, const QVariantList& cells) {
                         // inOrder turns false at the first row whose number or value is off and
                         // stays false after it.
                         inOrder = inOrder && number == expected && cells == QVariantList{qint64(expected * 3)};
                         ++expected;
                         return true;
                     },
                     &error),
                 qPrintable(error));
        QVERIFY(inOrder);
        // expected starts at 1 and rises once per call, so 20001 means exactly 20000 rows arrived.
        QCOMPARE(expected, 20001);
        int called = 0;
        // No sheet is named Short, so the read must fail before the callback is called even once.
        QVERIFY(!reader.forEachRow(
            "Short",
            [&](int, const QVariantList&) {
                ++called;
                return true;
            },
            &error));
        QCOMPARE(called, 0);
        QVERIFY2(error.contains("has no sheet named Short"), qPrintable(error));
    }

    void columnNames_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0 << "A";
        QTest::newRow("last single letter") << 25 << "Z";
        QTest::newRow("first double") << 26 << "AA";
        // Indices are zero-based letters with no zero digit: X, F and D are 24, 6 and 4, and 24 ×
        // 676 + 6 × 26 + 4 = 16384, minus one for zero-based gives 16383.
        QTest::newRow("last of a sheet") << 16383 << "XFD";
    }
    void columnNames()
    {
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(WorkbookReader::columnName(column), name);
    }

    // Workbooks a fuzzer made on which FreeXL itself fails: one makes it
    // jump to nowhere, the other makes it write below a buffer on its stack
    // (which a build with the sanitizers catches). Each is a workbook that
    // cannot be read, said by name, and a good workbook reads as before.
    void xlsFilesThatBreakFreexlAreRefused_data()
    {
        // messages lists the error texts accepted for a file, with %1 standing for its native
        // path.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a crash in the sheet list")
            << "fuzz_freexl_segfault.xls" << QStringList{"The workbook %1 is damaged."};
        // This file may be refused either as damaged or as not being a workbook; either text
        // passes.
        QTest::newRow("a write below a stack buffer")
            << "fuzz_freexl_stack_underflow.xls"
            << QStringList{"The workbook %1 is damaged.", "%1 is not an Excel workbook (.xlsx or .xls)."};
    }

    void xlsFilesThatBreakFreexlAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        const QString workbook = TestHome::dataFile(file);
        WorkbookReader reader;
        QString error;
        // A failed open leaves the reader with no sheet names at all.
        QVERIFY(!reader.open(workbook, &error));
        QVERIFY(reader.sheetNames().isEmpty());
        bool said = false;
        // said turns true when any one of the accepted texts matches the error exactly.
        for (const QString& message : std::as_const(messages))
            said = said || error == message.arg(QDir::toNativeSeparators(workbook));
        QVERIFY2(said, qPrintable(error));

        SheetTable table;
        // After the damaged files a sound .xls still reads; the empty heading list asks for no
        // particular column.
        QVERIFY2(WorkbookReader::readTable(TestHome::dataFile("times.xls"), "visits", {}, &table, &error),
                 qPrintable(error));
        QVERIFY(!table.rows.isEmpty());
    }

    void xlsDateTimesAndRowNumbers()
    {
        WorkbookReader reader;
        QString error;
        QVERIFY2(reader.open(TestHome::dataFile("times.xls"), &error), qPrintable(error));
        SheetTable table;
        QVERIFY2(reader.readSheet("visits", &table, &error), qPrintable(error));
        QCOMPARE(table.headings, QStringList({"Company", "Visited", "At"}));
        QCOMPARE(table.rows.size(), 3);
        QCOMPARE(table.rows.at(0),
                 QVariantList({"Acme Ltd", QDateTime(QDate(2026, 3, 4), QTime(9, 30, 15)), QTime(14, 5)}));
        // Row 3's At cell is empty and reads as a null QVariant.
        QCOMPARE(table.rows.at(1), QVariantList({"Birch Foods", QDate(2026, 3, 5), QVariant()}));
        QCOMPARE(table.rows.at(2).first(), QVariant(QString("Cobalt Mining")));
        // The heading on row 1 is not among the numbers, and the gap between 3 and 10 is kept as
        // it is in the sheet.
        QCOMPARE(table.rowNumbers, QList<int>({2, 3, 10}));
    }

    // A formula in an .xls sheet is read as the value the workbook stored
    // with it, typed like the same value typed in; so are TRUE, FALSE and
    // error values.
    void xlsCellsByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("number") << "fraction" << QVariant(1.0 / 3);
        QTest::newRow("whole number") << "whole" << QVariant(qint64(6));
        QTest::newRow("text") << "text" << QVariant(QString("n/a"));
        // A text of 9000 characters, which the file stores across more than one record, still
        // reads as one QString.
        QTest::newRow("text longer than a record") << "long text" << QVariant(QString(9000, 'x'));
        QTest::newRow("TRUE") << "true" << QVariant(true);
        QTest::newRow("error") << "error" << QVariant::fromValue(CellError{"#DIV/0!"});
        QTest::newRow("date and time style") << "date and time" << QVariant(QDateTime(QDate(2026, 4, 5), QTime(12, 0)));
        QTest::newRow("FALSE typed in") << "constant FALSE" << QVariant(false);
        QTest::newRow("error typed in") << "constant error" << QVariant::fromValue(CellError{"#N/A"});
    }
    void xlsCellsByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        SheetTable table;
        QString error;
        QVERIFY2(
            WorkbookReader::readTable(TestHome::dataFile("formulas.xls"), "Kinds", {"Kind", "Value"}, &table, &error),
            qPrintable(error));
        // The Kinds sheet must hold exactly the nine kinds listed in the data rows.
        QCOMPARE(table.rows.size(), 9);
        // The row is found by the text of its first column, the Kind column.
        const auto row = std::find_if(table.rows.cbegin(), table.rows.cend(),
                                      [&kind](const QVariantList& r) { return r.first().toString() == kind; });
        QVERIFY(row != table.rows.cend());
        // Types are compared first so that a double 6.0 cannot pass for the qint64 6, nor the
        // reverse.
        QCOMPARE(row->at(1).metaType(), value.metaType());
        QCOMPARE(row->at(1), value);
    }

    void xlsFormulaWithoutAStoredValueRefusesNamingItsCell()
    {
        SheetTable table;
        QString error;
        // The sheet is asked for as prices; the error names it PRICES as the workbook spells it.
        QVERIFY(!WorkbookReader::readTable(TestHome::dataFile("formulas_uncached.xls"), "prices", {"PRICE"}, &table,
                                           &error));
        // The error must name row and column, the file, and point to the .xlsx format as the way
        // out.
        QVERIFY2(error.startsWith("Row 3, column C of the sheet PRICES holds a formula") &&
                     error.contains("formulas_uncached.xls") && error.contains("(.xlsx)"),
                 qPrintable(error));
    }

    void lookupsIgnoreCaseAndBlanks_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("as written") << "PRICES" << QStringList{"PRODUCT", "PRICE"};
        QTest::newRow("as typed") << "Prices" << QStringList{"Product", "price"};
        // Blanks around both the sheet name and the headings are ignored, and the heading in the
        // file itself is written as " PRODUCT ".
        QTest::newRow("with blanks") << " prices " << QStringList{" product", "Price  "};
    }

    void lookupsIgnoreCaseAndBlanks()
    {
        QFETCH(QString, sheet);
        QFETCH(QStringList, headings);
        QString error;
        // The Notes sheet comes first, so a match must come from the name and not from the sheet's
        // position.
        QVERIFY(writeXlsx(
            path("prices.xlsx"),
            {{"Notes", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
             {"PRICES", R"(<row r="1"><c r="A1" t="inlineStr"><is><t> PRODUCT </t></is></c>)"
                        R"(<c r="B1" t="inlineStr"><is><t>PRICE</t></is></c></row>)"
                        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Soap</t></is></c><c r="B2"><v>2</v></c></row>)"}},
            &error));
        SheetTable table;
        QVERIFY2(WorkbookReader::readTable(path("prices.xlsx"), sheet, headings, &table, &error), qPrintable(error));
        // column() applies the same tolerance as readTable(), so the typed heading finds its
        // column.
        QCOMPARE(table.rows.at(0).at(table.column(headings.at(0))), QVariant(QString("Soap")));
        QCOMPARE(table.rows.at(0).at(table.column(headings.at(1))), QVariant(qint64(2)));
    }

    void exactNamesWin()
    {
        QString error;
        // Both names, data and Data , match Data once case and blanks are ignored.
        QVERIFY(writeXlsx(path("twins.xlsx"),
                          {{"data", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                           {"Data ", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"}},
                          &error));
        SheetTable table;
        WorkbookReader reader;
        QVERIFY(reader.open(path("twins.xlsx"), &error));
        // Data  with its trailing blank names the second sheet exactly, and that sheet wins; its
        // only heading is the number 2, read as the text 2.
        QVERIFY(reader.readSheet("Data ", &table, &error));
        QCOMPARE(table.headings, QStringList{"2"});
        // DATA names neither sheet exactly; the reader takes the sheet data, whose heading is 1.
        QVERIFY(reader.readSheet("DATA", &table, &error));
        QCOMPARE(table.headings, QStringList{"1"});
        // The headings are set by hand to check column() alone: an exact match wins, then a match
        // ignoring case takes the first such heading.
        table.headings = {"Price", "PRICE"};
        QCOMPARE(table.column("PRICE"), 1);
        QCOMPARE(table.column("price"), 0);
        // A heading not found at all gives -1.
        QCOMPARE(table.column("cost"), -1);
    }

    // A package that cannot be read whole is refused, naming its part,
    // rather than read with cells left empty or padded out to millions.
    void damagedPartsAreRefusedByName_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("strings");
        // A value above 0 is written into the zip directory as the claimed unpacked size of
        // xl/sharedStrings.xml.
        QTest::addColumn<quint32>("declaredStrings"); // 0: as written
        QTest::addColumn<QString>("message");
        const QByteArray heading = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
        // XFE is one column past XFD, the last column of a sheet.
        QTest::newRow("a cell past XFD") << heading + R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)"
                                         << QByteArray("<si><t>NAME</t></si>") << 0u
                                         << "part xl/worksheets/sheet1.xml has a cell XFE2 past the last column";
        QTest::newRow("a cell far past XFD")
            << heading + R"(<row r="2"><c r="ZZZZZZZZZZZZ2"><v>1</v></c></row>)" << QByteArray("<si><t>NAME</t></si>")
            << 0u << "past the last column (XFD)";
        // This cell has no r attribute at all, so only the row number is out of range.
        QTest::newRow("a row past 1,048,576")
            << heading + R"(<row r="1048577"><c><v>1</v></c></row>)" << QByteArray("<si><t>NAME</t></si>") << 0u
            << "has a row numbered 1048577, past the last row";
        // The table holds one text, number 0, so number 7 points past its end.
        QTest::newRow("a text number that does not exist")
            << heading + R"(<row r="2"><c r="A2" t="s"><v>7</v></c></row>)" << QByteArray("<si><t>NAME</t></si>") << 0u
            << "refers to text number 7, which xl/sharedStrings.xml does not hold";
        // 300 MiB is above the 256 MiB that a part may claim to unpack to.
        QTest::newRow("texts too large to read")
            << heading << QByteArray("<si><t>NAME</t></si>") << quint32(300u * 1024 * 1024)
            << "The part xl/sharedStrings.xml of the file";
        // 100000 bytes is more than the shared-strings part really holds, so its data ends before
        // its claimed size.
        QTest::newRow("texts cut short") << heading << QByteArray("<si><t>NAME</t></si>") << 100000u
                                         << "The part xl/sharedStrings.xml of the file";
    }

    void damagedPartsAreRefusedByName()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, strings);
        QFETCH(quint32, declaredStrings);
        QFETCH(QString, message);
        const QString file = path("damaged.xlsx");
        QString error;
        QVERIFY(writeXlsx(file, {{"Sheet1", rows}}, &error, strings));
        // Left at 0, the package stays as writeXlsx() wrote it.
        if (declaredStrings)
            QVERIFY(declareZipEntrySize(file, "xl/sharedStrings.xml", declaredStrings));
        WorkbookReader reader;
        QList<QVariantList> read;
        QList<int> numbers;
        // Depending on the damage, either the open or the row read may fail; in both cases the
        // error must name the file.
        const bool ok = reader.open(file, &error) && reader.readRows("Sheet1", &read, &numbers, &error);
        // If the read wrongly succeeds, the message shows how many rows came back.
        QVERIFY2(!ok, qPrintable(QString::number(read.size())));
        QVERIFY2(error.contains(message) && error.contains("damaged.xlsx"), qPrintable(error));
    }

    // Files a fuzzer made: each is refused with its reason, and reading it
    // ends (a sheet whose deflate data breaks off once left the XML reader
    // waiting for more of it forever).
    void fuzzedFilesAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("message");
        QTest::newRow("sheet that stops inflating") << "fuzz_sheet_inflate_error.xlsx"
                                                    << "xl/worksheets/sheet1.xml"
                                                    << "The part xl/worksheets/sheet1.xml of the file";
    }

    void fuzzedFilesAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, part);
        QFETCH(QString, message);
        const QString workbook = TestHome::dataFile(file);
        QString error;
        // The part is first read on its own through ZipEntryDevice: readAll() must return, record
        // a failure and leave the device at its end rather than waiting for more data.
        ZipEntryDevice device;
        QVERIFY2(device.openEntry(workbook, part, &error), qPrintable(error));
        device.readAll();
        QVERIFY(!device.failure().isEmpty());
        QVERIFY(device.atEnd());
        device.close();

        WorkbookReader reader;
        // The workbook part is sound, so the open succeeds and lists sheets; only reading the rows
        // of the broken sheet fails.
        QVERIFY2(reader.open(workbook, &error), qPrintable(error));
        QVERIFY(!reader.sheetNames().isEmpty());
        QList<QVariantList> rows;
        QList<int> numbers;
        QVERIFY(!reader.readRows(reader.sheetNames().constFirst(), &rows, &numbers, &error));
        QVERIFY2(error.contains(message) && error.contains(file), qPrintable(error));
    }

    // The sizes in a zip's directory are claims: a part that claims more than
    // the limit is refused without reading, and one whose data ends short of
    // its claim is damaged.
    void declaredSizesAreNotTrusted_data()
    {
        QTest::addColumn<quint32>("declared");
        QTest::addColumn<QString>("message");
        // 0xFFFFFFF0 is just under 4 GiB, the largest size a 32-bit zip field can claim.
        QTest::newRow("4 GiB claimed") << quint32(0xFFFFFFF0) << "unpack to more than 256 MiB";
        // 257 MiB is just over the 256 MiB limit.
        QTest::newRow("257 MiB claimed") << quint32(257u * 1024 * 1024) << "unpack to more than 256 MiB";
        // 100000 bytes is within the limit but more than the part's data holds, so the data ends
        // short of the claim.
        QTest::newRow("more claimed than there is") << quint32(100000) << "sheet1.xml of the file";
    }

    void declaredSizesAreNotTrusted()
    {
        QFETCH(quint32, declared);
        QFETCH(QString, message);
        const QString file = path("crafted.xlsx");
        QString error;
        // A sound workbook from WorkbookWriter is patched afterwards, so only the claimed size is
        // wrong.
        QVERIFY(WorkbookWriter::writeTable(file, "PRODUCT\tPRICE\r\nSoap\t1.5\r\n", SheetLayout{}, "x", &error));
        QVERIFY(declareZipEntrySize(file, "xl/worksheets/sheet1.xml", declared));

        SheetTable table;
        QVERIFY(!WorkbookReader::readTable(file, "Sheet1", {"PRODUCT"}, &table, &error));
        QVERIFY2(error.contains(message) && error.contains("crafted.xlsx"), qPrintable(error));
        QByteArray data;
        // ZipArchive::readEntry() refuses the patched part as well and leaves the buffer empty.
        QVERIFY(!ZipArchive::readEntry(file, "xl/worksheets/sheet1.xml", &data, &error));
        QVERIFY(data.isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
