#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace tavrel {

// Housekeeping that must not keep the user waiting (the search index of the
// call reports) is done in short steps while nobody uses the program: after
// a few seconds without a key, a click or the wheel, a step or a few per
// tick, never more than a slice of time per tick. A step says whether work
// is left; while none is, the ticks are rare, so an idle program stays idle.
// The quiet time is read from the program's Clock, so a test that fixes the
// clock decides when the user counts as away.
class IdleUpkeep : public QObject
{
public:
    // True while the step has more work to do.
    using Step = std::function<bool()>;

    static IdleUpkeep& instance();

    // A step of a name already given replaces that one: registering twice
    // does not do the work twice.
    void addStep(const QString& name, Step step);
    void removeStep(const QString& name);
    QStringList stepNames() const;
    // Stops and forgets every step and setting (tests).
    void reset();
    // Starts watching the user's input and ticking.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // How long the user must have left the program alone first.
    void setQuietPeriod(int milliseconds) { m_quietPeriod = milliseconds; }
    int quietPeriod() const { return m_quietPeriod; }
    // The tick while work is left, and while none is.
    void setIntervals(int busyMilliseconds, int restMilliseconds);
    int currentInterval() const { return m_timer.interval(); }

    // One tick as the timer gives it; true when a step ran.
    bool tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IdleUpkeep();
    // How much longer the user must stay away; 0 or less once they have.
    qint64 quietLeft();

    struct Named
    {
        QString name;
        Step step;
    };
    std::vector<Named> m_steps;
    QTimer m_timer;
    QDateTime m_lastInput;
    int m_quietPeriod = 3000;
    int m_busyInterval = 100;
    int m_restInterval = 30000;
    static constexpr int kSliceMilliseconds = 40;
};

} // namespace tavrel
