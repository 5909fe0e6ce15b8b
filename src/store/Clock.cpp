/*
 * Answers the current date and time from one shared fixed moment when it is valid, else from the
 * system clock. ScopedClock saves that moment, replaces it, and restores it on destruction.
 */
#include "store/Clock.h"

namespace tavrel {

namespace {
// An invalid moment means nothing is fixed.
QDateTime& fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    const QDateTime& fixed = fixedMoment();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment)
{
    fixedMoment() = moment;
}

void Clock::clearFixed()
{
    fixedMoment() = QDateTime();
}

ScopedClock::ScopedClock(const QDateTime& moment) : m_previous(fixedMoment())
{
    fixedMoment() = moment;
}

ScopedClock::~ScopedClock()
{
    fixedMoment() = m_previous;
}

void ScopedClock::set(const QDateTime& moment)
{
    fixedMoment() = moment;
}

} // namespace tavrel
