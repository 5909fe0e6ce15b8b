// Opening the list of all active companies, ordered by name, with the first
// row current, against the floor: the same query through the bare SQLite C
// API reading every column of every row.
#include "DataGenerator.h"
#include "Database.h"
#include "HomeFolder.h"
#include "RecordSet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tavrel;

namespace {

const char* kAllActive = "SELECT * FROM TABLE01 WHERE TEXT20 = 'Company' ORDER BY TEXT01";

QString benchHome(int companies)
{
    return DataGenerator::temporaryHome(companies, 7);
}

void BM_RecordSetOpenAllActive(benchmark::State& state)
{
    const QString home = benchHome(static_cast<int>(state.range(0)));
    Database db;
    if (!db.open(home + "/TAVREL.db"))
        qFatal("%s", qPrintable(db.lastError()));
    int rows = 0;
    for (auto _ : state) {
        RecordSet rs(&db);
        rs.setRecordSource(kAllActive);
        rs.refresh();
        benchmark::DoNotOptimize(rs.value("TEXT01"));
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
    // What the open list keeps per row: its row id.
    state.counters["bytes_per_row"] = sizeof(qint64);
}

void BM_FloorSqliteAllRows(benchmark::State& state)
{
    const QString home = benchHome(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2((home + "/TAVREL.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kAllActive, -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            }
            ++rows;
        }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(stmt);
    }
    state.counters["rows"] = rows;
    sqlite3_close(db);
}

void BM_RecordSetMoveThroughFirstPage(benchmark::State& state)
{
    // Scrolling a list: moving row by row through the first 50 rows.
    const QString home = benchHome(static_cast<int>(state.range(0)));
    Database db;
    db.open(home + "/TAVREL.db");
    RecordSet rs(&db);
    rs.setRecordSource(kAllActive);
    rs.refresh();
    for (auto _ : state) {
        rs.moveFirst();
        for (int i = 0; i < 50; ++i) {
            benchmark::DoNotOptimize(rs.value("TEXT01"));
            rs.moveNext();
        }
    }
}

} // namespace

BENCHMARK(BM_RecordSetOpenAllActive)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSqliteAllRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordSetMoveThroughFirstPage)->Arg(100000)->Unit(benchmark::kMicrosecond);
