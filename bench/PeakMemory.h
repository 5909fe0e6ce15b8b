#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tavrel::bench {

// Peak memory is measured in a process of its own, so that what one size
// leaves behind does not count for the next: this program runs again with
// the given arguments and prints its peak resident size in kB.
inline long childPeakKilobytes(const QStringList& arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return -1;
    }
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

// What the child prints when its work is done.
inline void printOwnPeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::printf("%ld\n", line.mid(6).trimmed().split(' ').first().toLong());
}

// The peaks of a small and a large run, and their ratio.
inline void reportPeaks(benchmark::State& state, long small, long large, const char* smallName, const char* largeName)
{
    if (small <= 0 || large <= 0) {
        state.SkipWithError("the work could not be run in a process of its own");
        return;
    }
    state.counters[smallName] = static_cast<double>(small);
    state.counters[largeName] = static_cast<double>(large);
    state.counters["ratio"] = static_cast<double>(large) / static_cast<double>(small);
}

} // namespace tavrel::bench
