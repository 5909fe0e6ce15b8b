// The first start: single user, replica of a master, a second start, and
// masters that cannot be used.
#include "Checked.h"
#include "ScreenDriver.h"
#include "shell/BackgroundTask.h"
#include "shell/FileDialog.h"
#include "shell/FormMenu.h"
#include "shell/FormReplica.h"
#include "shell/MessageBox.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/BlankDatabase.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/Replication.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test gets a fresh session from init() with the blank databases and ends it in cleanup().
// m_server is a temporary folder that stands in for the shared location where master files are
// made and picked.
class TestFormReplica : public QObject, ScreenDriver
{
    Q_OBJECT

    QTemporaryDir m_server;

    // loaded() gives a null pointer when the screen is not loaded, which is what the !menuScreen()
    // checks rely on.
    QWidget* replicaScreen() { return ScreenRegistry::instance().loaded("FormReplica"); }
    QWidget* menuScreen() { return ScreenRegistry::instance().loaded("FormMenu"); }

    // The driver acts on the replica screen, so the named controls below are looked up there.
    QWidget* drivenScreen() override { return replicaScreen(); }

    // QVERIFY cannot be used in a function that returns a value, so checked() guards the open
    // here. IFNULL turns a column that was never set into an empty string, which is the value
    // unusableMasters expects after a failed attempt.
    QString settled()
    {
        Database db;
        checked(db.open(HomeFolder::userDatabasePath()));
        return db.scalar("SELECT IFNULL(TEXT04, '') FROM TABLE02").toString();
    }

    // The UPDATE has no WHERE, so every row of TABLE02 gets the value.
    void setSettled(const QString& value)
    {
        Database db;
        QVERIFY(db.open(HomeFolder::userDatabasePath()));
        QVERIFY(db.exec("UPDATE TABLE02 SET TEXT04 = ?", {value}));
    }

    // Closing the screens first makes a second start() in one test behave like a new launch.
    // processEvents lets work queued by begin() run before the checks.
    void start()
    {
        closeScreens();
        StartUp::begin();
        QCoreApplication::processEvents();
    }

