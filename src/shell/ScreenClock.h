#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDateTime;
class QEvent;
class QLabel;
class QTimer;
class QWidget;

namespace tavrel {

// A screen's clock (the timer TimerLoad): each tick runs the screen's own
// refresh (the clock label, the caption, derived fields). It ticks only while
// the screen shows, so a screen made ahead of time or hidden behind another
// spends nothing on labels nobody sees; showing it runs one tick at once, so
// it never appears with a stale caption.
class ScreenClock : public QObject
{
    Q_OBJECT

public:
    ScreenClock(QWidget* screen, int intervalMilliseconds, std::function<void()> tick);

    QTimer* timer() const { return m_timer; }
    bool isRunning() const;
    // Stops the ticks (the screen is closing); showing it again starts them.
    void stop();

    // The date and time as the clock labels show them.
    static QString text(const QDateTime& moment);
    // Sets the label to the clock's text for now, only when it changed.
    static void show(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_screen;
    QTimer* m_timer;
    std::function<void()> m_tick;
};

} // namespace tavrel
