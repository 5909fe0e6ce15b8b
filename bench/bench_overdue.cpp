// Overdue visits at 100,000 companies, 30,000 of them overdue: the screen's
// update of every active company's figure and its list to the first row,
// against its floor in the same run: the bare C API running one UPDATE that
// writes only the figures that change (as the screen does, since every write
// is a change to synchronise), then stepping the list's row ids in order and
// reading the first row.
#include "DataGenerator.h"
#include "Must.h"
#include "projects/FormOverdue.h"
#include "projects/OverdueVisits.h"
#include "shell/MessageBox.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

using namespace tavrel;

namespace {

const QDate kToday(2026, 12, 13);

Database& prepared()
{
    static bool made = false;
    if (!made) {
        HomeFolder::setCurrent(DataGenerator::temporaryHome(100000, 17));
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        Database& db = *Databases::shared();
        // Three companies in ten are overdue by 30 days; the others are not.
        must(db.exec(
            QStringLiteral("UPDATE TABLE01 SET TEXT20 = 'Company', NUMBER01 = 30, DATE01 = CASE WHEN AUTONUMBER % 10 "
                           "< 3 THEN ? ELSE ? END"),
            {kToday.addDays(-60), kToday.addDays(-10)}));
        made = true;
    }
    return *Databases::shared();
}

void resetFigures(Database& db)
{
    must(db.exec(QStringLiteral("UPDATE TABLE01 SET NUMBER02 = 0")));
}

QString figures(Database& db)
{
    return db
        .scalar(QStringLiteral("SELECT group_concat(AUTONUMBER || ':' || NUMBER02) FROM (SELECT AUTONUMBER, "
                               "NUMBER02 FROM TABLE01 ORDER BY AUTONUMBER)"))
        .toString();
}

// The figure is computed twice so that a row whose stored figure is already
// right is neither written nor journalled.
constexpr const char* kChangedOnly =
    "UPDATE TABLE01 SET NUMBER02 = max(0, CAST(julianday(?1) - julianday(DATE01) AS INTEGER) - CAST(NUMBER01 AS "
    "INTEGER)) WHERE TEXT20 = 'Company' AND DATE01 IS NOT NULL AND NUMBER01 <> 0 AND NUMBER02 IS NOT max(0, "
    "CAST(julianday(?1) - julianday(DATE01) AS INTEGER) - CAST(NUMBER01 AS INTEGER))";

// The floor's update; the number of rows it wrote, -1 on failure.
int rawUpdate(sqlite3* h)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, kChangedOnly, -1, &s, nullptr) != SQLITE_OK)
        return -1;
    const QByteArray today = kToday.toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(s, 1, today.constData(), static_cast<int>(today.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok ? sqlite3_changes(h) : -1;
}

struct RawList
{
    std::vector<qint64> keys;
    QString firstCompany;
};

// The list as a keyed record set has it: its row ids in order, and the first row.
RawList rawList(sqlite3* h)
{
    RawList list;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT rowid FROM TABLE01 WHERE TEXT20 = 'Company' AND NUMBER01 > 0 AND NUMBER02 > 0 "
                       "ORDER BY TEXT01",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        list.keys.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_stmt* first = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT TEXT01, TEXT13, TEXT18, DATE01, NUMBER01, NUMBER02, TEXT21 FROM TABLE01 WHERE rowid = ?",
                       -1, &first, nullptr);
    sqlite3_bind_int64(first, 1, list.keys.empty() ? 0 : list.keys.front());
    if (sqlite3_step(first) == SQLITE_ROW)
        list.firstCompany = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(first, 0)));
    sqlite3_finalize(first);
    return list;
}

void BM_OverdueScreen(benchmark::State& state)
{
    Database& db = prepared();
    int listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetFigures(db);
        state.ResumeTiming();
        FormOverdue screen;
        screen.calculate();
        listed = screen.overdue()->recordCount();
        benchmark::DoNotOptimize(screen.overdue()->value(0));
    }
    state.counters["listed"] = listed;
}

void BM_OverdueFloor(benchmark::State& state)
{
    Database& db = prepared();
    sqlite3* h = db.handle();
    // The floor does the same work: its figures, the rows it writes and its
    // list equal the screen's.
    resetFigures(db);
    int byScreenListed = 0;
    QString byScreenFirst;
    {
        FormOverdue screen;
        screen.calculate();
        byScreenListed = screen.overdue()->recordCount();
        byScreenFirst = screen.overdue()->value(0).toString();
    }
    const QString byScreen = figures(db);
    resetFigures(db);
    OverdueVisits::Result counted;
    QString error;
    if (!OverdueVisits::update(db, kToday, &counted, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    resetFigures(db);
    const int written = rawUpdate(h);
    const RawList checked = rawList(h);
    if (figures(db) != byScreen || written != counted.changed ||
        static_cast<int>(checked.keys.size()) != byScreenListed || checked.firstCompany != byScreenFirst) {
        state.SkipWithError("the raw update and the screen disagree");
        return;
    }
    // Run again on figures already right, it writes nothing, as the screen.
    if (rawUpdate(h) != 0) {
        state.SkipWithError("the raw update rewrites figures that are right");
        return;
    }
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetFigures(db);
        state.ResumeTiming();
        if (rawUpdate(h) < 0) {
            state.SkipWithError(sqlite3_errmsg(h));
            return;
        }
        const RawList list = rawList(h);
        listed = list.keys.size();
        benchmark::DoNotOptimize(list.firstCompany);
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["written"] = written;
}

} // namespace

BENCHMARK(BM_OverdueScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverdueFloor)->Unit(benchmark::kMillisecond);
