// The deletion of old activities driven from the main menu's "Check
// Database Size": the backup question, the date entry, the question with
// the counts, the deletion and the hand-over to the maintenance screen.
#include "ScreenDriver.h"
#include "maintenance/DatabaseSize.h"
#include "maintenance/FormDelete.h"
#include "maintenance/MaintenanceModule.h"
#include "shell/BackgroundTask.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

using namespace tavrel;
using namespace tavrel::test;

// The tests drive FormDelete as a user would, through helpers inherited from ScreenDriver, and
// judge it by the message boxes shown, the files in the test home folder and what a fresh
// connection reads back.
class TestFormDelete : public QObject, ScreenDriver
{
    Q_OBJECT

    FormDelete* screen() { return qobject_cast<FormDelete*>(ScreenRegistry::instance().loaded("FormDelete")); }
    // Points ScreenDriver at the screen under test; it follows screen(), so it yields null once
    // FormDelete is no longer loaded.
    QWidget* drivenScreen() override { return screen(); }
    QLineEdit* dateField() { return control<QLineEdit>("MaskEdBoxDate"); }

    // A failing QVERIFY here returns only from this helper, so the calling test records the
    // failure but keeps running; waiting for exposure makes later clicks land on a shown window.
    void openFromMenu()
    {
        openAdvancedOption("CommandDelete");
        QVERIFY(screen());
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    // The rows straddle the limit 01-06-2024 used later: TABLE08 has a row a day before, one on
    // and one after it plus one without a date, TABLE09 one on each side, and TABLE07's NUMBER01
    // of 5 matches the TABLE06 row's AUTONUMBER, with one of its two rows older than the limit and
    // one newer.
    void seed()
    {
        Database* db = Databases::shared();
        QVERIFY(db);
        for (const char* date : {"2024-05-31", "2024-06-01", "2024-06-02", ""})
            QVERIFY(db->exec("INSERT INTO TABLE08 (NUMBER01, DATE01) VALUES (1, ?)", {QString(date)}));
        QVERIFY(db->exec("INSERT INTO TABLE09 (NUMBER01, DATE01) VALUES (1, '2020-01-01'), (1, '2025-01-01')"));
        QVERIFY(db->exec("INSERT INTO TABLE06 (AUTONUMBER, NUMBER01, DATE01) VALUES (5, 1, '2019-01-01')"));
        QVERIFY(db->exec("INSERT INTO TABLE07 (NUMBER01, DATE01) VALUES (5, '2019-02-01'), (5, '2024-07-01')"));
    }

    // Reads through its own connection, so it sees what reached the file; dates come sorted, NULL
    // as '-', joined by commas, and an empty table gives a null value whose text is empty.
    QString remaining(const QString& table)
    {
        Database check;
        if (!check.open(HomeFolder::sharedDatabasePath()))
            return "cannot open";
        return check
            .scalar("SELECT group_concat(IFNULL(DATE01, '-'), ',') FROM (SELECT DATE01 FROM " + table +
                    " ORDER BY DATE01)")
            .toString();
    }

private slots:
    // Runs before each test function, so every test starts a new session with the shell and
    // maintenance screens registered.
    void init()
    {
        startSession();
        StartUp::registerShellScreens();
        registerMaintenanceScreens();
    }
    // Background work is awaited before the session ends, so no deletion or copy is still running
    // when it does.
    void cleanup()
    {
        BackgroundTask::waitForAll();
        endSession();
    }

    // The first question states the size from the file's byte count at opening; answering No
    // closes the screen, and QTRY_VERIFY polls because that may happen only after the event loop
    // runs.
    void sizeQuestionThenNoClosesTheScreen()
    {
        openFromMenu();
        const qint64 bytes = QFileInfo(HomeFolder::sharedDatabasePath()).size();
        QCOMPARE(control<QLabel>("LabelSize")->text(),
                 "Your database is " + DatabaseSize::megabytesShort(bytes) + " MB in size, which is " +
                     DatabaseSize::percentage(bytes) +
                     " % of its maximum capacity .Do you want to delete old activities (call reports, faxes letters, "
                     "e-mails and projects)?");
        QVERIFY(control<QLabel>("LabelSpace")->text().contains("MB free"));
        click("CommandNo");
        QTRY_VERIFY(!screen());
    }

    // Each row lists the digits typed into the masked field from its start; 31022024 fills every
    // place yet names a day that does not exist, so only 01062024 may enable Delete.
    void halfTypedDateNeverEnablesDelete_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("day only") << "01" << false;
        QTest::newRow("day and month") << "0106" << false;
        QTest::newRow("short year") << "010624" << false;
        QTest::newRow("no such day") << "31022024" << false;
        QTest::newRow("whole date") << "01062024" << true;
    }

