// A report of 100,000 rows x 19 columns through the clipboard-table path,
// against libxlsxwriter writing the same cells directly (the floor), and
// reading the workbook back. Reading a sheet whose whole columns were
// formatted (a styled row 1,048,576) against scanning the same XML.
#include "Must.h"
#include "office/ClipboardTable.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "office/ZipArchive.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <sys/resource.h>

using namespace tavrel;

namespace {

constexpr int kColumns = 19;

// Row r, column c of the report: text, numbers, dates and telephone numbers.
QString cell(int r, int c)
{
    // The column's remainder by five picks its kind: 0 company name, 1 whole number, 2 two-decimal
    // price, 3 ISO date, 4 telephone-style text. For example, r = 3, c = 7 gives 7 % 5 = 2 and 3 *
    // 1.25 = "3.75"; r = 2001, c = 3 gives day 1 after 1 January 2020, "2020-01-02"; r = 5, c = 4
    // gives "0105 5".
    switch (c % 5) {
    case 0:
        return QStringLiteral("Company %1 Ltd").arg(r);
    case 1:
        return QString::number(r * 7 + c);
    case 2:
        return QString::number((r % 1000) * 1.25, 'f', 2);
    case 3:
        return QDate(2020, 1, 1).addDays(r % 2000).toString(Qt::ISODate);
    default:
        return QStringLiteral("0%1 %2").arg(100 + r % 900).arg(r);
    }
}

// Tab-separated text with a header row and the given number of data rows. It is cached in a static
// and rebuilt only when the row count changes, so benchmarks asking for the same count share one
// build, and the returned reference is replaced by the next call with another count.
const QString& reportText(int rows)
{
    static QString text;
    static int made = 0;
    // made starts at 0, so asking for 0 rows before anything is built returns an empty string with
    // no header row.
    if (made != rows) {
        text.clear();
        for (int c = 0; c < kColumns; ++c)
            text += QStringLiteral("COLUMN %1").arg(c + 1) + (c + 1 < kColumns ? QLatin1Char('\t') : QLatin1Char('\r'));
        text += QLatin1Char('\n');
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                text += cell(r, c) + (c + 1 < kColumns ? QLatin1Char('\t') : QLatin1Char('\r'));
            text += QLatin1Char('\n');
        }
        made = rows;
    }
    return text;
}

// ru_maxrss is the process's high-water resident size and only grows, so the figure includes every
// benchmark that ran earlier in this process.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The text is built before the timing loop, so only its conversion to a workbook is timed; each
// iteration overwrites the same file.
void BM_ClipboardTableToWorkbook(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString& text = reportText(static_cast<int>(state.range(0)));
    SheetLayout layout;
    layout.autoFilter = true;
    layout.freezeRows = 1;
    for (auto _ : state) {
        QString error;
        if (!WorkbookWriter::writeTable(dir.filePath("report.xlsx"), text, layout, "Report", &error))
            state.SkipWithError(qPrintable(error));
    }
    // ru_maxrss is divided by 1024 to report megabytes.
    state.counters["peak_MB"] = peakKilobytes() / 1024.0;
}

// The same cells, typed as the report path types them, written straight
// through libxlsxwriter in constant-memory mode.
void BM_FloorLibxlsxwriterDirect(benchmark::State& state)
{
    QTemporaryDir dir;
    const int rows = static_cast<int>(state.range(0));
    const QByteArray path = QFile::encodeName(dir.filePath("floor.xlsx"));
    for (auto _ : state) {
        // A new workbook is opened at the same path in each iteration, so every run pays for the
        // whole file, as the clipboard path does.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd/mm/yyyy");
        // The header row is row 0 and has no format; data rows therefore start at r + 1.
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                   QStringLiteral("COLUMN %1").arg(c + 1).toUtf8().constData(), nullptr);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const auto row = static_cast<lxw_row_t>(r + 1);
                const auto col = static_cast<lxw_col_t>(c);
                // Cases 0 and 4 fall through to default and are written as strings, matching
                // cell(); cases 1 and 2 are written as numbers and case 3 as a date.
                switch (c % 5) {
                case 1:
                    worksheet_write_number(sheet, row, col, r * 7 + c, nullptr);
                    break;
                case 2:
                    worksheet_write_number(sheet, row, col, (r % 1000) * 1.25, nullptr);
                    break;
                case 3: {
                    const QDate d = QDate(2020, 1, 1).addDays(r % 2000);
                    // Only the date is kept; hour, minute and second are zero, as in the ISO text.
                    lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, row, col, &when, date);
                    break;
                }
                default:
                    // The temporary UTF-8 buffer lives until the end of this statement, so its
                    // pointer stays valid for the call.
                    worksheet_write_string(sheet, row, col, cell(r, c).toUtf8().constData(), nullptr);
                }
            }
        }
        workbook_close(book);
    }
}

