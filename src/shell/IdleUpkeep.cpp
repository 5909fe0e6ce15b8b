#include "shell/IdleUpkeep.h"

#include "store/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace tavrel {

IdleUpkeep& IdleUpkeep::instance()
{
    static IdleUpkeep upkeep;
    return upkeep;
}

IdleUpkeep::IdleUpkeep() : m_lastInput(Clock::now())
{
    connect(&m_timer, &QTimer::timeout, this, &IdleUpkeep::tick);
}

void IdleUpkeep::addStep(const QString& name, Step step)
{
    for (Named& named : m_steps) {
        if (named.name == name) {
            named.step = std::move(step);
            return;
        }
    }
    m_steps.push_back({name, std::move(step)});
}

void IdleUpkeep::removeStep(const QString& name)
{
    std::erase_if(m_steps, [&name](const Named& named) { return named.name == name; });
}

QStringList IdleUpkeep::stepNames() const
{
    QStringList names;
    for (const Named& named : m_steps)
        names << named.name;
    return names;
}

void IdleUpkeep::reset()
{
    stop();
    m_steps.clear();
    m_quietPeriod = 3000;
    m_busyInterval = 100;
    m_restInterval = 30000;
}

void IdleUpkeep::start()
{
    if (m_timer.isActive())
        return;
    qApp->installEventFilter(this);
    m_lastInput = Clock::now();
    // The first look comes soon after the quiet period: work may be waiting
    // from the last run.
    m_timer.start(m_quietPeriod + m_busyInterval);
}

void IdleUpkeep::stop()
{
    m_timer.stop();
    if (qApp)
        qApp->removeEventFilter(this);
}

void IdleUpkeep::setIntervals(int busyMilliseconds, int restMilliseconds)
{
    m_busyInterval = busyMilliseconds;
    m_restInterval = restMilliseconds;
}

bool IdleUpkeep::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        m_lastInput = Clock::now();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

qint64 IdleUpkeep::quietLeft()
{
    const QDateTime now = Clock::now();
    // A clock set back counts as input now, so the wait never grows past
    // one quiet period.
    if (now < m_lastInput)
        m_lastInput = now;
    return m_quietPeriod - m_lastInput.msecsTo(now);
}

bool IdleUpkeep::tick()
{
    const qint64 quietFor = quietLeft();
    if (quietFor > 0) {
        // Back soon after the user stops.
        m_timer.setInterval(int(qMax<qint64>(m_busyInterval, quietFor)));
        return false;
    }
    // A modal dialog or the busy pointer means something is going on that
    // the user waits for, however long it stays: look again later.
    if (QApplication::activeModalWidget() || QApplication::overrideCursor()) {
        m_timer.setInterval(qMax(m_busyInterval, m_quietPeriod));
        return false;
    }
    // The slice is time spent working, measured on the real clock whatever
    // the program's clock says.
    QElapsedTimer slice;
    slice.start();
    bool ran = false;
    bool workLeft = false;
    for (const Named& named : m_steps) {
        if (slice.elapsed() >= kSliceMilliseconds) {
            workLeft = true; // not asked this time
            break;
        }
        bool more = true;
        while (more && slice.elapsed() < kSliceMilliseconds) {
            more = named.step();
            ran = true;
        }
        workLeft = workLeft || more;
    }
    m_timer.setInterval(workLeft ? m_busyInterval : m_restInterval);
    return ran;
}

} // namespace tavrel
