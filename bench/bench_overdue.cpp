// Overdue visits at 100,000 companies, 30,000 of them overdue: the screen's
// update of every active company's figure and its list to the first row,
// against its floor, one raw UPDATE in one transaction and the same list.
#include "DataGenerator.h"
#include "projects/FormOverdue.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"
#include "store/Transaction.h"

#include <QApplication>

#include <benchmark/benchmark.h>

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
        db.exec(
            QStringLiteral("UPDATE TABLE01 SET TEXT20 = 'Company', NUMBER01 = 30, DATE01 = CASE WHEN AUTONUMBER % 10 "
                           "< 3 THEN ? ELSE ? END"),
            {kToday.addDays(-60), kToday.addDays(-10)});
        made = true;
    }
    return *Databases::shared();
}

void resetFigures(Database& db)
{
    db.exec(QStringLiteral("UPDATE TABLE01 SET NUMBER02 = 0"));
}

QString figures(Database& db)
{
    return db
        .scalar(QStringLiteral("SELECT group_concat(AUTONUMBER || ':' || NUMBER02) FROM (SELECT AUTONUMBER, "
                               "NUMBER02 FROM TABLE01 ORDER BY AUTONUMBER)"))
        .toString();
}

const QString kListSql = QStringLiteral(
    "SELECT TEXT01 AS [COMPANY], TEXT13 AS [DIVISION], TEXT18 AS [SALES PERSON], DATE01 AS [DATE LAST VISITED], "
    "NUMBER01 AS [VISIT FREQUENCY], NUMBER02 AS [DAYS OVERDUE], TEXT21 AS [SCHEDULED APPOINTMENT] FROM TABLE01 "
    "WHERE TEXT20 = ? AND NUMBER01 > 0 AND NUMBER02 > 0 ORDER BY TEXT01");

bool rawUpdate(Database& db)
{
    Transaction transaction(db);
    const bool ok = db.exec(
        QStringLiteral("UPDATE TABLE01 SET NUMBER02 = max(0, CAST(julianday(?) - julianday(DATE01) AS INTEGER) - "
                       "CAST(NUMBER01 AS INTEGER)) WHERE TEXT20 = 'Company' AND DATE01 IS NOT NULL AND NUMBER01 <> 0"),
        {kToday});
    return ok && transaction.commit();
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
    // The floor does the same work: its figures equal the screen's.
    resetFigures(db);
    FormOverdue screen;
    screen.calculate();
    const QString byScreen = figures(db);
    resetFigures(db);
    rawUpdate(db);
    if (figures(db) != byScreen) {
        state.SkipWithError("the raw update and the screen disagree");
        return;
    }
    int listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetFigures(db);
        state.ResumeTiming();
        rawUpdate(db);
        RecordSet list(&db);
        list.setRecordSource(kListSql, {QStringLiteral("Company")});
        list.refresh();
        listed = list.recordCount();
        benchmark::DoNotOptimize(list.value(0));
    }
    state.counters["listed"] = listed;
}

} // namespace

BENCHMARK(BM_OverdueScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverdueFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ScreenRegistry::instance().reset();
    return 0;
}
