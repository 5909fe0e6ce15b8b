// What a screen costs while the user does nothing: the processor time of
// 5 s of an idle project screen against 5 s of the idle main menu, the
// floor, in the same run. Timers that set texts only when they change keep
// the two alike.
#include "DataGenerator.h"
#include "companies/CompaniesModule.h"
#include "contacts/ContactsModule.h"
#include "projects/ProjectsModule.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace tavrel;

namespace {

constexpr int kIdleMilliseconds = 5000;

void prepare()
{
    static bool made = false;
    if (made)
        return;
    HomeFolder::setCurrent(DataGenerator::temporaryHome(200, 5));
    StartUp::registerShellScreens();
    registerCompanyScreens();
    registerContactScreens();
    registerProjectScreens();
    made = true;
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor seconds spent while the event loop runs idle for the period.
// Processor seconds spent while the program waits the period out, handling
// its events every 5 ms as an idle event loop would (the polling costs the
// floor as much as the screen).
double idleCost()
{
    QElapsedTimer wall;
    wall.start();
    const double before = processSeconds();
    while (wall.elapsed() < kIdleMilliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return processSeconds() - before;
}

void measure(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(idleCost());
}

void BM_IdleMenu(benchmark::State& state)
{
    prepare();
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.show(QStringLiteral("FormMenu"));
    measure(state);
    // Hidden, not closed: closing the menu ends the program.
    screens.hide(QStringLiteral("FormMenu"));
}

// The company screen stays loaded, hidden, behind every screen of one
// company; its own timer is part of what the project screen costs.
void BM_IdleCompanies(benchmark::State& state)
{
    prepare();
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.run(QStringLiteral("OpenCompanies"));
    measure(state);
    screens.hide(QStringLiteral("FormCompanies"));
}

void BM_IdleProjects(benchmark::State& state)
{
    prepare();
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.run(QStringLiteral("OpenCompanies"));
    screens.run(QStringLiteral("ShowProjects"));
    if (!screens.isVisible(QStringLiteral("FormProjects"))) {
        state.SkipWithError("the project screen did not open");
        return;
    }
    measure(state);
    screens.unload(QStringLiteral("FormProjects"));
    screens.hide(QStringLiteral("FormCompanies"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The time reported is processor time, not the 5 s each iteration waits.
BENCHMARK(BM_IdleMenu)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCompanies)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleProjects)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As in the program: closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ScreenRegistry::instance().reset();
    Databases::closeAll();
    return 0;
}
