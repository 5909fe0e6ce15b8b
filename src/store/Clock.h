#pragma once

#include <QDate>
#include <QDateTime>

namespace tavrel {

// The one source of today's date and the time of day. Tests fix it so that
// derived values (days overdue, dates written into new rows) are repeatable.
class Clock
{
public:
    static QDate today();
    static QDateTime now();

    static void setFixed(const QDateTime& moment);
    static void clearFixed();
};

// Fixes the clock for one scope (a test) and gives back whatever was fixed
// before, also when the scope is left by a failed check.
class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime& moment);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    // Moves the fixed moment on (a test that lets days pass).
    void set(const QDateTime& moment);

private:
    QDateTime m_previous;
};

} // namespace tavrel