void BM_ReadWorkbookBack(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.xlsx");
    QString error;
    // The workbook is written once, outside the timing loop, with the default layout; only reading
    // is timed.
    must(WorkbookWriter::writeTable(path, reportText(static_cast<int>(state.range(0))), SheetLayout{}, "Report",
                                    &error));
    for (auto _ : state) {
        SheetTable table;
        // The table is read from "Sheet1", with "COLUMN 1" as the expected heading.
        if (!WorkbookReader::readTable(path, "Sheet1", {"COLUMN 1"}, &table, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(table.rows.size());
    }
}

// 5,000 rows of data, then the styled rows and cells that formatting whole
// columns leaves: the last row of the sheet and the last column of each row.
QString styledWorkbook(const QTemporaryDir& dir)
{
    QByteArray rows;
    // Row 1 holds the "PRODUCT" heading and rows 2 to 5001 hold the 5,000 products. Each row also
    // ends with an empty styled cell in column XFD, the sheet's last column.
    for (int r = 1; r <= 5001; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" +
                (r == 1 ? QByteArray("PRODUCT") : "Product " + n) + "</t></is></c><c r=\"B" + n + "\"><v>" +
                QByteArray::number(r * 1.5) + "</v></c><c r=\"XFD" + n + "\" s=\"1\"/></row>";
    }
    // The sheet's last row, styled and empty, placed after the data.
    rows += R"(<row r="1048576" s="1" customFormat="1"><c r="A1048576" s="1"/><c r="XFD1048576" s="1"/></row>)";
    const QString path = dir.filePath("styled.xlsx");
    QString error;
    // A minimal package: the workbook names the "Prices" sheet, the relationship points it at the
    // sheet part, and styles has two formats so that s="1" refers to the second.
    must(ZipArchive::write(
        path,
        {{"xl/workbook.xml",
          R"(<workbook xmlns:r="r"><sheets><sheet name="Prices" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
         {"xl/styles.xml",
          R"(<styleSheet><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="0"/></cellXfs></styleSheet>)"},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}},
        &error));
    return path;
}

void BM_ReadStyledSheet(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = styledWorkbook(dir);
    for (auto _ : state) {
        SheetTable table;
        QString error;
        // Exactly 5,000 rows must come back: the heading row and the styled rows and cells add
        // none.
        if (!WorkbookReader::readTable(path, "Prices", {"PRODUCT"}, &table, &error) || table.rows.size() != 5000)
            state.SkipWithError("the sheet was not read");
        benchmark::DoNotOptimize(table.rows.size());
    }
    state.counters["peak_MB"] = peakKilobytes() / 1024.0;
}

// The floor: the same part unpacked and its XML scanned, nothing kept.
void BM_FloorScanStyledSheetXml(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = styledWorkbook(dir);
    for (auto _ : state) {
        QByteArray xml;
        QString error;
        // The sheet part is unpacked whole, and each c start element is counted: 5,001 rows of
        // three cells plus two in the last row make 15,005.
        must(ZipArchive::readEntry(path, "xl/worksheets/sheet1.xml", &xml, &error));
        QXmlStreamReader r(xml);
        qint64 cells = 0;
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("c"))
                ++cells;
        benchmark::DoNotOptimize(cells);
    }
}

} // namespace

// First, so that its peak memory is its own.
BENCHMARK(BM_ReadStyledSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorScanStyledSheetXml)->Unit(benchmark::kMillisecond);
// 100,000 rows, the same count as BM_ReadWorkbookBack, so both use the cached text built here.
BENCHMARK(BM_ClipboardTableToWorkbook)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorLibxlsxwriterDirect)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadWorkbookBack)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