    // The old file is removed so createShared starts from nothing. A failed create only logs a
    // warning, and the checked open then stops the test. The 'Team Customer' row is what
    // replicaOfTheMaster later expects to find in the replica.
    QString makeMaster()
    {
        const QString path = m_server.filePath("TAVREL.db");
        QFile::remove(path);
        QString error;
        if (!BlankDatabase::createShared(path, BlankDatabaseSettings{}, &error))
            qWarning("%s", qPrintable(error));
        Database db;
        checked(db.open(path));
        checked(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Team Customer')"));
        return path;
    }

    // The dialog's next answer is scripted before Browse is clicked. An empty path acts as a
    // cancelled chooser.
    void pickMaster(const QString& path)
    {
        FileDialog::setNextFileName(path);
        QTest::mouseClick(control<QPushButton>("CommandBrowse"), Qt::LeftButton);
    }

private slots:
    // Clearing the script keeps a file name that a test never used from answering the next test's
    // chooser.
    void init()
    {
        startSession(TestHome::Content::BlankDatabases);
        FileDialog::clearScript();
    }

    void cleanup() { endSession(); }

    // Only the choice screen is up. Replica stays disabled until a master is picked, and Text2
    // shows where the replica would go, compared here with forward slashes.
    void firstStartWaitsForTheChoice()
    {
        start();
        QVERIFY(replicaScreen() && replicaScreen()->isVisible());
        QCOMPARE(replicaScreen()->windowTitle(), QString("Create a Replica on your Computer"));
        QVERIFY(!menuScreen());
        QVERIFY(!control<QPushButton>("CommandReplica")->isEnabled());
        QCOMPARE(QDir::fromNativeSeparators(control<QLineEdit>("Text2")->text()), HomeFolder::sharedDatabasePath());
        // Cancelling the file chooser changes nothing.
        pickMaster(QString());
        QVERIFY(!control<QPushButton>("CommandReplica")->isEnabled());
    }

    // Covers two cases: a move over a check box keeps its hint visible, and F1 in a text field
    // reaches the registered ShowHelp action.
    void hintsOfCheckBoxesAndF1InTextFields()
    {
        start();
        QWidget* screen = replicaScreen();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto* frame = control<QWidget>("FrameHelp");
        auto* label = control<QLabel>("LabelHelp");
        // A check box takes no mouse moves: the move reaches the window, and
        // the hint of the box under the mouse still shows.
        auto* check = control<QCheckBox>("Check1");
        QTest::mouseMove(check, check->rect().center());
        QTRY_VERIFY(frame->isVisible());
        QVERIFY(!label->text().isEmpty());
        const QString checkHint = label->text();
        // The event is sent straight to the screen one pixel to the right of the box's centre. It
        // stands in for a move that the box itself does not take.
        QMouseEvent move(QEvent::MouseMove, check->mapTo(screen, check->rect().center() + QPoint(1, 0)),
                         check->mapToGlobal(check->rect().center() + QPoint(1, 0)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(screen, &move);
        QVERIFY(frame->isVisible());
        QCOMPARE(label->text(), checkHint);

        // F1 opens the manual while a text field has the focus.
        int helpShown = 0;
        ScreenRegistry::instance().registerAction("ShowHelp", [&helpShown] { ++helpShown; });
        auto* path = control<QLineEdit>("Text1");
        path->setFocus();
        QTest::keyClick(path, Qt::Key_F1);
        QCOMPARE(helpShown, 1);
    }

    // A shared database already on disk plus a settled flag of "1" is the state that skips the
    // replica screen entirely.
    void settledStartGoesStraightToTheMenu()
    {
        QVERIFY(QFile::copy(HomeFolder::blankDatabasePath(), HomeFolder::sharedDatabasePath()));
        setSettled("1");
        start();
        QTRY_VERIFY(menuScreen() && menuScreen()->isVisible());
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormReplica"));
    }

    // Ticking Check1 chooses single-user use. The blank database is moved rather than copied (it
    // is gone from its old path), the flag becomes "1", and the shared copy keeps exactly one
    // TABLE02 row.
    void singleUser()
    {
        start();
        QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
        QTRY_VERIFY(menuScreen() && menuScreen()->isVisible());
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormReplica"));
        QVERIFY(QFile::exists(HomeFolder::sharedDatabasePath()));
        QVERIFY(!QFile::exists(HomeFolder::blankDatabasePath()));
        QCOMPARE(settled(), QString("1"));
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE02").toInt(), 1);

        // The second start shows the main menu directly.
        start();
        QTRY_VERIFY(menuScreen() && menuScreen()->isVisible());
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormReplica"));
    }

    // A shared database already in place is kept. Its 'Years of work' row survives the single-user
    // choice.
    void singleUserKeepsAnExistingDatabase()
    {
        QVERIFY(QFile::copy(HomeFolder::blankDatabasePath(), HomeFolder::sharedDatabasePath()));
        {
            Database db;
            QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
            QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Years of work')"));
        }
        start();
        QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
        QTRY_VERIFY(menuScreen() && menuScreen()->isVisible());
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Years of work'").toInt(), 1);
    }

    // With the blank template deleted, the single-user choice still leaves a file that
    // BlankDatabase accepts as a shared database.
    void singleUserRecreatesAMissingBlankDatabase()
    {
        QVERIFY(QFile::remove(HomeFolder::blankDatabasePath()));
        start();
        QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
        QTRY_VERIFY(menuScreen() && menuScreen()->isVisible());
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        QVERIFY(BlankDatabase::isSharedDatabase(db, nullptr));
    }

    // The full replica path covers picking, creating, the restart message, the program-end
    // request, the settled flag, the master marked replicable, and the old local file kept in
    // Backups.
    void replicaOfTheMaster()
    {
        const QString master = makeMaster();
        // A local database with unsynchronised work is kept as a backup.
        QVERIFY(QFile::copy(HomeFolder::blankDatabasePath(), HomeFolder::sharedDatabasePath()));
        {
            Database db;
            QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
            QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Local only')"));
        }
        start();
        pickMaster(master);
        // The picked path fills Text1, enables Replica and gives it the focus, so Enter would
        // start the copy.
        QCOMPARE(QDir::fromNativeSeparators(control<QLineEdit>("Text1")->text()), master);
        QVERIFY(control<QPushButton>("CommandReplica")->isEnabled());
        QVERIFY(control<QPushButton>("CommandReplica")->hasFocus());
        // The spy is created before the click so it records the single end request raised by a
        // successful replica.
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        QTest::mouseClick(control<QPushButton>("CommandReplica"), Qt::LeftButton);
        // The copy runs as background work, so its message and files are checked only after every
        // task has finished.
        BackgroundTask::waitForAll();
        QCOMPARE(MessageBox::lastText(), "A replica has been created at location " +
                                             QDir::toNativeSeparators(HomeFolder::sharedDatabasePath()) +
                                             ". You must restart Tavrel.");
        QCOMPARE(end.count(), 1);
        QCOMPARE(settled(), QString("1"));

        Database replica;
        QVERIFY(replica.open(HomeFolder::sharedDatabasePath()));
        // The replica's Description names the master path, and its data is the master's 'Team
        // Customer' row rather than the local one.
        QCOMPARE(Replication::property(replica, "Description"), "Replica of " + master);
        QCOMPARE(replica.scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Team Customer"));
        Database server;
        QVERIFY(server.open(master));
        QCOMPARE(Replication::property(server, "Replicable"), QString("T"));
        // Exactly one backup file exists, and it holds the 'Local only' row from the database that
        // the replica replaced.
        const QStringList backups = QDir(m_home->file("Backups")).entryList({"*.db"});
        QCOMPARE(backups.size(), 1);
        Database backup;
        QVERIFY(backup.open(m_home->file("Backups/" + backups.first())));
        QCOMPARE(backup.scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Local only"));
    }

    // Each row pairs a way a master can be unusable with a phrase that the error message must
    // contain.
    void unusableMasters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database") << "text"
                                        << "not a Tavrel database";
        QTest::newRow("another program's database") << "foreign"
                                                    << "not a Tavrel database";
        // No branch below writes a file for "missing", so the path stays absent after the remove.
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("held by another user") << "locked"
                                              << "in use by another user";
    }

    void unusableMasters()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString master = m_server.filePath("master.db");
        QFile::remove(master);
        // For a locked master the busy wait is cut to 100, so the attempt gives up quickly instead
        // of waiting the usual timeout.
        const ScopedBusyTimeout shortWait(kind == "locked" ? 100 : Database::busyTimeout());
        // The holder is declared outside the branches so its exclusive open lasts until the test
        // ends.
        Database holder;
        if (kind == "text") {
            QVERIFY(TestHome::writeFile(master, QByteArray("Minutes of the sales meeting\n").repeated(200)));
        } else if (kind == "foreign") {
            Database other;
            QVERIFY(other.create(master));
            QVERIFY(other.exec("CREATE TABLE recipes (name TEXT)"));
        } else if (kind == "locked") {
            // makeMaster() builds a valid master at another path, so master is pointed there
            // before it is locked.
            master = makeMaster();
            QVERIFY(holder.open(master, Database::OpenMode::Exclusive));
        }
        start();
        pickMaster(master);
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        QTest::mouseClick(control<QPushButton>("CommandReplica"), Qt::LeftButton);
        BackgroundTask::waitForAll();
        // On failure, QVERIFY2 prints the full text that was actually shown.
        QVERIFY2(MessageBox::lastText().contains(message), qPrintable(MessageBox::lastText()));
        // A failed attempt must not end the program. The screen stays up, and neither the shared
        // file nor the settled flag is written.
        QCOMPARE(end.count(), 0);
        QVERIFY(replicaScreen()->isVisible());
        // The local state is as it was.
        QVERIFY(!QFile::exists(HomeFolder::sharedDatabasePath()));
        QCOMPARE(settled(), QString());
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init() before and cleanup()
// after each test.
QTEST_MAIN(TestFormReplica)
#include "tst_formreplica.moc"
