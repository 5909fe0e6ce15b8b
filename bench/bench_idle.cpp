// What a screen costs while the user does nothing: the processor time of
// 5 s of the idle project screen against its floor in the same run, and of
// the idle main menu and company screen beside them. Each waits in a real
// event loop, as the program does, so that nothing but the screens' own
// timers wakes the process.
//
// The floor is the least work that shows the user the same thing. Idle, the
// only thing on the project screen that changes is its clock's seconds (the
// entry date and the caption follow the current project and company, which do
// not move while nobody works); the screen's timer looks ten times a second.
// The floor stops that timer and sets the same clock text once a second, just
// after the second turns, and otherwise sleeps. Before timing, the texts the
// floor leaves are checked against the texts the screen's own timer shows.
#include "DataGenerator.h"
#include "IdleCost.h"
#include "companies/CompaniesModule.h"
#include "contacts/ContactsModule.h"
#include "projects/ProjectsModule.h"
#include "shell/MessageBox.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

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

void measure(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(idleCost(kIdleMilliseconds));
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

// The floor's clock: the screen's clock text set once a second, just after
// the second turns.
class SecondsClock : public QObject
{
public:
    explicit SecondsClock(QLabel* label) : m_label(label)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &SecondsClock::tick);
    }
    void tick()
    {
        const QDateTime now = Clock::now();
        m_label->setText(ScreenClock::text(now));
        m_timer.start(1000 - now.time().msec() + 1);
    }
    void stop() { m_timer.stop(); }

private:
    QLabel* m_label;
    QTimer m_timer;
};

// Everything the screen shows in words: its caption and its visible labels.
QStringList shownTexts(QWidget* screen)
{
    QStringList texts{screen->windowTitle()};
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->objectName() + QLatin1Char('=') + label->text();
    return texts;
}

// One tick of the screen's own timer.
void screenTick(QTimer* timer)
{
    QEventLoop loop;
    QObject::connect(timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer->start(0);
    loop.exec();
    timer->stop();
}

// Whether the floor's clock leaves the screen showing what the screen's own
// timer shows; retried when the second turns in between.
bool floorShowsTheSame(QWidget* screen, QLabel* clockLabel, QTimer* timer, SecondsClock& clock)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        clockLabel->clear();
        const QTime before = Clock::now().time();
        clock.tick();
        clock.stop();
        const QStringList byFloor = shownTexts(screen);
        screenTick(timer);
        const QStringList byScreen = shownTexts(screen);
        if (byFloor == byScreen)
            return true;
        if (Clock::now().time().second() == before.second())
            return false;
    }
    return false;
}

void BM_IdleProjectsFloor(benchmark::State& state)
{
    prepare();
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.run(QStringLiteral("OpenCompanies"));
    screens.run(QStringLiteral("ShowProjects"));
    QWidget* screen = screens.loaded(QStringLiteral("FormProjects"));
    QTimer* timer = screen ? screen->findChild<QTimer*>(QStringLiteral("TimerLoad")) : nullptr;
    QLabel* clockLabel = screen ? screen->findChild<QLabel*>(QStringLiteral("LabelDateandTime")) : nullptr;
    if (!screen || !screen->isVisible() || !timer || !timer->isActive() || !clockLabel) {
        state.SkipWithError("the project screen did not open with its timer and clock");
        return;
    }
    const int interval = timer->interval();
    timer->stop();
    SecondsClock clock(clockLabel);
    if (!floorShowsTheSame(screen, clockLabel, timer, clock)) {
        state.SkipWithError("the floor's clock and the screen's timer show different texts");
    } else {
        clock.tick();
        measure(state);
        clock.stop();
    }
    timer->start(interval);
    screens.unload(QStringLiteral("FormProjects"));
    screens.hide(QStringLiteral("FormCompanies"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The time reported is processor time, not the 5 s each iteration waits.
BENCHMARK(BM_IdleMenu)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCompanies)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleProjects)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleProjectsFloor)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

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
