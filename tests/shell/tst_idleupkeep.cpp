// Housekeeping runs only while the user leaves the program alone.
#include "shell/IdleUpkeep.h"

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

    void stepsRunOnlyWhileTheUserIsAway()
    {
        IdleUpkeep& upkeep = IdleUpkeep::instance();
        upkeep.setQuietPeriod(300);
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
        QTest::keyClick(&edit, Qt::Key_A);
        QVERIFY(!upkeep.tick());
        QCOMPARE(first, 0);

        // Typing keeps it away; once the user stops, the work is done and the
        // ticks become rare.
        QTRY_COMPARE_WITH_TIMEOUT(first, 5, 5000);
        QCOMPARE(second, 1);
        QTRY_COMPARE(upkeep.currentInterval(), 60000);

        // A modal dialog means the user is busy with it.
        firstWork = 3;
        QMessageBox box(QMessageBox::Information, "Tavrel", "Busy");
        box.setModal(true);
        box.show();
        QTest::qWait(400);
        QVERIFY(!upkeep.tick());
        QCOMPARE(first, 5);
        // Not every busy tick while the dialog stays up.
        QCOMPARE(upkeep.currentInterval(), 300);
        box.close();
        QVERIFY(upkeep.tick());
        QCOMPARE(first, 8);
        upkeep.stop();
    }
};

QTEST_MAIN(TestIdleUpkeep)
#include "tst_idleupkeep.moc"
