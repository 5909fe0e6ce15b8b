// The maintenance screen driven as a user drives it from the main menu's
// advanced options: scratch files, compaction, blank companies and the
// exchange with the master, checked on the files and the database.
#include "ScreenDriver.h"
#include "maintenance/DatabaseSize.h"
#include "maintenance/FormMaintenance.h"
#include "maintenance/MaintenanceModule.h"
#include "shell/BackgroundTask.h"
#include "shell/FileDialog.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/Replication.h"
#include "store/UserSettings.h"

#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// SHA-256 of the whole file; a file that cannot be opened gives an empty array, so the comparisons
// below rely on the file existing.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// The screen shows paths with the platform's separators, so expected texts are built the same way.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Each test opens FormMaintenance from the main menu and checks its work on disk: file sizes and
// hashes, fresh connections to the databases, stored user settings and the program-end request.
class TestFormMaintenance : public QObject, ScreenDriver
{
    Q_OBJECT

    FormMaintenance* screen() { return ScreenRegistry::instance().screenAs<FormMaintenance>("FormMaintenance"); }
    QWidget* drivenScreen() override { return screen(); }

    // On failure the QVERIFYs return from this helper only; the exposed-window wait lets clicks
    // reach a shown screen.
    void openFromMenu()
    {
        openAdvancedOption("CommandMaintenance");
        QVERIFY(screen());
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    // Background tasks are awaited first, then the maintenance frame is polled until it is enabled
    // again, which these tests take as the screen having handled the result.
    void waitForWork()
    {
        BackgroundTask::waitForAll();
        QTRY_VERIFY(control<QGroupBox>("FrameMaintenance")->isEnabled());
    }

    // Writes 2000 rows with 500-character memos, then deletes every row whose rowid is not a
    // multiple of 5; with the table empty beforehand 400 rows remain, and the freed pages give
    // compaction something to reclaim. SQLite's printf with '%.*c' repeats the character as often
    // as the precision says.
    void fillAndThin()
    {
        Database* db = Databases::shared();
        QVERIFY(db);
        QVERIFY(db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO "
                         "TABLE08 (NUMBER01, DATE01, MEMO01) SELECT i, '2025-01-01', printf('%.*c', 500, 'x') FROM n"));
        QVERIFY(db->exec("DELETE FROM TABLE08 WHERE rowid % 5 <> 0"));
    }

private slots:
    void init()
    {
        startSession();
        StartUp::registerShellScreens();
        registerMaintenanceScreens();
    }
    // The scripted file name and the fixed clock are cleared so they cannot carry into the next
    // test.
    void cleanup()
    {
        BackgroundTask::waitForAll();
        FileDialog::clearScript();
        Clock::clearFixed();
        endSession();
    }

