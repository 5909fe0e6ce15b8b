// The price list and the sales figures, each against its floor in the same
// run: the price import with every price formatted against reading the
// workbook, a raw insert and one raw UPDATE formatting the numeric prices;
// deleting the 25,000 found rows of 50,000 against one raw DELETE of the same
// ids; the sales import of 200,000 rows x 12 columns against reading the
// workbook and a raw prepared insert, and its peak memory at 200,000 rows
// against its peak at 20,000; one company's figures to the first row against
// the bare indexed query.
#include "DataGenerator.h"
#include "Must.h"
#include "PeakMemory.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookStream.h"
#include "prices/PriceList.h"
#include "prices/SalesFigures.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"
#include "store/SqliteStatement.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <cstdio>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tavrel;

namespace {

// The price workbook's data rows. BM_PriceImport requires the import to report exactly this many,
// and fillForDelete inserts this many.
constexpr int kPrices = 50000;
constexpr int kSales = 200000;
constexpr int kSalesColumns = 12;
// Account numbers are 1000 + (n * 37) % 2000, from 1000 to 2999. Because 37 and 2000 share no
// factor, any 2000 consecutive rows cover every account once. Row 21 gives 777, which makes
// account 1777, the one the figures benchmarks query.
constexpr int kAccounts = 2000;

// Points HomeFolder at a generated home, once per process. The workbook builders and fillForDelete
// call it first, so their files and rows go to that home.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    HomeFolder::setCurrent(DataGenerator::temporaryHome(10, 29));
}

// Built once and cached in path. It writes PriceList's own headings, then kPrices rows: a name, a
// currency, a price and a note.
QString pricesWorkbook()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    setUp();
    path = HomeFolder::filePath(QStringLiteral("Prices.xlsx"));
    WorkbookStream out;
    QString error;
    if (!out.open(path, QStringLiteral("Prices"), &error) ||
        !out.addSheet(QStringLiteral("PRICES"), QStringLiteral("Calibri"), 9, {}, &error))
        qFatal("%s", qPrintable(error));
    const QStringList headings = PriceList::headings();
    for (int c = 0; c < headings.size(); ++c)
        out.writeText(c, headings.at(c));
    for (int n = 0; n < kPrices; ++n) {
        out.nextRow();
        // (n * 7919) % 100003 scatters the names so that they are not in row order, and the
        // trailing n keeps each name distinct. For example, n = 1 gives "Product 7919 1".
        out.writeText(0, QStringLiteral("Product %1 %2").arg((n * 7919) % 100003).arg(n));
        // Rows where n % 3 is not zero get "R", which is two rows in three. Rows 0, 3, 6 and so on
        // get "$".
        out.writeText(1, n % 3 ? QStringLiteral("R") : QStringLiteral("$"));
        // Mostly numbers, some as text, a few that are no number.
        if (n % 50 == 0)
            out.writeText(2, QStringLiteral("on request"));
        else if (n % 10 == 0)
            out.writeText(2, QString::number(n % 997 + 0.5));
        else
            out.writeNumber(2, (n % 997) + 0.25);
        // The notes cycle through 40 values.
        out.writeText(3, QStringLiteral("Note %1").arg(n % 40));
    }
    // A failure to close is fatal, so no benchmark times a partly written workbook.
    if (!out.close(&error))
        qFatal("%s", qPrintable(error));
    return path;
}

// Deletes every row of TABLE13 in a committed transaction, so each import starts from an empty
// table.
void emptyPrices()
{
    Database& db = *Databases::shared();
    Transaction t(db);
    must(db.exec(QStringLiteral("DELETE FROM TABLE13")));
    must(t.commit());
}

void BM_PriceImport(benchmark::State& state)
{
    const QString path = pricesWorkbook();
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        emptyPrices();
        state.ResumeTiming();
        // The count must equal kPrices even though every fiftieth price is "on request". The
        // import keeps rows whose price is not a number.
        int inserted = 0;
        QString error;
        if (!PriceList::import(db, path, &inserted, &error))
            state.SkipWithError(qPrintable(error));
        if (inserted != kPrices)
            state.SkipWithError("wrong number of rows");
    }
    state.counters["rows"] = kPrices;
}

