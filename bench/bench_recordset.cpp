// Opening the company screen's list of all active companies (its own query,
// parameters and updatable table, as CompanyList gives them), against the
// floor of the same work: the bare SQLite C API stepping the same keyset
// query (the row ids in the list's order, same WHERE, same bound value, same
// collation) into a vector, and reading the first row. Memory is what the
// process's resident set grows by while the list is open.
#include "DataGenerator.h"
#include "Must.h"
#include "companies/CompanyLists.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <vector>

using namespace tavrel;

namespace {

const CompanyList& activeCompanies()
{
    static const CompanyList list = CompanyList::of(false, CompanyList::allCompanies());
    return list;
}

// The same rows in the same order, only their ids.
const char* kKeyset = "SELECT rowid FROM TABLE01 WHERE TEXT20 = ? ORDER BY TEXT01 COLLATE NOCASE";
const char* kFirstRow = "SELECT * FROM TABLE01 WHERE rowid = ?";

QString benchHome(int companies)
{
    return DataGenerator::temporaryHome(companies, 7);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Gives freed memory back first, so the growth is what the open list holds
// and not what earlier work left in the allocator.
qint64 settledResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

void openProductList(RecordSet& rs)
{
    rs.setRecordSource(activeCompanies().sql, activeCompanies().parameters);
    rs.setUpdatableTable(QStringLiteral("TABLE01"));
    if (!rs.refresh())
        qFatal("%s", qPrintable(rs.lastError()));
}

void BM_CompanyListOpen(benchmark::State& state)
{
    const QString home = benchHome(static_cast<int>(state.range(0)));
    Database db;
    if (!db.open(home + "/TAVREL.db"))
        qFatal("%s", qPrintable(db.lastError()));
    int rows = 0;
    for (auto _ : state) {
        RecordSet rs(&db);
        openProductList(rs);
        benchmark::DoNotOptimize(rs.value(QStringLiteral("TEXT01")));
        rows = rs.recordCount();
    }
    // One more list, held open while the resident set is measured.
    const qint64 before = settledResidentBytes();
    {
        RecordSet rs(&db);
        openProductList(rs);
        const qint64 growth = residentBytes() - before;
        state.counters["rss_growth_bytes"] = static_cast<double>(growth);
        state.counters["rss_bytes_per_row"] = rows ? static_cast<double>(growth) / rows : 0.0;
    }
    state.counters["rows"] = rows;
}

void BM_FloorKeysetQuery(benchmark::State& state)
{
    const QString home = benchHome(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((home + "/TAVREL.db").toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open the benchmark database");
    const QByteArray state_ = activeCompanies().parameters.at(0).toString().toUtf8();
    auto open = [&](std::vector<qint64>& ids) {
        sqlite3_stmt* keys = nullptr;
        sqlite3_prepare_v2(db, kKeyset, -1, &keys, nullptr);
        sqlite3_bind_text(keys, 1, state_.constData(), static_cast<int>(state_.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(keys) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(keys, 0));
        sqlite3_finalize(keys);
        sqlite3_stmt* first = nullptr;
        sqlite3_prepare_v2(db, kFirstRow, -1, &first, nullptr);
        sqlite3_bind_int64(first, 1, ids.empty() ? 0 : ids.front());
        if (sqlite3_step(first) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(first, 1));
        sqlite3_finalize(first);
    };
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<qint64> ids;
        open(ids);
        rows = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    const qint64 before = settledResidentBytes();
    {
        std::vector<qint64> ids;
        open(ids);
        const qint64 growth = residentBytes() - before;
        state.counters["rss_growth_bytes"] = static_cast<double>(growth);
        state.counters["rss_bytes_per_row"] = rows ? static_cast<double>(growth) / rows : 0.0;
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(db);
}

void BM_CompanyListMoveThroughFirstPage(benchmark::State& state)
{
    // Scrolling the list: moving row by row through the first 50 rows.
    const QString home = benchHome(static_cast<int>(state.range(0)));
    Database db;
    must(db.open(home + "/TAVREL.db"));
    RecordSet rs(&db);
    openProductList(rs);
    for (auto _ : state) {
        must(rs.moveFirst());
        for (int i = 0; i < 50; ++i) {
            benchmark::DoNotOptimize(rs.value(QStringLiteral("TEXT01")));
            must(rs.moveNext());
        }
    }
}

} // namespace

// Each scale's floor runs right after the product, on the same file.
BENCHMARK(BM_CompanyListOpen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorKeysetQuery)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompanyListMoveThroughFirstPage)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompanyListOpen)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorKeysetQuery)->Arg(1000000)->Unit(benchmark::kMillisecond);
