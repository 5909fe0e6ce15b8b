// Compaction, backups and recovery of real database files: the data and the
// synchronisation bookkeeping survive, the file is whole at every instant,
// and a damaged file is refused untouched.
#include "Checked.h"
#include "TestHome.h"
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseCompaction.h"
#include "store/DatabaseRecovery.h"
#include "store/HomeFolder.h"
#include "store/Replication.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Each call opens its own connection and lets it close on return, so a check reads what is stored
// in the file rather than state held by another connection; the open result goes through checked.
QVariant scalar(const QString& path, const QString& sql)
{
    Database db;
    checked(db.open(path));
    return db.scalar(sql);
}

// Unlike scalar, a failed open or statement is not fatal here: it logs the database's last error
// and returns false, and callers pass that result to checked.
bool exec(const QString& path, const QString& sql)
{
    Database db;
    if (!db.open(path) || !db.exec(sql)) {
        qWarning("%s", qPrintable(db.lastError()));
        return false;
    }
    return true;
}

// Every row of the user tables and of the bookkeeping, with its row number.
QStringList rowsOf(const QString& path)
{
    Database db;
    if (!db.open(path))
        return {QStringLiteral("cannot open ") + path};
    QStringList out;
    QSqlQuery tables(db.connection());
    // Tables WITHOUT ROWID have no rowid to select, so they are left out together with virtual
    // tables and SQLite's own sqlite-prefixed tables; names come out sorted so two files list
    // their rows in the same order.
    tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND sql NOT LIKE "
                "'%WITHOUT ROWID%' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name");
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& name : names) {
        QSqlQuery rows(db.connection());
        // The rowid comes first in every row, so two files with equal values but renumbered rows
        // still compare unequal; that is how the tests catch a compaction that renumbers.
        rows.exec(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(name));
        while (rows.next()) {
            QStringList cells;
            for (int i = 0; i < rows.record().count(); ++i)
                cells << rows.value(i).toString();
            // Each row becomes one string such as "TABLE05:2|…", the table name, then the rowid
            // and every column joined by '|'.
            out << name + ':' + cells.join('|');
        }
    }
    return out;
}

// Hashes the raw bytes, so any write to a file that must stay untouched shows up, even one no
// query would notice; an unreadable file gives an empty array.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reports and attachments, then most of them deleted, so there is space to
// give back; the attachments table numbers its rows without a key column.
void fillAndThin(const QString& path)
{
    Database db;
    checked(db.open(path));
    // 3000 call reports, each with a memo of 400 'x' characters from SQLite's printf precision,
    // and NUMBER01 cycling through 0 to 49.
    checked(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
                    "TABLE08 (NUMBER01, TEXT01, DATE01, MEMO01) SELECT i % 50, 'Company ' || i, '2025-01-01', "
                    "printf('%.*c', 400, 'x') FROM n"));
    checked(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) INSERT INTO "
                    "TABLE05 (NUMBER01, TEXT01, DATE01, MEMO01) SELECT i, '/srv/docs/' || i || '.pdf', '2025-01-01', "
                    "'note ' || i FROM n"));
    // Keeps only rowids divisible by ten: of rowids 1 to 3000 that leaves 300 reports (10, 20, …,
    // 3000), the 300 the admin rows expect. About 2700 × 400 bytes, over a megabyte, becomes free
    // space.
    checked(db.exec("DELETE FROM TABLE08 WHERE rowid % 10 <> 0"));
    // Removes every third attachment, leaving 400 of 600 with gaps in their rowids; with no key
    // column those rowids are the rows' only identity, so a rewrite must keep them.
    checked(db.exec("DELETE FROM TABLE05 WHERE rowid % 3 = 0"));
}

