#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csignal>

namespace tavrel {

// Tests end the process at a named point of an exchange, as a killed program
// would, to prove that every point leaves both files whole.
inline void syncCrashPoint(const QByteArray& name)
{
    static const QByteArray at = qgetenv("TAVREL_SYNC_CRASH_AT");
    if (!at.isEmpty() && at == name)
        ::raise(SIGKILL);
}

} // namespace tavrel