    // Megabytes here are 1,000,000 bytes: 12,345,678 bytes open as 12.35, and the short form drops
    // trailing zeros, so 12,300,000 gives 12.30 but 12.3. The percentages fit a maximum of 2,000
    // MB, e.g. 1,234,567,890 / 2,000,000,000 = 61.73 %, and are not capped, so 2,500,000,000 gives
    // 125.00.
    void sizeIsToldInTheScreensWords_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("afterCompaction");
        QTest::addColumn<QString>("percent");
        QTest::newRow("12,345,678") << qint64(12345678) << "12.35"
                                    << "12.35"
                                    << "0.62";
        QTest::newRow("12,300,000") << qint64(12300000) << "12.30"
                                    << "12.3"
                                    << "0.61";
        QTest::newRow("1,234,567,890") << qint64(1234567890) << "1234.57"
                                       << "1234.57"
                                       << "61.73";
        QTest::newRow("over the planned size") << qint64(2500000000) << "2500.00"
                                               << "2500"
                                               << "125.00";
    }

    // sizeLine with false is the wording used when the screen opens; the result of compaction is
    // checked with true.
    void sizeIsToldInTheScreensWords()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, opening);
        QFETCH(QString, afterCompaction);
        QFETCH(QString, percent);
        QCOMPARE(DatabaseSize::sizeLine(bytes, false),
                 "Your database is " + opening + " MB in size, which is " + percent + " % of its maximum capacity.");
        QCOMPARE(DatabaseSize::megabytesShort(bytes), afterCompaction);
    }

    // Of two files in the scratch folder only the ordinary one goes, the one named '.~lock.'
    // stays, and the message still reports all files deleted; once that one is removed here, a
    // second Delete finds the folder empty and says so.
    void temporaryFilesGoAndAnEmptyFolderSaysSo()
    {
        openFromMenu();
        const QString temp = HomeFolder::tempFolder();
        QCOMPARE(control<QLabel>("LabelSize")->text(),
                 DatabaseSize::sizeLine(QFileInfo(HomeFolder::sharedDatabasePath()).size(), false));
        QVERIFY(TestHome::writeFile(temp + "/Tavrel Report 1.xlsx", "x"));
        QVERIFY(TestHome::writeFile(temp + "/.~lock.Letter.docx#", "open"));
        click("CommandDelete");
        QCOMPARE(MessageBox::lastText(), "All files in " + native(temp) + " have been deleted.");
        QVERIFY(!QFileInfo::exists(temp + "/Tavrel Report 1.xlsx"));
        QVERIFY(QFileInfo::exists(temp + "/.~lock.Letter.docx#"));
        QVERIFY(QFile::remove(temp + "/.~lock.Letter.docx#"));
        click("CommandDelete");
        QCOMPARE(MessageBox::lastText(), "The folder " + native(temp) + " is empty.");
        // Copies kept before a replica replaced the database are not in
        // the scratch folder, so they never go with it.
        QVERIFY(!native(temp).contains("Backups"));
    }

    void compactionKeepsTheDataAndLeavesTheBlankDatabaseAlone()
    {
        fillAndThin();
        const QString blank = HomeFolder::blankDatabasePath();
        // The blank database is hashed first, so any rewrite of it during compaction would show.
        const QByteArray blankBefore = hashOf(blank);
        const qint64 before = QFileInfo(HomeFolder::sharedDatabasePath()).size();
        openFromMenu();
        click("CommandShowCompact");
        waitForWork();
        QCOMPARE(MessageBox::lastText(), QString("Compacting is complete."));
        const qint64 after = QFileInfo(HomeFolder::sharedDatabasePath()).size();
        QVERIFY(after < before);
        QCOMPARE(control<QLabel>("LabelSize")->text(), DatabaseSize::sizeLine(after, true));
        // Compaction leaves TAVREL.bak in the home folder's Temp and all 400 rows in TABLE08,
        // while the label takes the after-compaction wording.
        QVERIFY(QFileInfo::exists(m_home->file("Temp/TAVREL.bak")));
        QCOMPARE(hashOf(blank), blankBefore);
        QCOMPARE(Databases::shared()->scalar("SELECT count(*) FROM TABLE08").toInt(), 400);
        // The main menu was let go of the file and is back once the screen closes.
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormMenu"));
        screen()->close();
        QTRY_VERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
    }

    void damagedDatabaseIsRefusedUntouched()
    {
        const QString path = HomeFolder::sharedDatabasePath();
        fillAndThin();
        // The shared connection is closed first, so the damage is written while no connection
        // holds the file open.
        Databases::closeShared();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            // 16 KiB of one repeated byte overwrite the middle of the file.
            QVERIFY(f.write(QByteArray(4096 * 4, '\xee')) > 0);
        }
        const QByteArray damaged = hashOf(path);
        openFromMenu();
        click("CommandShowCompact");
        waitForWork();
        const QString text = MessageBox::lastText();
        QVERIFY2(text.startsWith("An error was encountered. Please restart Tavrel and try again."), qPrintable(text));
        QVERIFY2(text.contains("tavrel-admin recover"), qPrintable(text));
        // The refused file must come out byte for byte as damaged: nothing repaired or rewrote it.
        QCOMPARE(hashOf(path), damaged);
    }

    void blankCompaniesAreGoneWhenTheMessageShows()
    {
        // One NULL name, one empty name and one real name; only 'Acme' may survive.
        QVERIFY(Databases::shared()->exec("INSERT INTO TABLE01 (TEXT01) VALUES (NULL), (''), ('Acme')"));
        openFromMenu();
        click("CommandRemove");
        QCOMPARE(MessageBox::lastText(), QString("All Blank Entries have been Removed!"));
        // A separate connection shows the removal is on disk by the time the message appears.
        Database check;
        QVERIFY(check.open(HomeFolder::sharedDatabasePath()));
        QCOMPARE(check.scalar("SELECT group_concat(TEXT01) FROM TABLE01").toString(), QString("Acme"));
    }

    void synchronisationStoresTheDateThenEndsTheProgram()
    {
        // The team's master, and this home folder's database a replica of it.
        const QString master = m_home->file("server/TAVREL.db");
        QVERIFY(QDir().mkpath(m_home->file("server")));
        Databases::closeShared();
        QVERIFY(QFile::rename(HomeFolder::sharedDatabasePath(), master));
        QString error;
        QVERIFY2(Replication::createReplica(master, HomeFolder::sharedDatabasePath(), &error), qPrintable(error));
        {
            Database server;
            QVERIFY(server.open(master));
            // A row added only on the master must reach the replica through the synchronisation.
            QVERIFY(server.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('From the server')"));
        }
        // The fixed clock makes the stored date of synchronisation predictable.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        openFromMenu();
        // Before any synchronisation the screen hides the last-synchronised line.
        QVERIFY(!control("LabelLast")->isVisible());
        click("CommandShowSynchronize");
        QVERIFY(control("TextDBNameFrom")->isVisible());
        QCOMPARE(control<QLineEdit>("TextReplicaDBName")->text(), native(HomeFolder::sharedDatabasePath()));
        QVERIFY(control<QPushButton>("CommandSynchronize")->isVisible());
        QVERIFY(!control<QPushButton>("CommandReplica")->isVisible());
        // The file dialog opened by CommandOpenForm answers with the master's path instead of
        // waiting for a user.
        FileDialog::setNextFileName(master);
        click("CommandOpenForm");
        QCOMPARE(control<QLineEdit>("TextDBNameFrom")->text(), native(master));
        // The spy exists before the click, so it catches the end request made when the work
        // finishes.
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        click("CommandSynchronize");
        waitForWork();
        QCOMPARE(MessageBox::lastText(), "You succesfully synchronized " + native(HomeFolder::sharedDatabasePath()) +
                                             " with \n" + native(master) + ". You must restart Tavrel.");
        QCOMPARE(end.count(), 1);
        // The date and master path are stored in the user database, not the shared one, with the
        // path in native form.
        UserSettings settings(Databases::user());
        QVERIFY(settings.load());
        QCOMPARE(settings.lastSynchronised(), QDate(2026, 12, 14));
        QCOMPARE(settings.masterPath(), native(master));
        Database replica;
        QVERIFY(replica.open(HomeFolder::sharedDatabasePath()));
        QCOMPARE(replica.scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'From the server'").toInt(), 1);
        // The next opening tells when.
        screen()->close();
        QTRY_VERIFY(!ScreenRegistry::instance().isLoaded("FormMaintenance"));
        QVERIFY(ScreenRegistry::instance().show("FormMaintenance"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        QVERIFY(control("LabelLast")->isVisible());
        QCOMPARE(control<QLabel>("LabelDate")->text(), DateText::toDisplay(QDate(2026, 12, 14)));
    }

    // Here the master is a copy, so the laptop keeps its own row until the replica replaces the
    // database; TABLE01 then holds only the master's row, so local rows are not merged in.
    void replicaCreationReplacesTheDatabaseAndEndsTheProgram()
    {
        const QString master = m_home->file("server/TAVREL.db");
        QVERIFY(QDir().mkpath(m_home->file("server")));
        QVERIFY(QFile::copy(HomeFolder::sharedDatabasePath(), master));
        {
            Database server;
            QVERIFY(server.open(master));
            QVERIFY(server.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Team customer')"));
        }
        QVERIFY(Databases::shared()->exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Only on this laptop')"));
        openFromMenu();
        click("CommandShowReplica");
        QCOMPARE(control<QLabel>("Label1")->text(), QString("Database to Replicate"));
        QCOMPARE(control<QLabel>("Label2")->text(), QString("Name of new Replica"));
        QVERIFY(!control<QPushButton>("CommandSynchronize")->isVisible());
        typeInto("TextDBNameFrom", master);
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        click("CommandReplica");
        waitForWork();
        QCOMPARE(MessageBox::lastText(), "A replica has been created at location " +
                                             native(HomeFolder::sharedDatabasePath()) + ". You must restart Tavrel.");
        QCOMPARE(end.count(), 1);
        Database replica;
        QVERIFY(replica.open(HomeFolder::sharedDatabasePath()));
        QCOMPARE(replica.scalar("SELECT group_concat(TEXT01) FROM TABLE01").toString(), QString("Team customer"));
        // The laptop's own work is kept where cleaning the scratch folder never reaches.
        const QStringList kept = QDir(m_home->file("Backups")).entryList({"*.db"});
        // Exactly one .db file lands in Backups, and it holds the laptop-only row.
        QCOMPARE(kept.size(), 1);
        Database backup;
        QVERIFY(backup.open(m_home->file("Backups/" + kept.first())));
        QCOMPARE(backup.scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Only on this laptop'").toInt(), 1);
    }

    void failedSynchronisationStoresNothingAndGoesOn()
    {
        openFromMenu();
        click("CommandShowReplica");
        click("CommandShowSynchronize");
        // Switching resets the replica's path to this home folder's.
        QCOMPARE(control<QLineEdit>("TextReplicaDBName")->text(), native(HomeFolder::sharedDatabasePath()));
        // The master is named in a folder that does not exist.
        typeInto("TextDBNameFrom", m_home->file("nowhere/TAVREL.db"));
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        click("CommandSynchronize");
        waitForWork();
        QVERIFY2(MessageBox::lastText().contains("cannot be found"), qPrintable(MessageBox::lastText()));
        // A failed exchange requests no program end, stores no date and leaves the screen open
        // without the last-synchronised line.
        QCOMPARE(end.count(), 0);
        UserSettings settings(Databases::user());
        QVERIFY(settings.load());
        QVERIFY(!settings.lastSynchronised().isValid());
        QVERIFY(screen()->isVisible());
        QVERIFY(!control("LabelLast")->isVisible());
    }

    void replicaRestoredFromABackupIsRefusedOnTheScreen()
    {
        const QString master = m_home->file("server/TAVREL.db");
        QVERIFY(QDir().mkpath(m_home->file("server")));
        Databases::closeShared();
        QVERIFY(QFile::rename(HomeFolder::sharedDatabasePath(), master));
        QString error;
        const QString replica = HomeFolder::sharedDatabasePath();
        QVERIFY2(Replication::createReplica(master, replica, &error), qPrintable(error));
        // The replica is copied aside before it has sent anything to the master.
        QVERIFY(QFile::copy(replica, m_home->file("old.db")));
        {
            Database db;
            QVERIFY(db.open(replica));
            QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Sent')"));
        }
        // Synchronising sends the new row, so the master now knows more of this replica than
        // old.db holds; putting old.db back gives a replica restored from a backup.
        QVERIFY(Replication::synchronise(replica, master, nullptr, &error));
        QVERIFY(QFile::remove(replica));
        QVERIFY(QFile::copy(m_home->file("old.db"), replica));
        openFromMenu();
        click("CommandShowSynchronize");
        typeInto("TextDBNameFrom", master);
        click("CommandSynchronize");
        waitForWork();
        // The screen refuses it and advises creating a new replica.
        QVERIFY2(MessageBox::lastText().contains("Create a new replica"), qPrintable(MessageBox::lastText()));
    }
};

QTEST_MAIN(TestFormMaintenance)
#include "tst_formmaintenance.moc"
