#pragma once

#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace tavrel {

// The processor seconds this process has used so far.
inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor seconds spent while a real event loop waits the period out, as
// the program waits for the user: nothing but the screens' own timers wakes
// the process.
inline double idleCost(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    const double before = processSeconds();
    loop.exec();
    return processSeconds() - before;
}

} // namespace tavrel