    void halfTypedDateNeverEnablesDelete()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        openFromMenu();
        // The backup question comes first and is answered No, so the screen moves straight to date
        // entry.
        m_boxes->expect(MessageBox::No);
        click("CommandYes");
        QVERIFY(dateField()->isVisible());
        QVERIFY(!control("CommandYes")->isVisible());
        QCOMPARE(control<QLabel>("LabelSize")->text(),
                 QString("Enter a date. All call reports, faxes, letters and e-mails generated before this date will "
                         "be permanently deleted."));
        // Focus and cursor at position 0 make the typed digits fill the mask from its first place.
        dateField()->setFocus();
        dateField()->setCursorPosition(0);
        QTest::keyClicks(dateField(), typed);
        QVERIFY(control("CommandDelete")->isVisible());
        QCOMPARE(control("CommandDelete")->isEnabled(), enabled);
        // Declining the backup copied nothing.
        QVERIFY(!QFileInfo::exists(m_home->file("Temp/TAVREL.db")));
        QTest::keyClick(dateField(), Qt::Key_Return);
        // Enter deletes only with a whole date; here nothing is that old.
        QCOMPARE(MessageBox::shownTexts().size(), enabled ? 2 : 1);
        if (enabled)
            QCOMPARE(MessageBox::lastText(), QString("Nothing is dated before 01-06-2024."));
    }

    void deletionWithBackupKeepsTheLimitAndHandsOver()
    {
        seed();
        openFromMenu();
        // Yes to the backup question; the copy lands in the home folder's Temp before any date is
        // asked.
        m_boxes->expect(MessageBox::Yes);
        click("CommandYes");
        QVERIFY2(MessageBox::shownTexts().first().startsWith("Do you want to make a backup of the database "
                                                             "'TAVREL.db'in the folder "),
                 qPrintable(MessageBox::shownTexts().first()));
        const QString backup = m_home->file("Temp/TAVREL.db");
        QVERIFY(QFileInfo::exists(backup));
        dateField()->setFocus();
        dateField()->setCursorPosition(0);
        QTest::keyClicks(dateField(), "01062024");
        // Yes to the question with the counts; each count is 1 because seed() puts exactly one
        // dated row before the limit in each of TABLE08, TABLE09, TABLE06 and TABLE07.
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(MessageBox::shownTexts().at(1),
                 QString("1 call reports, 1 letters, faxes and e-mails, 1 projects and 1 action steps dated before "
                         "01-06-2024 will be permanently deleted. Do you want to go on?"));
        // The deletion runs as background work; once it ends the maintenance screen is shown with
        // the advice to compact.
        BackgroundTask::waitForAll();
        QTRY_VERIFY(ScreenRegistry::instance().isVisible("FormMaintenance"));
        QCOMPARE(MessageBox::lastText(), QString("All selected records have been deleted.\nNow go to 'Maintenance "
                                                 "and Replication' and compact the database."));
        // A row on the limit stays, one a day older goes; rows without a
        // date stay; steps are judged by their own date.
        QCOMPARE(remaining("TABLE08"), QString(",2024-06-01,2024-06-02"));
        QCOMPARE(remaining("TABLE09"), QString("2025-01-01"));
        QCOMPARE(remaining("TABLE06"), QString());
        QCOMPARE(remaining("TABLE07"), QString("2024-07-01"));
        // The backup was taken before deleting, so it still holds all four TABLE08 rows.
        Database copy;
        QVERIFY(copy.open(backup));
        QCOMPARE(copy.scalar("SELECT count(*) FROM TABLE08").toInt(), 4);
        // FormDelete closes, and the main menu is still not loaded while the maintenance screen is
        // shown.
        QTRY_VERIFY(!screen());
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormMenu"));
    }

    void failedBackupDeletesNothing()
    {
        seed();
        // Something that is not a file stands where the backup goes.
        QVERIFY(QDir().mkpath(m_home->file("Temp/TAVREL.db/occupied")));
        openFromMenu();
        m_boxes->expect(MessageBox::Yes);
        click("CommandYes");
        QVERIFY2(MessageBox::lastText().startsWith("No backup was made, so nothing was deleted."),
                 qPrintable(MessageBox::lastText()));
        // The failure stops the flow: no date entry, and all four TABLE08 rows remain, the
        // 2024-05-31 one included.
        QVERIFY(!dateField()->isVisible());
        QCOMPARE(remaining("TABLE08"), QString(",2024-05-31,2024-06-01,2024-06-02"));
        // Leaving brings the main menu back, which the backup had let go.
        screen()->close();
        QTRY_VERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
    }
};

QTEST_MAIN(TestFormDelete)
#include "tst_formdelete.moc"
