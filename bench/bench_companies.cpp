// The company screen with 100,000 companies: opening "All Companies" with the
// picker filled, and one tick of its 100 ms timer, which must not grow with
// the number of companies.
#include "DataGenerator.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

using namespace tavrel;

namespace {

// Builds the screen once per company count: a new count makes a temporary home with that many
// companies, clears the registered screens and open databases, then registers the shell and
// company screens again. Later calls with the same count reuse that home, so setup stays out of
// the timed loops.
FormCompanies* companiesScreen(int companies)
{
    static int made = 0;
    if (made != companies) {
        const QString home = DataGenerator::temporaryHome(companies, 11);
        ScreenRegistry::instance().reset();
        Databases::closeAll();
        HomeFolder::setCurrent(home);
        StartUp::registerShellScreens();
        registerCompanyScreens();
        made = companies;
    }
    // The screen is looked up by name on every call, including when the cached home is reused.
    return ScreenRegistry::instance().screenAs<FormCompanies>(QStringLiteral("FormCompanies"));
}

void BM_OpenAllCompanies(benchmark::State& state)
{
    FormCompanies* screen = companiesScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each iteration reopens the full list, so the picker is filled again every time.
        screen->OpenCompanies();
        benchmark::DoNotOptimize(screen->companyName());
    }
    // Counters are read after the loop and show the sizes the last open produced.
    state.counters["companies"] = screen->companies()->recordCount();
    state.counters["picker_rows"] = screen->findChild<QComboBox*>(QStringLiteral("DBComboSelect"))->count();
}

void BM_TimerTick(benchmark::State& state)
{
    FormCompanies* screen = companiesScreen(static_cast<int>(state.range(0)));
    // Opened once before timing, so the loop measures only the per-tick refresh.
    screen->OpenCompanies();
    for (auto _ : state)
        screen->refreshDerived();
}

// One keystroke of type-ahead in the company picker.
void BM_PickerTypeAhead(benchmark::State& state)
{
    FormCompanies* screen = companiesScreen(static_cast<int>(state.range(0)));
    screen->OpenCompanies();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen->companies()->findFirst(
            QStringLiteral("TEXT01"), QStringLiteral("Riverside Mot"), RecordSet::Order::NoCase));
}

} // namespace

BENCHMARK(BM_PickerTypeAhead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAllCompanies)->Arg(100000)->Unit(benchmark::kMillisecond);
// The two sizes let the tick's time be compared at 1,000 and 100,000 companies, which should match
// if it does not grow with the count.
BENCHMARK(BM_TimerTick)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Set before the QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while the QApplication still exists.
    ScreenRegistry::instance().reset();
    return 0;
}
