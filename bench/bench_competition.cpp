// Competitor products at 50,000 rows, each against its floor in the same run:
// the import of a sheet with 5% duplicate lines (display texts included)
// against reading the workbook and a raw prepared insert of the distinct
// rows; the rebuild of the display texts against one raw UPDATE; the product
// pick list's completion per keystroke against the bare indexed lookup; the
// Unicode-aware search against SQLite's ASCII LIKE.
#include "DataGenerator.h"
#include "Must.h"
#include "competition/CompetitorProducts.h"
#include "office/SheetImport.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"
#include "store/ReplicationSchema.h"
#include "store/SqliteStatement.h"
#include "store/Transaction.h"

#include <QDir>
#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tavrel;

namespace {

constexpr int kRows = 50000;
// 50000 / 20 = 2500 duplicate lines, leaving 47,500 distinct rows.
constexpr int kDuplicates = kRows / 20;

QString product(int n)
{
    // Words in a mixed order, so that the list is not already sorted by them.
    static const char* const words[] = {"Shine", "Seife", "Brillo", "Klar", "Müller", "Zest", "Omega", "Aqua"};
    // Since 7 and 8 share no factor, the word index cycles through all eight words. The trailing n
    // keeps every name distinct, e.g. n = 1 gives words[7] and 7919, so "Aqua 7919 1".
    return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(words[(n * 7) % 8])).arg((n * 7919) % 100003).arg(n);
}

// The workbook path and the distinct rows, which serve as the expected import count and the
// floor's insert data.
struct Fixture
{
    QString workbook;
    QList<QStringList> distinct;
};

