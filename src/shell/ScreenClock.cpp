/*
 * Runs a screen's refresh callback on a timer that belongs to this object, which is itself a child
 * of the screen. An event filter on the screen starts the timer with one immediate tick when the
 * screen is shown, and stops it when the screen is hidden. The constructor starts the timer only
 * if the screen is already visible. The static helpers format the current moment for clock labels
 * and keep the date part cached between calls.
 */
#include "shell/ScreenClock.h"

#include "store/Clock.h"
#include "store/DateText.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace tavrel {

ScreenClock::ScreenClock(QWidget* screen, int intervalMilliseconds, std::function<void()> tick)
    : QObject(screen), m_screen(screen), m_timer(new QTimer(this)), m_tick(std::move(tick))
{
    m_timer->setObjectName(QStringLiteral("TimerLoad"));
    m_timer->setInterval(intervalMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { m_tick(); });
    screen->installEventFilter(this);
    if (screen->isVisible())
        m_timer->start();
}

bool ScreenClock::isRunning() const
{
    return m_timer->isActive();
}

void ScreenClock::stop()
{
    m_timer->stop();
}

QString ScreenClock::text(const QDateTime& moment)
{
    // The date is written in the system's format once a day, not at every
    // tick: a tick wakes the program from sleep, and should cost next to
    // nothing.
    static QDate day;
    static QString dayText;
    if (moment.date() != day) {
        day = moment.date();
        dayText = DateText::toDisplay(day);
    }
    const QTime time = moment.time();
    // The time is zero-padded to two digits per field: 9:05:03 becomes the cached date followed by
    // " 09:05:03".
    return dayText + QString::asprintf(" %02d:%02d:%02d", time.hour(), time.minute(), time.second());
}

void ScreenClock::show(QLabel* label)
{
    const QString now = text(Clock::now());
    // Comparing first means a label is not repainted until the shown second changes.
    if (label->text() != now)
        label->setText(now);
}

bool ScreenClock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen) {
        if (event->type() == QEvent::Show) {
            m_tick();
            m_timer->start();
        } else if (event->type() == QEvent::Hide) {
            m_timer->stop();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
