// What a dial costs the processor while it waits on the modem: a dial that
// searches four ports whose modems never answer (short waits, as the same
// steps take with the program's own), against its floor in the same run: the
// event loop left idle for as long as the dial took. A dial waits on timers
// and on the port's signals, never by polling, so it should cost no more than
// the idle wait plus 20 ms; the floor's run says whether it did and fails
// when not. Before timing, every port is checked to have been probed and
// the user told that no modem was found.
#include "Must.h"
#include "contacts/Dialler.h"
#include "contacts/SerialPorts.h"
#include "shell/MessageBox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace tavrel;
using namespace std::chrono_literals;

namespace {

constexpr double kAllowanceSeconds = 0.020;
const Dialler::Timing kTiming{200ms, 200ms, 100ms};

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A modem that never answers: a pseudo-terminal whose other side nobody
// reads until the dial is over.
class SilentModem
{
public:
    SilentModem()
    {
        int slave = -1;
        char name[256] = {};
        must(::openpty(&m_master, &slave, name, nullptr, nullptr) == 0);
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(name);
    }
    ~SilentModem() { ::close(m_master); }
    SilentModem(const SilentModem&) = delete;
    SilentModem& operator=(const SilentModem&) = delete;

    QString path() const { return m_path; }
    // What the dial sent, taken away so that the next dial starts afresh.
    QByteArray sent()
    {
        QByteArray all;
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    int m_master = -1;
    QString m_path;
};

// Four silent modems standing for the system's serial ports, the short
// waits, and the dialler, for one benchmark.
struct Setup
{
    Setup()
    {
        MessageBox::setScripted(true);
        QStringList paths;
        for (auto& modem : modems) {
            modem = std::make_unique<SilentModem>();
            paths << modem->path();
        }
        ports.emplace(paths);
    }
    std::unique_ptr<SilentModem> modems[SerialPorts::searched];
    std::optional<ScopedSerialPorts> ports;
    ScopedDialTiming timing{kTiming};
    Dialler dialler{nullptr};
};

struct Cost
{
    double processor = 0;
    double wall = 0;
};

// One whole dial, from the click to the message, waited for in the event
// loop as the screen waits.
Cost dialOnce(Setup& setup)
{
    Dialler& dialler = setup.dialler;
    QEventLoop loop;
    QObject::connect(&dialler, &Dialler::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    MessageBox::clearShown();
    QElapsedTimer wall;
    wall.start();
    const double before = processSeconds();
    must(dialler.dial(QStringLiteral("082 555 0101")));
    if (dialler.isBusy())
        loop.exec();
    const Cost cost{processSeconds() - before, double(wall.nsecsElapsed()) / 1e9};
    must(MessageBox::shownTexts() == QStringList{QStringLiteral("Modem not found, or Port is open.")});
    for (auto& modem : setup.modems)
        must(modem->sent() == "ATQ0E0\r");
    return cost;
}

// The dial's last costs, for its floor.
Cost& lastDial()
{
    static Cost cost;
    return cost;
}

void BM_DialSilentModems(benchmark::State& state)
{
    Setup setup;
    Cost total;
    for (auto _ : state) {
        const Cost cost = dialOnce(setup);
        state.SetIterationTime(cost.processor);
        total.processor += cost.processor;
        total.wall += cost.wall;
    }
    const double n = double(state.iterations());
    lastDial() = {total.processor / n, total.wall / n};
    state.counters["wall_ms"] = lastDial().wall * 1000;
}

// The floor: the event loop idle for as long as a dial took.
void BM_DialSilentModemsFloor(benchmark::State& state)
{
    if (lastDial().wall == 0) {
        Setup setup;
        lastDial() = dialOnce(setup);
    }
    const int wallMs = int(lastDial().wall * 1000);
    double total = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(wallMs, &loop, &QEventLoop::quit);
        const double before = processSeconds();
        loop.exec();
        const double spent = processSeconds() - before;
        state.SetIterationTime(spent);
        total += spent;
    }
    const double floor = total / double(state.iterations());
    state.counters["wall_ms"] = wallMs;
    state.counters["dial_over_floor_ms"] = (lastDial().processor - floor) * 1000;
    if (lastDial().processor > floor + kAllowanceSeconds)
        state.SkipWithError("the dial cost more than the idle wait plus 20 ms");
}

} // namespace

// The time reported is processor time, not the wall time each iteration
// waits.
BENCHMARK(BM_DialSilentModems)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialSilentModemsFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
