// What the attachments screen costs while the user does nothing: the
// processor time of 10 s of the idle screen against the same wait with the
// screen's clock stopped, its floor, in the same run. Each waits in a real
// event loop, as the program does, so that nothing but the screens' own
// timers wakes the process. The screen's clock shows seconds and so ticks
// once a second; idle, it may cost at most a tenth more than the floor.
#include "DataGenerator.h"
#include "IdleCost.h"
#include "attachments/AttachmentsModule.h"
#include "companies/CompaniesModule.h"
#include "shell/BackgroundTask.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <optional>

using namespace tavrel;

namespace {

constexpr int kIdleMilliseconds = 10000;
constexpr double kMostOverFloor = 1.1;

std::optional<double> g_screen, g_floor;

// 50 companies, each with 20 attachments of files that exist.
bool prepare()
{
    static bool made = false;
    if (made)
        return true;
    HomeFolder::setCurrent(DataGenerator::temporaryHome(50, 7));
    StartUp::registerShellScreens();
    registerCompanyScreens();
    registerAttachmentScreens();
    Database* shared = Databases::shared();
    if (!shared)
        return false;
    const QString folder = HomeFolder::filePath(QStringLiteral("Attached"));
    QDir().mkpath(folder);
    for (int i = 0; i < 20; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("Offer %1.pdf").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n") < 0)
            return false;
        if (!shared->exec(QStringLiteral("INSERT INTO TABLE05 (NUMBER01, TEXT01, DATE01, MEMO01) SELECT AUTONUMBER, ?, "
                                         "'2026-11-' || printf('%02d', ? + 1), 'Offer' FROM TABLE01"),
                          {path, i}))
            return false;
    }
    made = true;
    return true;
}

// The attachments screen shown on the first company, its clock running;
// nullptr when it did not open so.
QTimer* openScreen()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.run(QStringLiteral("OpenCompanies"));
    screens.run(QStringLiteral("ShowAttachments"));
    QWidget* screen = screens.loaded(QStringLiteral("FormAttachments"));
    if (!screen || !screen->isVisible())
        return nullptr;
    // The look for the current attachment's file is over before the wait.
    while (BackgroundTask::running() > 0)
        BackgroundTask::waitForAll();
    auto* timer = screen->findChild<QTimer*>(QStringLiteral("TimerLoad"));
    return timer && timer->isActive() ? timer : nullptr;
}

void closeScreen()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.unload(QStringLiteral("FormAttachments"));
    screens.hide(QStringLiteral("FormCompanies"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void idle(benchmark::State& state, bool clockRunning, std::optional<double>* result)
{
    if (!prepare()) {
        state.SkipWithError("the home folder could not be made");
        return;
    }
    QTimer* timer = openScreen();
    if (!timer) {
        state.SkipWithError("the attachments screen did not open with its clock");
        closeScreen();
        return;
    }
    if (!clockRunning)
        timer->stop();
    // What opening left to do (the first paint, fonts, layouts) is over
    // before the idle wait is measured.
    idleCost(2000);
    for (auto _ : state) {
        const double cost = idleCost(kIdleMilliseconds);
        state.SetIterationTime(cost);
        *result = cost;
    }
    closeScreen();
}

void BM_IdleAttachments(benchmark::State& state)
{
    idle(state, true, &g_screen);
}

void BM_IdleAttachmentsFloor(benchmark::State& state)
{
    idle(state, false, &g_floor);
}

// The screen against its floor, both measured above in this run.
void BM_IdleAttachmentsOverFloor(benchmark::State& state)
{
    for (auto _ : state) {
    }
    if (!g_screen || !g_floor || *g_floor <= 0) {
        state.SkipWithError("the screen and its floor are measured in the same run");
        return;
    }
    const double ratio = *g_screen / *g_floor;
    state.counters["screen_ms"] = *g_screen * 1000;
    state.counters["floor_ms"] = *g_floor * 1000;
    state.counters["ratio"] = ratio;
    if (ratio > kMostOverFloor)
        state.SkipWithError("the idle screen costs more than 1.1 times its floor");
}

} // namespace

// The time reported is processor time, not the 10 s each iteration waits.
BENCHMARK(BM_IdleAttachments)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAttachmentsFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAttachmentsOverFloor)->Iterations(1);