// Turns incremental vacuum off as in a file made before it existed; SQLite applies a new
// auto_vacuum mode to an existing file only through VACUUM, and the inner block closes that
// connection before the check reopens the file.
void makeOlderFile(const QString& path)
{
    {
        Database db;
        checked(db.open(path));
        checked(db.exec("PRAGMA auto_vacuum = NONE"));
        checked(db.exec("VACUUM"));
    }
    QCOMPARE(scalar(path, "PRAGMA auto_vacuum").toInt(), 0);
}

} // namespace

class TestDatabaseCompaction : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Path of the shared database inside the fresh home folder of the current test.
    QString m_db;
    // Where compaction keeps the file as it was, under the home's Temp folder.
    QString m_backup;

private slots:
    void init()
    {
        // init runs before every test function and every data row, so each starts from a new home
        // with a new shared database; cleanup drops it afterwards.
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_db = HomeFolder::sharedDatabasePath();
        m_backup = m_home->file("Temp/TAVREL.bak");
    }

    void cleanup() { m_home.reset(); }

    void newDatabasesGiveSpaceBackInPlace()
    {
        // A newly made shared database has auto_vacuum 2, incremental, which lets the automatic
        // method give space back without a rewrite.
        QCOMPARE(scalar(m_db, "PRAGMA auto_vacuum").toInt(), 2);
        fillAndThin(m_db);
        const QStringList before = rowsOf(m_db);
        const qint64 oldPages = scalar(m_db, "PRAGMA page_count").toLongLong();
        // The thinning frees about 1,080,000 bytes of memos alone, so more than 500000 reclaimable
        // bytes must be reported.
        QVERIFY(DatabaseCompaction::reclaimableBytes(m_db) > 500000);
        DatabaseCompaction::Result result;
        QString error;
        QVERIFY2(DatabaseCompaction::compact(m_db, m_backup, DatabaseCompaction::Method::Automatic, &result, &error),
                 qPrintable(error));
        QVERIFY(!result.rewritten);
        // rewritten false proves the in-place path was taken; the file must shrink by more than
        // the 500000 bytes checked above.
        QVERIFY(result.bytesAfter < result.bytesBefore - 500000);
        // bytesAfter must be the real size on disk, not an estimate.
        QCOMPARE(QFileInfo(m_db).size(), result.bytesAfter);
        QCOMPARE(rowsOf(m_db), before);
        QCOMPARE(scalar(m_db, "PRAGMA integrity_check").toString(), QString("ok"));
        // The backup is the file as it was, page for page.
        QCOMPARE(scalar(m_backup, "PRAGMA page_count").toLongLong(), oldPages);
        QCOMPARE(rowsOf(m_backup), before);
    }

    void olderFilesAreRewrittenWithTheirRowNumbers_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("file without incremental vacuum") << true;
        QTest::newRow("rewrite asked for") << false;
    }

    void olderFilesAreRewrittenWithTheirRowNumbers()
    {
        QFETCH(bool, older);
        if (older)
            makeOlderFile(m_db);
        fillAndThin(m_db);
        // Sets an unusual mode so that, if compaction replaces the file, the test can see whether
        // the permissions were carried across.
        checked(::chmod(QFile::encodeName(m_db).constData(), 0640) == 0);
        const QStringList before = rowsOf(m_db);
        DatabaseCompaction::Result result;
        QString error;
        // Both rows must end in a rewrite: the older file because it cannot give space back in
        // place, the other because a rewrite is asked for.
        const auto method = older ? DatabaseCompaction::Method::Automatic : DatabaseCompaction::Method::Rewrite;
        QVERIFY2(DatabaseCompaction::compact(m_db, m_backup, method, &result, &error), qPrintable(error));
        QVERIFY(result.rewritten);
        QCOMPARE(rowsOf(m_db), before);
        QCOMPARE(rowsOf(m_backup), before);
        QVERIFY(result.bytesAfter < result.bytesBefore);
        // From now on the file gives space back in place.
        QCOMPARE(scalar(m_db, "PRAGMA auto_vacuum").toInt(), 2);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(m_db).constData(), &info), 0);
        // Only the permission bits are compared; the file-type bits in st_mode are masked away.
        QCOMPARE(info.st_mode & 07777, 0640u);
        // Nothing of the work is left beside the file.
        const QStringList leftovers =
            QDir(m_home->path()).entryList({"*.part", "*-journal"}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(", ")));
    }

    void compactingTwiceKeepsTheFileBeforeTheSecond()
    {
        fillAndThin(m_db);
        QString error;
        QVERIFY(DatabaseCompaction::compact(m_db, m_backup, DatabaseCompaction::Method::Automatic, nullptr, &error));
        // A row added after the first compaction, so the second backup can be told apart from the
        // first.
        checked(exec(m_db, "INSERT INTO TABLE01 (TEXT01) VALUES ('Between the two')"));
        const QStringList second = rowsOf(m_db);
        QVERIFY(DatabaseCompaction::compact(m_db, m_backup, DatabaseCompaction::Method::Automatic, nullptr, &error));
        // The backup is replaced each time and must hold the file as it stood just before the
        // second compaction, including the row added between.
        QCOMPARE(rowsOf(m_backup), second);
        QCOMPARE(scalar(m_backup, "SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Between the two'").toInt(), 1);
    }

    void replicaSynchronisesAfterCompactionWithoutConflict()
    {
        const QString master = m_home->file("master/TAVREL.db");
        QVERIFY(QDir().mkpath(m_home->file("master")));
        QVERIFY(QFile::copy(m_db, master));
        const QString replica = m_home->file("replica/TAVREL.db");
        QVERIFY(QDir().mkpath(m_home->file("replica")));
        QString error;
        // Master and replica both start from a copy of the same fresh shared database, then each
        // is filled and thinned on its own.
        QVERIFY2(Replication::createReplica(master, replica, &error), qPrintable(error));
        fillAndThin(replica);
        fillAndThin(master);
        // Both sides renumber nothing, whichever way they are compacted.
        makeOlderFile(replica);
        QVERIFY2(DatabaseCompaction::compact(replica, m_home->file("replica/Temp/TAVREL.bak"),
                                             DatabaseCompaction::Method::Automatic, nullptr, &error),
                 qPrintable(error));
        QVERIFY2(DatabaseCompaction::compact(master, m_home->file("master/Temp/TAVREL.bak"),
                                             DatabaseCompaction::Method::Rewrite, nullptr, &error),
                 qPrintable(error));
        // Rowid 2 of TABLE05 survived the thinning (2 is not a multiple of 3), as did rowid 20 of
        // TABLE08 (a multiple of 10); had a rewrite renumbered rows, these edits would miss or
        // collide.
        checked(exec(replica, "UPDATE TABLE05 SET MEMO01 = 'edited on the laptop' WHERE rowid = 2"));
        checked(exec(master, "UPDATE TABLE08 SET TEXT01 = 'edited on the server' WHERE rowid = 20"));
        SyncReport report;
        QVERIFY2(Replication::synchronise(replica, master, &report, &error), qPrintable(error));
        QCOMPARE(report.conflicts, 0);
        // A second run with nothing sent or received shows the first run left both sides level.
        QVERIFY2(Replication::synchronise(replica, master, &report, &error), qPrintable(error));
        QCOMPARE(report.sent + report.received, 0);
        QCOMPARE(scalar(master, "SELECT count(*) FROM TABLE05 WHERE MEMO01 = 'edited on the laptop'").toInt(), 1);
        QCOMPARE(scalar(replica, "SELECT count(*) FROM TABLE08 WHERE TEXT01 = 'edited on the server'").toInt(), 1);
        QCOMPARE(scalar(replica, "SELECT count(*) FROM TABLE08").toInt(),
                 scalar(master, "SELECT count(*) FROM TABLE08").toInt());
        // Conflicts are recorded in the master's _sync_conflicts table, which must stay empty.
        QCOMPARE(scalar(master, "SELECT count(*) FROM _sync_conflicts").toInt(), 0);
    }

    void damagedFileIsRefusedUntouched()
    {
        fillAndThin(m_db);
        makeOlderFile(m_db);
        // A page in the middle of the reports overwritten.
        {
            QFile f(m_db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Writes 12288 bytes of 0xff from the middle of the file, inside the thinned reports.
            QVERIFY(f.seek(f.size() / 2));
            QVERIFY(f.write(QByteArray(4096 * 3, '\xff')) > 0);
        }
        const QByteArray damaged = hashOf(m_db);
        DatabaseCompaction::Result result;
        QString error;
        // Compaction must fail and set damaged, leave the file byte for byte as it was and make no
        // backup.
        QVERIFY(!DatabaseCompaction::compact(m_db, m_backup, DatabaseCompaction::Method::Automatic, &result, &error));
        QVERIFY(result.damaged);
        QVERIFY2(error.contains("failed its check"), qPrintable(error));
        QCOMPARE(hashOf(m_db), damaged);
        QVERIFY(!QFileInfo::exists(m_backup));

        // What can still be read is saved into a new file.
        const QString saved = m_home->file("saved.db");
        // Recovery writes what can be read into a new file that passes its own check, and leaves
        // the damaged file unchanged.
        QVERIFY2(DatabaseRecovery::recover(m_db, saved, &error), qPrintable(error));
        QCOMPARE(scalar(saved, "PRAGMA quick_check").toString(), QString("ok"));
        QVERIFY(scalar(saved, "SELECT count(*) FROM TABLE01").isValid());
        QCOMPARE(hashOf(m_db), damaged);
        // A second recovery onto the same target is refused rather than overwriting the saved
        // file.
        QVERIFY(!DatabaseRecovery::recover(m_db, saved, &error));
        QVERIFY(error.contains("exists already"));
    }

    void killedCompactionLeavesTheOldOrTheNewFile_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("method");
        // The in-place method is killed at two named points, the rewrite at four.
        for (const char* p : {"compact:backup", "compact:vacuumed"})
            QTest::newRow(qPrintable(QString(p) + " in place")) << QString(p) << QString("automatic");
        for (const char* p : {"compact:backup", "compact:vacuumed", "compact:checked", "compact:replaced"})
            QTest::newRow(qPrintable(QString(p) + " rewrite")) << QString(p) << QString("rewrite");
    }

    void killedCompactionLeavesTheOldOrTheNewFile()
    {
        QFETCH(QString, point);
        QFETCH(QString, method);
        fillAndThin(m_db);
        const QStringList before = rowsOf(m_db);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The kill point reaches the helper through this environment variable; the helper compacts
        // with the given method.
        env.insert("TAVREL_SYNC_CRASH_AT", point);
        child.setProcessEnvironment(env);
        child.start(COMPACTION_HELPER, {m_db, m_backup, method});
        QVERIFY(child.waitForFinished(60000));
        // CrashExit shows the helper was killed at the point and did not finish normally.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(m_db));
        QCOMPARE(scalar(m_db, "PRAGMA integrity_check").toString(), QString("ok"));
        // Whether the old or the new file is left, it must be whole and hold the same rows, rowids
        // included.
        QCOMPARE(rowsOf(m_db), before);
        // The next compaction finishes the work and clears what was left.
        QString error;
        QVERIFY2(DatabaseCompaction::compact(m_db, m_backup, DatabaseCompaction::Method::Automatic, nullptr, &error),
                 qPrintable(error));
        QCOMPARE(rowsOf(m_db), before);
        // Unlike the rewrite test, only *.part files are checked here; a journal may remain and is
        // checked below.
        const QStringList leftovers = QDir(m_home->path()).entryList({"*.part"}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(", ")));
        // A journal the killed program left behind holds nothing to roll back.
        QFile journal(m_db + "-journal");
        if (journal.open(QIODevice::ReadOnly))
            QCOMPARE(journal.read(28), QByteArray(qMin<qint64>(28, journal.size()), '\0'));
    }

    void adminCommandsWorkOnTheFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("expected");
        // A compaction keeps the 400 attachments left after thinning.
        QTest::newRow("compact") << QStringList{"compact", "@db"} << 0 << "the file as it was is kept as"
                                 << "SELECT count(*) FROM TABLE05" << 400;
        // All 300 remaining reports are dated 2025-01-01, so a purge before 2025-06-01 deletes
        // every one and reports 300.
        QTest::newRow("purge") << QStringList{"purge", "@db", "--before", "2025-06-01"} << 0
                               << "deleted 300 call reports"
                               << "SELECT count(*) FROM TABLE08" << 0;
        // A date without its day is refused with exit code 1 and nothing is deleted.
        QTest::newRow("purge with a half date")
            << QStringList{"purge", "@db", "--before", "2025-06"} << 1 << "is not a date"
            << "SELECT count(*) FROM TABLE08" << 300;
        // Expects TABLE01 empty afterwards, so the fresh database has no companies and the NULL
        // and empty ones added by the test are the 2 removed.
        QTest::newRow("remove-blanks") << QStringList{"remove-blanks", "@db"} << 0 << "removed 2 blank companies"
                                       << "SELECT count(*) FROM TABLE01" << 0;
        QTest::newRow("backup") << QStringList{"backup", "@db", "@home/copy.db"} << 0 << "was copied to"
                                << "SELECT count(*) FROM TABLE08" << 300;
        QTest::newRow("recover") << QStringList{"recover", "@db", "@home/saved.db"} << 0 << "What could be read"
                                 << "SELECT count(*) FROM TABLE08" << 300;
        // A command without its file prints usage and exits with 2.
        QTest::newRow("compact without a file") << QStringList{"compact"} << 2 << "Usage"
                                                << "SELECT count(*) FROM TABLE08" << 300;
    }

    void adminCommandsWorkOnTheFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, check);
        QFETCH(int, expected);
        fillAndThin(m_db);
        checked(exec(m_db, "INSERT INTO TABLE01 (TEXT01) VALUES (NULL), ('')"));
        for (QString& a : arguments)
            a.replace("@db", m_db).replace("@home", m_home->path());
        QProcess admin;
        admin.start(TAVREL_ADMIN, arguments);
        QVERIFY(admin.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(admin.readAllStandardOutput() + admin.readAllStandardError());
        QCOMPARE(admin.exitCode(), exitCode);
        QVERIFY2(output.contains(said), qPrintable(output));
        QCOMPARE(scalar(m_db, check).toInt(), expected);
        QCOMPARE(scalar(m_db, "PRAGMA integrity_check").toString(), QString("ok"));
        // A file made beside the database is a whole database of its own.
        const QString made = arguments.size() == 3 ? arguments.last() : QString();
        if (!made.isEmpty())
            QCOMPARE(scalar(made, "SELECT count(*) FROM TABLE05").toInt(), 400);
    }

    void backupIsAConsistentCopyWhileTheFileIsInUse()
    {
        fillAndThin(m_db);
        Database writer;
        QVERIFY(writer.open(m_db));
        // The writer stays open with a fresh row while the copy is taken; the copy must match the
        // file as it is now, that row included.
        QVERIFY(writer.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Open elsewhere')"));
        const QString target = m_home->file("Temp/TAVREL.db");
        QString error;
        QVERIFY2(DatabaseBackup::copy(m_db, target, &error), qPrintable(error));
        QCOMPARE(rowsOf(target), rowsOf(m_db));
        // A copy from a file that does not exist fails and leaves the earlier copy at the target
        // as it was.
        QVERIFY(!DatabaseBackup::copy(m_home->file("missing.db"), target, &error));
        QCOMPARE(rowsOf(target), rowsOf(m_db));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseCompaction)
#include "tst_databasecompaction.moc"
