// The main of the benchmarks that drive screens: an offscreen application
// around Google Benchmark, message boxes answered by script, and the screens
// and databases closed before the application goes.
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    using namespace tavrel;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ScreenRegistry::instance().reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Databases::closeAll();
    return 0;
}