void BM_PriceImportFloor(benchmark::State& state)
{
    const QString path = pricesWorkbook();
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        emptyPrices();
        state.ResumeTiming();
        SheetTable table;
        QString error;
        if (!WorkbookReader::readTable(path, PriceList::sheetName(), PriceList::headings(), &table, &error))
            state.SkipWithError(qPrintable(error));
        Transaction t(db);
        // Cells bind by position: the first goes to TEXT01, the second (currency) to TEXT03, the
        // third (price) to TEXT02 and the fourth to MEMO01.
        SqliteStatement insert(
            db.handle(), QStringLiteral("INSERT INTO TABLE13 (TEXT01, TEXT03, TEXT02, MEMO01) VALUES (?, ?, ?, ?)"));
        for (const QVariantList& row : table.rows) {
            must(insert.bindAll(row));
            must(insert.run());
            // The reset lets the same prepared statement run again with the next row's bindings.
            insert.reset();
        }
        // Only prices stored as integer or real are rewritten, as text with two decimals: 12.25
        // becomes '12.25' and 3 becomes '3.00'. Other values stay as they are.
        must(db.exec(QStringLiteral("UPDATE TABLE13 SET TEXT02 = printf('%.2f', TEXT02) "
                                    "WHERE typeof(TEXT02) IN ('integer', 'real')")));
        // The inserts and the formatting UPDATE share one transaction.
        must(t.commit());
    }
}

// 50,000 products, every other one holding "pen": the 25,000 a search finds.
void fillForDelete()
{
    // Called here too, since this can run before any workbook has been built.
    setUp();
    Database& db = *Databases::shared();
    Transaction t(db);
    must(db.exec(QStringLiteral("DELETE FROM TABLE13")));
    SqliteStatement insert(db.handle(), QStringLiteral("INSERT INTO TABLE13 (TEXT01, TEXT02) VALUES (?, '1.00')"));
    for (int n = 0; n < kPrices; ++n) {
        // Odd n gives "pen 1", "pen 3" and so on, and even n gives "ink 0". LIKE '%pen%' matches
        // exactly the 25,000 odd rows.
        must(insert.bindAll(
            {QStringLiteral("%1 %2").arg(n % 2 ? QStringLiteral("pen") : QStringLiteral("ink")).arg(n)}));
        must(insert.run());
        insert.reset();
    }
    must(t.commit());
}

void BM_DeleteFound(benchmark::State& state)
{
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        // Refilling, running the search and checking its count are all untimed. Only the deletion
        // and the list's refresh afterwards are measured.
        fillForDelete();
        RecordSet list(&db);
        list.setRecordSource(PriceList::searchSql(), PriceList::searchParameters(QStringLiteral("pen")));
        list.setUpdatableTable(QStringLiteral("TABLE13"));
        must(list.refresh());
        if (list.recordCount() != kPrices / 2)
            state.SkipWithError("wrong number of found rows");
        state.ResumeTiming();
        QString error;
        if (!PriceList::deleteRows(db, list.rowIds(), &error) || !list.refresh())
            state.SkipWithError(qPrintable(error));
    }
}

void BM_DeleteFoundFloor(benchmark::State& state)
{
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        fillForDelete();
        QStringList ids;
        // The ids are collected untimed with the same substring match as the search.
        SqliteStatement found(db.handle(), QStringLiteral("SELECT rowid FROM TABLE13 WHERE TEXT01 LIKE '%pen%'"));
        while (found.next())
            ids << QString::number(sqlite3_column_int64(found.handle(), 0));
        // All 25,000 ids are written into one DELETE as literal text. Building the string is
        // untimed.
        const QString sql = QStringLiteral("DELETE FROM TABLE13 WHERE rowid IN (%1)").arg(ids.join(QLatin1Char(',')));
        state.ResumeTiming();
        Transaction t(db);
        must(db.exec(sql));
        must(t.commit());
    }
}

// The sales sheet of the benchmarks: mostly numbers and dates, some text
// repeated from 500 values, as an accounting program writes it.
QString salesWorkbook(int rows = kSales)
{
    // Cached by row count, so the 20,000 and 200,000 row sheets are each built once per process.
    static QHash<int, QString> made;
    if (made.contains(rows))
        return made.value(rows);
    setUp();
    const QString path =
        HomeFolder::filePath(rows == kSales ? QStringLiteral("Sales.xlsx") : QStringLiteral("Sales%1.xlsx").arg(rows));
    WorkbookStream out;
    QString error;
    if (!out.open(path, QStringLiteral("Sales"), &error) ||
        !out.addSheet(QStringLiteral("Sales"), QStringLiteral("Calibri"), 11, {}, &error))
        qFatal("%s", qPrintable(error));
    out.writeText(0, QStringLiteral("Account"));
    out.writeText(1, QStringLiteral("Invoice Date"));
    // Columns 2 to 11 are headed "Column 3" to "Column 12".
    for (int c = 2; c < kSalesColumns; ++c)
        out.writeText(c, QStringLiteral("Column %1").arg(c + 1));
    const QDate first(2023, 1, 1);
    for (int n = 0; n < rows; ++n) {
        out.nextRow();
        out.writeNumber(0, 1000 + (n * 37) % kAccounts);
        // The dates cycle through 1100 consecutive days from the first one.
        out.writeDate(1, first.addDays(n % 1100));
        for (int c = 2; c < kSalesColumns; ++c) {
            // Columns 3, 6 and 9 hold text drawn from 500 values; the other seven hold numbers.
            // For n = 3 and c = 2, the number is 3 * 0.5 + 2 = 3.5.
            if (c % 3 == 0)
                out.writeText(c, QStringLiteral("Item %1").arg((n + c) % 500));
            else
                out.writeNumber(c, (n % 1000) * 0.5 + c);
        }
    }
    if (!out.close(&error))
        qFatal("%s", qPrintable(error));
    // The path is cached only after a successful close.
    made.insert(rows, path);
    return path;
}