const Fixture& fixture()
{
    static Fixture f;
    // A non-empty path marks the fixture as built, so the workbook is written only once per run.
    if (!f.workbook.isEmpty())
        return f;
    HomeFolder::setCurrent(DataGenerator::temporaryHome(100, 23));
    Database& db = *Databases::shared();
    must(ReplicationSchema::install(db));
    f.workbook = HomeFolder::filePath(QStringLiteral("Competition.xlsx"));
    // Tab-separated text with CRLF line ends, with the headings line first.
    QString text = CompetitorProducts::headings().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (int n = 0; n < kRows - kDuplicates; ++n) {
        const QStringList row{product(n), QStringLiteral("Rival %1").arg(n % 300),
                              QStringLiteral("Ours %1").arg(n % 90)};
        f.distinct << row;
        text += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    for (int n = 0; n < kDuplicates; ++n)
        text += f.distinct.at((n * 13) % f.distinct.size()).join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    SheetLayout layout;
    layout.sheetName = CompetitorProducts::sheetName();
    QString error;
    // Any write failure ends the program.
    if (!WorkbookWriter::writeTable(f.workbook, text, layout, layout.sheetName, &error))
        qFatal("%s", qPrintable(error));
    return f;
}

void emptyProducts()
{
    Database& db = *Databases::shared();
    Transaction t(db);
    must(db.exec(QStringLiteral("DELETE FROM TABLE11")));
    must(t.commit());
}

void BM_Import(benchmark::State& state)
{
    const Fixture& f = fixture();
    Database& db = *Databases::shared();
    const SheetImport products = CompetitorProducts::import(f.workbook);
    for (auto _ : state) {
        // Emptying the table is untimed, so each import starts from an empty table and only the
        // import is measured.
        state.PauseTiming();
        emptyProducts();
        state.ResumeTiming();
        SheetImport::Stored stored;
        QString error;
        if (!products.run(db, &stored, &error))
            state.SkipWithError(qPrintable(error));
        // The import must drop every duplicate line, storing exactly 47,500 rows.
        if (stored.inserted != f.distinct.size())
            state.SkipWithError("wrong number of rows");
    }
    state.counters["rows"] = static_cast<double>(f.distinct.size());
}

void BM_ImportFloor(benchmark::State& state)
{
    const Fixture& f = fixture();
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        emptyProducts();
        state.ResumeTiming();
        SheetTable table;
        QString error;
        // Reading the workbook is timed. The rows are then inserted from the fixture's distinct
        // list, so the floor does no duplicate detection.
        if (!WorkbookReader::readTable(f.workbook, CompetitorProducts::sheetName(), CompetitorProducts::headings(),
                                       &table, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(table.rows.size());
        Transaction t(db);
        // TEXT04 is built in SQL from the product and the rival, so the product and rival are
        // bound twice, e.g. "Shine 0 0 From: Rival 0".
        SqliteStatement insert(db.handle(), QStringLiteral("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT03, TEXT04) "
                                                           "VALUES (?, ?, ?, ? || ' From: ' || ?)"));
        for (const QStringList& row : f.distinct) {
            must(insert.bindAll({row.at(0), row.at(1), row.at(2), row.at(0), row.at(1)}));
            must(insert.run());
            // Resetting lets the one prepared statement be reused for every row.
            insert.reset();
        }
        must(t.commit());
    }
}

void fillProducts()
{
    const Fixture& f = fixture();
    Database& db = *Databases::shared();
    // Skips the import when the table already holds the distinct count, so the later benchmarks
    // share one filled table.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM TABLE11")).toInt() == f.distinct.size())
        return;
    emptyProducts();
    QString error;
    if (!CompetitorProducts::import(f.workbook).run(db, nullptr, &error))
        qFatal("%s", qPrintable(error));
}

void BM_RebuildDisplayTexts(benchmark::State& state)
{
    fillProducts();
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing TEXT04 is untimed, so each rebuild starts with every display text NULL.
        must(db.exec(QStringLiteral("UPDATE TABLE11 SET TEXT04 = NULL")));
        state.ResumeTiming();
        Transaction t(db);
        QString error;
        if (!CompetitorProducts::rebuildDisplayTexts(db, &error))
            state.SkipWithError(qPrintable(error));
        must(t.commit());
    }
}

void BM_RebuildDisplayTextsFloor(benchmark::State& state)
{
    fillProducts();
    Database& db = *Databases::shared();
    for (auto _ : state) {
        state.PauseTiming();
        must(db.exec(QStringLiteral("UPDATE TABLE11 SET TEXT04 = NULL")));
        state.ResumeTiming();
        Transaction t(db);
        // The floor is the same concatenation as one statement over all rows.
        must(db.exec(QStringLiteral("UPDATE TABLE11 SET TEXT04 = TEXT01 || ' From: ' || TEXT02")));
        must(t.commit());
    }
}

// What a user types, one keystroke at a time.
const QStringList& keystrokes()
{
    // Every prefix of each word: 8 + 8 + 6 = 22 entries. The lower-case ones still match the
    // capitalised products because both sides compare without case.
    static const QStringList typed = [] {
        QStringList list;
        for (const QString& word : {QStringLiteral("Müller 4"), QStringLiteral("seife 77"), QStringLiteral("zest 1")})
            for (int n = 1; n <= word.size(); ++n)
                list << word.left(n);
        return list;
    }();
    return typed;
}

void BM_ProductCompletion(benchmark::State& state)
{
    fillProducts();
    RecordSet products(Databases::shared());
    // Rows are ordered by the same case-insensitive rule that findFirst is given.
    products.setRecordSource(
        QStringLiteral("SELECT TEXT04 FROM TABLE11 WHERE TEXT04 IS NOT NULL ORDER BY TEXT04 COLLATE NOCASE"));
    must(products.refresh());
    qsizetype n = 0;
    for (auto _ : state) {
        // n++ modulo 22 walks the keystrokes in order and wraps around.
        const int position = products.findFirst(QStringLiteral("TEXT04"), keystrokes().at(n++ % keystrokes().size()),
                                                RecordSet::Order::NoCase);
        benchmark::DoNotOptimize(position);
    }
}

void BM_ProductCompletionFloor(benchmark::State& state)
{
    fillProducts();
    SqliteStatement lookup(Databases::shared()->handle(),
                           QStringLiteral("SELECT rowid FROM TABLE11 WHERE TEXT04 >= ? COLLATE NOCASE "
                                          "ORDER BY TEXT04 COLLATE NOCASE LIMIT 1"));
    qsizetype n = 0;
    for (auto _ : state) {
        must(lookup.bindAll({keystrokes().at(n++ % keystrokes().size())}));
        lookup.next();
        benchmark::DoNotOptimize(lookup.int64(0));
        // Reset so the statement can be bound again on the next keystroke.
        lookup.reset();
    }
}

int countSearch(sqlite3* handle, const QString& text)
{
    // Wrapping the search in count(*) makes it walk the whole result. The statement is prepared
    // inside each call, on both connections alike.
    SqliteStatement search(handle, QStringLiteral("SELECT count(*) FROM (%1)").arg(CompetitorProducts::searchSql()));
    must(search.bindAll(CompetitorProducts::searchParameters(text)));
    search.next();
    return static_cast<int>(search.int64(0));
}

void BM_Search(benchmark::State& state)
{
    fillProducts();
    for (auto _ : state)
        benchmark::DoNotOptimize(countSearch(Databases::shared()->handle(), QStringLiteral("ours 4")));
}

void BM_SearchAsciiLikeFloor(benchmark::State& state)
{
    fillProducts();
    // A bare connection keeps SQLite's own LIKE.
    sqlite3* raw = nullptr;
    // A read-only connection to the same database file, so both benchmarks run the identical query
    // and differ only in their LIKE.
    sqlite3_open_v2(QFile::encodeName(HomeFolder::sharedDatabasePath()).constData(), &raw, SQLITE_OPEN_READONLY,
                    nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(countSearch(raw, QStringLiteral("ours 4")));
    sqlite3_close_v2(raw);
}

} // namespace

// The import and rebuild benchmarks run a fixed few iterations, since each one rewrites the whole
// table.
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildDisplayTexts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RebuildDisplayTextsFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProductCompletion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductCompletionFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAsciiLikeFloor)->Unit(benchmark::kMillisecond);
