// Replication against a master that others use meanwhile: writers during an
// exchange, locks left behind, replicas that do not belong to the master, a
// master left in write-ahead-log mode, and refusals before anything changes.
#include "Checked.h"
#include "TestHome.h"
#include "store/BlankDatabase.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/MasterLock.h"
#include "store/Replication.h"
#include "store/SchemaDefinition.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/statvfs.h>

using namespace tavrel;
using namespace tavrel::test;

namespace {

QStringList dump(const QString& path)
{
    Database db;
    if (!db.open(path))
        return {QStringLiteral("cannot open ") + path};
    QStringList out;
    for (const TableDefinition& t : SchemaDefinition::sharedTables()) {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("SELECT * FROM %1").arg(t.name));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << t.name + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        rows.sort();
        out << rows;
    }
    return out;
}

bool exec(const QString& path, const QString& sql, const QVariantList& params = {})
{
    Database db;
    if (!db.open(path) || !db.exec(sql, params)) {
        qWarning("%s", qPrintable(db.lastError()));
        return false;
    }
    return true;
}

QVariant scalar(const QString& path, const QString& sql, const QVariantList& params = {})
{
    Database db;
    checked(db.open(path));
    return db.scalar(sql, params);
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A lock file as a program on the given host would have left it.
bool writeLock(const QString& database, qint64 pid, const QString& host, const QDateTime& started)
{
    return TestHome::writeFile(MasterLock::lockPathFor(database), QByteArray::number(pid) + "\ntavrel\n" +
                                                                      host.toUtf8() + '\n' +
                                                                      started.toString(Qt::ISODate).toUtf8() + '\n');
}

qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"));
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

// A small file system of its own (a full file share), for as long as the
// scope lasts; only where the tests may mount one.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=4m", "tmpfs", folder}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    bool isMounted() const { return m_mounted; }
    // Fills the disk until only the given number of bytes is left.
    bool leaveFree(qint64 bytes)
    {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
            return false;
        const qint64 free = qint64(info.f_bavail) * qint64(info.f_frsize);
        QFile filler(m_folder + QStringLiteral("/filler"));
        return free > bytes && filler.open(QIODevice::WriteOnly) &&
               filler.write(QByteArray(free - bytes, 'x')) == free - bytes;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

struct AdminResult
{
    int code = -1;
    QString out, err;
};

AdminResult admin(const QStringList& args)
{
    QProcess p;
    p.start(TAVREL_ADMIN, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

class TestReplicationSafety : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_master;

    QString makeReplica(const QString& name)
    {
        QString error;
        if (!Replication::createReplica(m_master, m_home->file(name), &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return m_home->file(name);
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_master = QFileInfo(HomeFolder::sharedDatabasePath()).absoluteFilePath();
        QVERIFY(exec(m_master, "INSERT INTO TABLE01 (TEXT01, TEXT08) VALUES ('Acme', 'Lyon'), ('Birch', 'Graz')"));
    }

    void cleanup() { m_home.reset(); }

    // Another program commits rows into the master, one transaction each,
    // while the laptop synchronises again and again: every row it committed
    // is in the master afterwards, and reaches the replica.
    void writerDuringExchangesLosesNothing()
    {
        const QString r1 = makeReplica("r1.db");
        QVERIFY(!r1.isEmpty());
        const QString script = QStringLiteral(R"(
import sqlite3, sys, time
con = sqlite3.connect(sys.argv[1], timeout=20, isolation_level=None)
for i in range(int(sys.argv[2])):
    name = 'Writer %d' % i
    con.execute('BEGIN IMMEDIATE')
    con.execute('INSERT INTO TABLE01 (TEXT01) VALUES (?)', (name,))
    con.execute('COMMIT')
    print(name, flush=True)
    time.sleep(0.01)
)");
        QProcess writer;
        writer.start(QStringLiteral("/usr/bin/python3"), {"-c", script, m_master, "150"});
        QVERIFY(writer.waitForStarted());
        int exchanges = 0;
        while (!writer.waitForFinished(0)) {
            QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT10 = ? WHERE TEXT01 = 'Acme'", {QString::number(exchanges)}));
            QVERIFY(exec(r1, "INSERT INTO TABLE01 (TEXT01) VALUES (?)", {QString("Laptop %1").arg(exchanges)}));
            QString error;
            QVERIFY2(Replication::synchronise(r1, m_master, nullptr, &error), qPrintable(error));
            ++exchanges;
        }
        QCOMPARE(writer.exitCode(), 0);
        const QStringList committed = QString::fromUtf8(writer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(committed.size(), 150);
        QVERIFY2(exchanges >= 3, qPrintable(QString::number(exchanges)));
        for (const QString& name : committed)
            QVERIFY2(scalar(m_master, "SELECT count(*) FROM TABLE01 WHERE TEXT01 = ?", {name}).toInt() == 1,
                     qPrintable(name + " was lost from the master"));
        QCOMPARE(scalar(m_master, "SELECT count(*) FROM TABLE01 WHERE TEXT01 LIKE 'Laptop %'").toInt(), exchanges);
        QString error;
        QVERIFY2(Replication::synchronise(r1, m_master, nullptr, &error), qPrintable(error));
        QCOMPARE(dump(r1), dump(m_master));
        QCOMPARE(scalar(m_master, "PRAGMA integrity_check").toString(), QString("ok"));
    }

    void leftLocks_data()
    {
        QTest::addColumn<bool>("otherHost");
        QTest::addColumn<bool>("holderAlive");
        QTest::addColumn<int>("minutesAgo");
        QTest::addColumn<bool>("broken");
        QTest::newRow("other computer, 11 minutes ago") << true << true << 11 << true;
        QTest::newRow("other computer, 1 minute ago") << true << true << 1 << false;
        QTest::newRow("this computer, program ended") << false << false << 0 << true;
        QTest::newRow("this computer, program running") << false << true << 30 << false;
    }

    void leftLocks()
    {
        QFETCH(bool, otherHost);
        QFETCH(bool, holderAlive);
        QFETCH(int, minutesAgo);
        QFETCH(bool, broken);
        const QString r1 = makeReplica("r1.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris' WHERE TEXT01 = 'Acme'"));
        const QString host = otherHost ? QStringLiteral("laptop-of-someone-else") : MasterLock::localHost();
        const qint64 pid = holderAlive ? QCoreApplication::applicationPid() : endedProcessId();
        QVERIFY(writeLock(m_master, pid, host, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo)));
        SyncReport report;
        QString error;
        const bool ok = Replication::synchronise(r1, m_master, &report, &error);
        QCOMPARE(ok, broken);
        if (broken) {
            QVERIFY2(report.note.contains("was broken") && report.note.contains(QString::number(pid)),
                     qPrintable(report.note));
            if (otherHost)
                QVERIFY2(report.note.contains("laptop-of-someone-else") && report.note.contains("10 minutes"),
                         qPrintable(report.note));
            QCOMPARE(scalar(m_master, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), QString("Paris"));
            QVERIFY(!QFile::exists(MasterLock::lockPathFor(m_master)));
        } else {
            // The holder is named, with how long it has held the master.
            QCOMPARE(error, QString("The master database %1 is being synchronised by another user (process %2 on %3, "
                                    "for %4 minute%5). Try again in a few minutes.")
                                .arg(m_master)
                                .arg(pid)
                                .arg(host)
                                .arg(minutesAgo)
                                .arg(minutesAgo == 1 ? "" : "s"));
            QCOMPARE(scalar(m_master, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), QString("Lyon"));
            QVERIFY(QFile::exists(MasterLock::lockPathFor(m_master)));
        }
        QVERIFY(QDir(m_home->path()).entryList({"*.broken-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A program that ended between making its lock and writing it leaves an
    // empty lock; its age alone tells it from one being written.
    void emptyOldLockIsBroken()
    {
        const QString r1 = makeReplica("r1.db");
        const QString lock = MasterLock::lockPathFor(m_master);
        QVERIFY(TestHome::writeFile(lock, QByteArray()));
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-11 * 60), QFileDevice::FileModificationTime));
        file.close();
        SyncReport report;
        QString error;
        QVERIFY2(Replication::synchronise(r1, m_master, &report, &error), qPrintable(error));
        QVERIFY2(report.note.contains("unreadable lock") && report.note.contains("10 minutes"),
                 qPrintable(report.note));
        QVERIFY(!QFile::exists(lock));
    }

    void adminUnlock()
    {
        const QString lock = MasterLock::lockPathFor(m_master);
        AdminResult none = admin({"unlock", "--master", m_master});
        QCOMPARE(none.code, 0);
        QVERIFY2(none.out.contains("is not locked"), qPrintable(none.out));

        // A holder on this computer that is still running keeps its lock.
        QVERIFY(writeLock(m_master, QCoreApplication::applicationPid(), MasterLock::localHost(),
                          QDateTime::currentDateTimeUtc()));
        AdminResult refused = admin({"unlock", "--master", m_master});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("still running"), qPrintable(refused.err));
        QVERIFY(QFile::exists(lock));

        // Another computer's lock, however young, goes when the administrator says so.
        QVERIFY(QFile::remove(lock));
        QVERIFY(writeLock(m_master, 4242, "laptop-of-someone-else", QDateTime::currentDateTimeUtc()));
        AdminResult removed = admin({"unlock", "--master", m_master});
        QCOMPARE(removed.code, 0);
        QVERIFY2(removed.out.contains("4242") && removed.out.contains("laptop-of-someone-else"),
                 qPrintable(removed.out));
        QVERIFY(!QFile::exists(lock));
        QVERIFY(!makeReplica("r1.db").isEmpty());
    }

    void replicaOfAnotherMasterIsRefused()
    {
        // Another team's master, made by another installation, with the same companies.
        const QString other = m_home->file("other/TAVREL.db");
        QVERIFY(QDir().mkpath(m_home->file("other")));
        QString error;
        QVERIFY2(BlankDatabase::createShared(other, BlankDatabaseSettings{}, &error), qPrintable(error));
        QVERIFY(exec(other, "INSERT INTO TABLE01 (TEXT01, TEXT08) VALUES ('Acme', 'Lyon'), ('Birch', 'Graz')"));
        QVERIFY2(Replication::createReplica(other, m_home->file("theirs.db"), &error), qPrintable(error));
        const QString r1 = makeReplica("r1.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris' WHERE TEXT01 = 'Acme'"));
        const QByteArray masterBefore = fileHash(other), replicaBefore = fileHash(r1);
        QVERIFY(!Replication::synchronise(r1, other, nullptr, &error));
        QVERIFY2(error.contains(r1) && error.contains(QFileInfo(other).absoluteFilePath()) &&
                     error.contains("was not made from"),
                 qPrintable(error));
        QCOMPARE(fileHash(other), masterBefore);
        QCOMPARE(fileHash(r1), replicaBefore);
        // Nor may a replica stand in for the master.
        QVERIFY(!Replication::synchronise(r1, m_home->file("theirs.db"), nullptr, &error));
        QVERIFY2(error.contains("was not made from"), qPrintable(error));
        // A replica made before the master was named in it still belongs to it.
        QVERIFY(exec(r1, "DELETE FROM _sync_props WHERE name = 'Master'"));
        QVERIFY2(Replication::synchronise(r1, m_master, nullptr, &error), qPrintable(error));
        QVERIFY(!Replication::synchronise(r1, other, nullptr, &error));
    }

    void replicaOfAReplicaIsRefused()
    {
        const QString r1 = makeReplica("r1.db");
        const QByteArray before = fileHash(r1);
        QString error;
        QVERIFY(!Replication::createReplica(r1, m_home->file("r2.db"), &error));
        QVERIFY2(error.contains("is itself a replica") && error.contains("from the master"), qPrintable(error));
        QVERIFY(!QFile::exists(m_home->file("r2.db")));
        QCOMPARE(fileHash(r1), before);
        // The next replica made from the master has a number of its own.
        const QString r2 = makeReplica("r2.db");
        QCOMPARE(scalar(r2, "SELECT number FROM _sync_state").toInt(), 2);
    }

    void replicaOverItsOwnMasterChangesNothing()
    {
        const QByteArray before = fileHash(m_master);
        const AdminResult result = admin({"make-replica", "--master", m_master, "--replica", m_master});
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains("cannot replace its own master"), qPrintable(result.err));
        QCOMPARE(fileHash(m_master), before);
        Database db;
        QVERIFY(db.open(m_master));
        QVERIFY(!Replication::isReplicable(db));
    }

    void masterInWalModeIsSwitchedBack()
    {
        const QString r1 = makeReplica("r1.db");
        QCOMPARE(scalar(m_master, "PRAGMA journal_mode=WAL").toString(), QString("wal"));
        QVERIFY(exec(m_master, "UPDATE TABLE01 SET TEXT08 = 'Rome' WHERE TEXT01 = 'Birch'"));
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris' WHERE TEXT01 = 'Acme'"));
        {
            // While another program has it open, it cannot be switched back.
            Database other;
            QVERIFY(other.open(m_master));
            QVERIFY(other.scalar("SELECT count(*) FROM TABLE01").isValid());
            QString error;
            QVERIFY(!Replication::synchronise(r1, m_master, nullptr, &error));
            QVERIFY2(error.contains("write-ahead log"), qPrintable(error));
        }
        QString error;
        QVERIFY2(Replication::synchronise(r1, m_master, nullptr, &error), qPrintable(error));
        QCOMPARE(scalar(m_master, "PRAGMA journal_mode").toString(), QString("delete"));
        QVERIFY(!QFile::exists(m_master + "-wal"));
        // The file alone holds the replica's change, as a copy to the share would.
        const QString copy = m_home->file("copy.db");
        QVERIFY(QFile::copy(m_master, copy));
        QCOMPARE(scalar(copy, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), QString("Paris"));
        QCOMPARE(scalar(r1, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Birch'").toString(), QString("Rome"));
    }

    void fullDiskIsReportedAndLeavesNothing()
    {
        const QString share = m_home->file("share");
        SmallDisk disk(share);
        if (!disk.isMounted())
            QSKIP("A small file system cannot be mounted here.");
        const QString master = share + "/TAVREL.db";
        QVERIFY(QFile::copy(m_master, master));
        QString error;
        QVERIFY2(Replication::createReplica(master, m_home->file("r1.db"), &error), qPrintable(error));
        const QString r1 = m_home->file("r1.db");
        QVERIFY(exec(r1, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO TABLE01 (TEXT01, MEMO01) SELECT 'Laptop ' || i, hex(randomblob(200)) FROM n"));
        QVERIFY(disk.leaveFree(16 * 1024));
        const QByteArray masterBefore = fileHash(master), replicaBefore = fileHash(r1);
        QVERIFY(!Replication::synchronise(r1, master, nullptr, &error));
        QVERIFY2(error.contains("is full"), qPrintable(error));
        QCOMPARE(fileHash(master), masterBefore);
        QCOMPARE(fileHash(r1), replicaBefore);
        QStringList left = QDir(share).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({"TAVREL.db", "filler"}));
        QVERIFY(QFile::remove(share + "/filler"));
        QVERIFY2(Replication::synchronise(r1, master, nullptr, &error), qPrintable(error));
        QCOMPARE(scalar(master, "SELECT count(*) FROM TABLE01 WHERE TEXT01 LIKE 'Laptop %'").toInt(), 3000);
    }

    void checkOfAnEmptyFile()
    {
        const QString empty = m_home->file("empty.db");
        QVERIFY(TestHome::writeFile(empty, QByteArray()));
        const AdminResult result = admin({"check", empty});
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains("not a database"), qPrintable(result.err));
        QVERIFY(!result.out.contains("integrity: ok"));
        QCOMPARE(QFileInfo(empty).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReplicationSafety)
#include "tst_replicationsafety.moc"