SalesFigures::Source salesSource()
{
    // The sheet name and the two headings match what salesWorkbook writes.
    return {salesWorkbook(), QStringLiteral("Sales"), QStringLiteral("Invoice Date"), QStringLiteral("Account")};
}

// The most rows an .xls sheet holds, less its heading.
constexpr int kXlsSales = 65000;

// Built once by running the Python script from the benchmark sources with the path and the row
// count. A non-zero exit status is fatal.
SalesFigures::Source xlsSource()
{
    static QString path;
    if (path.isEmpty()) {
        setUp();
        path = HomeFolder::filePath(QStringLiteral("Sales.xls"));
        const int status = QProcess::execute(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TAVREL_BENCH_SOURCE "/make_sales_xls.py"), path, QString::number(kXlsSales)});
        if (status != 0)
            qFatal("make_sales_xls.py failed");
    }
    return {path, QStringLiteral("Sales"), QStringLiteral("Invoice Date"), QStringLiteral("Account")};
}

void BM_SalesImport(benchmark::State& state)
{
    // range(0) picks the source: 0 selects the 200,000-row .xlsx and 1 the 65,000-row .xls.
    const SalesFigures::Source source = state.range(0) ? xlsSource() : salesSource();
    Database& user = *Databases::user();
    for (auto _ : state) {
        QString error;
        if (!SalesFigures::import(user, source, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = state.range(0) ? kXlsSales : kSales;
}

// Reading the rows as they come and one raw prepared insert of each into a
// table of untyped columns, in one transaction.
void BM_SalesImportFloor(benchmark::State& state)
{
    const SalesFigures::Source source = state.range(0) ? xlsSource() : salesSource();
    Database& user = *Databases::user();
    for (auto _ : state) {
        WorkbookReader reader;
        QString error;
        if (!reader.open(source.workbook, &error))
            state.SkipWithError(qPrintable(error));
        Transaction t(user);
        // FLOOR is dropped and created again inside the transaction, so every pass inserts into an
        // empty table.
        must(user.exec(QStringLiteral("DROP TABLE IF EXISTS FLOOR")));
        QStringList columns, marks;
        for (int c = 0; c < kSalesColumns; ++c) {
            columns << QStringLiteral("C%1").arg(c);
            marks << QStringLiteral("?");
        }
        // The columns C0 to C11 have no declared types, so each value keeps the type it was bound
        // with.
        must(user.exec(QStringLiteral("CREATE TABLE FLOOR (%1)").arg(columns.join(QLatin1Char(',')))));
        SqliteStatement insert(user.handle(),
                               QStringLiteral("INSERT INTO FLOOR VALUES (%1)").arg(marks.join(QLatin1Char(','))));
        // The first row the reader passes is the heading, and it is skipped.
        bool heading = true;
        int rows = 0;
        const bool read = reader.forEachRow(
            source.sheet,
            [&](int, const QVariantList& cells) {
                if (heading) {
                    heading = false;
                    return true;
                }
                must(insert.bindAll(cells));
                must(insert.run());
                insert.reset();
                ++rows;
                return true;
            },
            &error);
        // The count must equal the sheet's data rows, which is the heading excluded.
        if (!read || rows != (state.range(0) ? kXlsSales : kSales))
            state.SkipWithError(read ? "wrong number of rows" : qPrintable(error));
        must(t.commit());
    }
}

// The sales import of a sheet of the given rows in a process of its own, so
// that its peak resident size is its own; -1 when it failed.
long salesPeakKilobytes(int rows)
{
    const QString workbook = salesWorkbook(rows);
    // A home of its own, so the child's User.db is not the one this process uses.
    static const QString home = DataGenerator::temporaryHome(1, 31);
    // Runs this program again as a child with the three flags that main reads, so the child goes
    // straight to runSalesPeakChild.
    return bench::childPeakKilobytes({QStringLiteral("--sales-peak=%1").arg(workbook),
                                      QStringLiteral("--rows=%1").arg(rows), QStringLiteral("--home=%1").arg(home)});
}

void BM_SalesImportPeakMemory(benchmark::State& state)
{
    long small = 0, large = 0;
    for (auto _ : state) {
        // The 20,000-row and 200,000-row peaks are measured in separate children, and both go to
        // reportPeaks under the given counter names.
        small = salesPeakKilobytes(kSales / 10);
        large = salesPeakKilobytes(kSales);
    }
    bench::reportPeaks(state, small, large, "peak_20k_kB", "peak_200k_kB");
}

int runSalesPeakChild(const QString& workbook, int rows, const QString& home)
{
    // The home is set before the user database is fetched.
    HomeFolder::setCurrent(home);
    Database* user = Databases::user();
    QString error;
    if (!user ||
        !SalesFigures::import(
            *user, {workbook, QStringLiteral("Sales"), QStringLiteral("Invoice Date"), QStringLiteral("Account")},
            &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The import must have brought in every data row of the sheet. Otherwise the child fails and
    // prints no peak.
    if (user->scalar(QStringLiteral("SELECT count(*) FROM SALES")).toInt() != rows) {
        std::fprintf(stderr, "wrong number of rows imported\n");
        return 1;
    }
    // The peak is printed only after a successful import, and the exit status is 0.
    bench::printOwnPeakKilobytes();
    return 0;
}

// Imports the 200,000-row sheet once per process. It is fatal unless the figures query plan uses
// SALES_ACCOUNT, so both figures benchmarks measure the indexed path.
void importSalesOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QString error;
    if (!SalesFigures::import(*Databases::user(), salesSource(), &error))
        qFatal("%s", qPrintable(error));
    const QString plan =
        SalesFigures::queryPlan(*Databases::user(), QStringLiteral("Account"), QStringLiteral("Invoice Date"));
    if (!plan.contains(QStringLiteral("USING INDEX SALES_ACCOUNT")))
        qFatal("the figures do not use the account index: %s", qPrintable(plan));
}

void BM_CompanyFigures(benchmark::State& state)
{
    importSalesOnce();
    // The record set is opened once; each iteration refreshes it for account 1777.
    RecordSet figures(Databases::user());
    figures.setRecordSource(SalesFigures::figuresSql(QStringLiteral("Account"), QStringLiteral("Invoice Date")),
                            {QStringLiteral("1777")});
    for (auto _ : state) {
        if (!figures.refresh() || !figures.hasCurrent())
            state.SkipWithError("no figures");
        benchmark::DoNotOptimize(figures.value(0));
    }
}

void BM_CompanyFiguresFloor(benchmark::State& state)
{
    importSalesOnce();
    // Prepared once; each pass binds, steps only the first row (the latest invoice date) and
    // resets.
    SqliteStatement query(Databases::user()->handle(),
                          QStringLiteral("SELECT * FROM SALES WHERE Account = ? ORDER BY \"Invoice Date\" DESC"));
    for (auto _ : state) {
        must(query.bindAll({QStringLiteral("1777")}));
        if (!query.next())
            state.SkipWithError("no figures");
        benchmark::DoNotOptimize(sqlite3_column_text(query.handle(), 0));
        // The reset lets the next pass bind and step again from the start.
        query.reset();
    }
}

} // namespace

// Fixed small iteration counts, since every pass refills or re-imports tens of thousands of rows.
BENCHMARK(BM_PriceImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PriceImportFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFound)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFoundFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
// Argument 0: 200,000 rows of .xlsx; 1: 65,000 rows of .xls.
BENCHMARK(BM_SalesImport)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
// Takes the same two arguments as BM_SalesImport.
BENCHMARK(BM_SalesImportFloor)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
BENCHMARK(BM_SalesImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompanyFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompanyFiguresFloor)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString peakWorkbook, home;
    int rows = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // "--sales-peak=" is 13 characters, so mid(13) leaves the workbook path; "--rows=" and
        // "--home=" are 7 each.
        if (arg.startsWith(QLatin1String("--sales-peak=")))
            peakWorkbook = arg.mid(13);
        else if (arg.startsWith(QLatin1String("--rows=")))
            rows = arg.mid(7).toInt();
        else if (arg.startsWith(QLatin1String("--home=")))
            home = arg.mid(7);
    }
    // In child mode only the import runs, and the benchmark library is never initialised.
    if (!peakWorkbook.isEmpty())
        return runSalesPeakChild(peakWorkbook, rows, home);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
