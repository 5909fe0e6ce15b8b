// Housekeeping runs only while the user leaves the program alone.
#include "shell/IdleUpkeep.h"
#include "store/Clock.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace tavrel;

class TestIdleUpkeep : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { IdleUpkeep::instance().reset(); }

    // Registering a step again replaces it; steps can be removed.
    void aStepOfOneNameIsKeptOnce()
    {
        IdleUpkeep& upkeep = IdleUpkeep::instance();
        upkeep.reset();
        int old = 0, replaced = 0, other = 0;
        upkeep.addStep("index", [&] { return ++old, false; });
        upkeep.addStep("other", [&] { return ++other, false; });
        upkeep.addStep("index", [&] { return ++replaced, false; });
        QCOMPARE(upkeep.stepNames(), QStringList({"index", "other"}));
        upkeep.setQuietPeriod(0);
        upkeep.start();
        QTRY_VERIFY(replaced > 0);
        QCOMPARE(old, 0);
        upkeep.removeStep("other");
        QCOMPARE(upkeep.stepNames(), QStringList{"index"});
        upkeep.reset();
        QVERIFY(upkeep.stepNames().isEmpty());
        QVERIFY(!upkeep.isRunning());
    }

    // The user counts as away once the program's clock has gone a quiet
    // period past the last key, click or wheel turn; the test moves the
    // clock, so no check waits on real time.
    void stepsRunOnlyWhileTheUserIsAway()
    {
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
        ScopedClock clock(start);
        IdleUpkeep& upkeep = IdleUpkeep::instance();
        upkeep.setQuietPeriod(3000);
        upkeep.setIntervals(10, 60000);
        int first = 0, second = 0;
        int firstWork = 5;
        upkeep.addStep("first", [&] {
            ++first;
            return --firstWork > 0;
        });
        upkeep.addStep("second", [&] {
            ++second;
            return false;
        });
        upkeep.start();

        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        clock.set(start.addMSecs(2000));
        QTest::keyClick(&edit, Qt::Key_A);
        clock.set(start.addMSecs(4999));
        QVERIFY(!upkeep.tick());
        QCOMPARE(first, 0);
        // Back soon after the user stops.
        QCOMPARE(upkeep.currentInterval(), 10);

        // Once the user has stopped, the work is done and the ticks become rare.
        clock.set(start.addMSecs(5000));
        QVERIFY(upkeep.tick());
        QCOMPARE(first, 5);
        QCOMPARE(second, 1);
        QCOMPARE(upkeep.currentInterval(), 60000);

        // A clock set back an hour counts as input now: the wait is one
        // quiet period, not an hour and more.
        firstWork = 2;
        const QDateTime earlier = start.addSecs(-3600);
        clock.set(earlier);
        QVERIFY(!upkeep.tick());
        QCOMPARE(upkeep.currentInterval(), 3000);
        clock.set(earlier.addMSecs(3000));
        QVERIFY(upkeep.tick());
        QCOMPARE(first, 7);

        // A modal dialog means the user is busy with it, however long it stays.
        firstWork = 3;
        QMessageBox box(QMessageBox::Information, "Tavrel", "Busy");
        box.setModal(true);
        box.show();
        clock.set(earlier.addSecs(60));
        QVERIFY(!upkeep.tick());
        QCOMPARE(first, 7);
        // Not every busy tick while the dialog stays up.
        QCOMPARE(upkeep.currentInterval(), 3000);
        box.close();
        QVERIFY(upkeep.tick());
        QCOMPARE(first, 10);
        upkeep.stop();
    }
};

QTEST_MAIN(TestIdleUpkeep)
#include "tst_idleupkeep.moc"
