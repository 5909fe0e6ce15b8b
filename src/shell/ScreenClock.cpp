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
    return DateText::toDisplay(moment.date()) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

void ScreenClock::show(QLabel* label)
{
    const QString now = text(Clock::now());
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
