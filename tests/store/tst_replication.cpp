// Replication with real database files: replicas, two-way exchange, conflicts,
// keys that never collide, killed exchanges and convergence.
#include "Checked.h"
#include "TestHome.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/HomeLock.h"
#include "store/RecordSet.h"
#include "store/Replication.h"
#include "store/SchemaDefinition.h"
#include "store/SqliteStatement.h"
#include "store/TextSearchIndex.h"

#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sqlite3.h>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// The user data of a file, table by table, in a fixed order; the hidden
// bookkeeping is left out, and so are the row ids of tables without a key,
// which each file numbers by itself.
QStringList dump(const QString& path)
{
    // Each call opens its own connection, so a dump always reads what has been committed to the
    // file, not the state of some other open connection.
    Database db;
    // On failure the dump is a single line naming the path, so comparing it with a real dump fails
    // and shows which file could not be opened.
    if (!db.open(path))
        return {QStringLiteral("cannot open ") + path};
    QStringList out;
    // Tables come in the order sharedTables lists them, so two dumps line up table by table. Only
    // tables in that list are read.
    for (const TableDefinition& t : SchemaDefinition::sharedTables()) {
        QSqlQuery q(db.connection());
        // There is no ORDER BY here; the sort further down makes the engine's row order
        // irrelevant.
        q.exec(QStringLiteral("SELECT * FROM %1").arg(t.name));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            // NULL is written as a marker distinct from any text value, so a NULL on one side and
            // text on the other show up as different rows.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            // Each row becomes "TABLE:cell|cell|…". The table prefix keeps rows of different
            // tables apart once all tables share one list.
            rows << t.name + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        // A plain lexical sort within one table, so two files holding the same rows in a different
        // physical order give equal dumps.
        rows.sort();
        out << rows;
    }
    return out;
}

// Counts every row of the conflict log. The tests use it to show that the log itself travels, for
// example one row in the master and in both replicas after one clash.
int conflictCount(const QString& path)
{
    Database db;
    checked(db.open(path));
    return db.scalar("SELECT count(*) FROM _sync_conflicts").toInt();
}

// Runs one statement with positional parameters on a connection of its own. On failure it logs the
// engine's last error and returns false, so the caller's QVERIFY fails with that message in the
// output.
bool exec(const QString& path, const QString& sql, const QVariantList& params = {})
{
    Database db;
    if (!db.open(path) || !db.exec(sql, params)) {
        qWarning("%s", qPrintable(db.lastError()));
        return false;
    }
    return true;
}

// The first value of the query's first row, read through Database::scalar on a fresh connection.
QVariant scalar(const QString& path, const QString& sql, const QVariantList& params = {})
{
    Database db;
    checked(db.open(path));
    return db.scalar(sql, params);
}

// SQLite's integrity_check yields the single text "ok" when it finds nothing wrong; only the first
// row is returned here.
QString integrity(const QString& path)
{
    return scalar(path, "PRAGMA integrity_check").toString();
}

// Gives a file the bookkeeping of the version before clocks noted where
// their rows' bookkeeping sits: triggers that do not write it, and, unless
// only the triggers are old, no such column.
bool makeEarlierVersion(const QString& path, bool triggersOnly = false)
{
    // Works on a file that already has current bookkeeping; it returns false as soon as any step
    // fails.
    Database db;
    if (!db.open(path))
        return false;
    QList<QPair<QString, QString>> triggers;
    QSqlQuery q(db.connection());
    // ESCAPE makes the underscores literal, so only triggers whose names start with "_sync_upd_"
    // are matched, not any name with other characters in those places.
    q.exec("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE '\\_sync\\_upd\\_%' ESCAPE '\\'");
    while (q.next())
        triggers.append({q.value(0).toString(), q.value(1)
                                                    .toString()
                                                    .replace(", rowref)", ")")
                                                    .replace(", r.rowid FROM", " FROM")
                                                    .replace(", rowref = excluded.rowref", "")});
    // No matching trigger means the file lacks the expected bookkeeping, so it is not treated as
    // downgraded.
    if (triggers.isEmpty())
        return false;
    // If a rewritten text still mentions rowref, the replacements missed a form, and the function
    // stops before dropping that trigger.
    for (const auto& [name, sql] : triggers)
        if (sql.contains("rowref") || !db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name)))
            return false;
    // The column is dropped only after every matching trigger is gone, and before the older
    // triggers are created, so no trigger mentions the column while it is removed. With
    // triggersOnly the column stays and only the triggers are old.
    if (!triggersOnly && !db.exec("ALTER TABLE _sync_clock DROP COLUMN rowref"))
        return false;
    // The older triggers are recreated under their original names, so the file's set of trigger
    // names is unchanged.
    for (const auto& [name, sql] : triggers)
        if (!db.exec(sql))
            return false;
    return true;
}

// Whether the clocks or their triggers lack what this version keeps.
bool isEarlierVersion(const QString& path)
{
    // The first condition catches a file without the column. The second catches the triggers-only
    // case: the column exists, but some update trigger's SQL never mentions rowref.
    return scalar(path, "SELECT (SELECT count(*) FROM pragma_table_info('_sync_clock') WHERE name = 'rowref') = 0 "
                        "OR EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND "
                        "name LIKE '\\_sync\\_upd\\_%' ESCAPE '\\' AND sql NOT LIKE '%rowref%')")
        .toBool();
}

// How many clocks point at their own row's bookkeeping, and how many there are.
QString clocksInPlace(const QString& path)
{
    // A clock counts as in place when its rowref names a _sync_rows row whose uuid matches the
    // clock's. The text is "in place/total"; three companies with one edited column each give
    // "3/3".
    return scalar(path, "SELECT (SELECT count(*) FROM _sync_clock c JOIN _sync_rows r ON r.rowid = c.rowref AND "
                        "r.uuid = c.uuid) || '/' || (SELECT count(*) FROM _sync_clock)")
        .toString();
}

// One of the keys the query lists, chosen by the test's seeded generator so a
// failing seed replays the same work; 0 when there is none.
qint64 pick(Database& db, const QString& keysInOrder, QRandomGenerator& random)
{
    // All keys are collected first, so the choice depends only on the list and the generator. The
    // query's ORDER BY fixes the list order for a given seed.
    QList<qint64> keys;
    QSqlQuery q(db.connection());
    q.exec(keysInOrder);
    while (q.next())
        keys << q.value(0).toLongLong();
    // bounded(n) returns an index from 0 to n-1. The generator is drawn only when the list is not
    // empty, so an empty list consumes no random value.
    return keys.isEmpty() ? 0 : keys.at(random.bounded(static_cast<int>(keys.size())));
}

// The descriptors this process holds on removed files or on the given files
// (and their working copies beside them).
QStringList openDescriptors(const QStringList& files)
{
    QStringList found;
    // This relies on Linux's /proc/self/fd, where each entry is a symbolic link to whatever the
    // descriptor has open.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // System is included so that links to sockets, pipes and devices are listed too, not only
    // links to regular files.
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::AllEntries)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // The kernel appends " (deleted)" to the target of a file removed while still open. Such
        // descriptors are reported whichever file they belonged to.
        bool mine = target.endsWith(QLatin1String(" (deleted)"));
        for (const QString& f : files)
            mine = mine || target.contains(QFileInfo(f).fileName());
        if (mine)
            found << target;
    }
    return found;
}

} // namespace

// Each test function runs in a home created by init and released by cleanup. The master is seeded
// there, and replicas are copied from it.
class TestReplication : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Path of the shared database of the current home, reset in init before every test function.
    QString m_master;

    // Returns an empty path on any failure, which callers check or which makes their later steps
    // fail. Replicas are numbered in creation order: the first made in a test gets number 1, the
    // next number 2.
    QString makeReplica(const QString& name)
    {
        const QString path = m_home->file(name);
        Database master;
        // The master is opened exclusively while it is made replicable and copied, so no other
        // connection changes it during the copy.
        if (!master.open(m_master, Database::OpenMode::Exclusive))
            return {};
        QString error;
        // makeReplicable runs on each call. Running it on an already replicable master leaves one
        // Replicable property, as the first test checks.
        if (!Replication::makeReplicable(master, &error) || !Replication::copyReplica(master, path, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return path;
    }

    // The replica always comes first and the master second. When the caller passes no report, none
    // is filled, and the error is only logged.
    bool sync(const QString& replica, SyncReport* report = nullptr)
    {
        QString error;
        const bool ok = Replication::synchronise(replica, m_master, report, &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }

    // Every test starts from these three companies and two pick-list values. Names such as Acme,
    // Birch and Cobalt, and Acme's city Lyon, are relied on by the checks further down.
    void seedCompanies()
    {
        QVERIFY(exec(m_master, "INSERT INTO TABLE01 (TEXT01, TEXT08, TEXT18) VALUES ('Acme', 'Lyon', 'Ann'), "
                               "('Birch', 'Graz', 'Bob'), ('Cobalt', 'Cork', 'Ann')"));
        QVERIFY(exec(m_master, "INSERT INTO MT08 (TEXT01) VALUES ('Pacific'), ('Atlantic')"));
    }

    // Looks a company up by its TEXT01 name in the given file, so the same name can be checked in
    // each file.
    qint64 keyOf(const QString& path, const QString& name)
    {
        return scalar(path, "SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = ?", {name}).toLongLong();
    }

private slots:
    void init()
    {
        // A new home for every test function, so no file or lock carries over from the previous
        // one.
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        // Read after the home is created, and seeded right away, so every test's master holds the
        // same starting rows.
        m_master = HomeFolder::sharedDatabasePath();
        seedCompanies();
    }

    // QtTest calls this after each test function; dropping the home ends that test's files before
    // the next init.
    void cleanup() { m_home.reset(); }

    void replicaIsAnExactCopyWithItsOwnIdentity()
    {
        const QString r1 = makeReplica("r1.db");
        const QString r2 = makeReplica("r2.db");
        QVERIFY(!r1.isEmpty() && !r2.isEmpty());
        // The copy holds the same user data as the master.
        QCOMPARE(dump(r1), dump(m_master));
        Database db;
        QVERIFY(db.open(r1));
        QVERIFY(Replication::isReplicable(db));
        // The description names the master by its absolute path.
        QCOMPARE(Replication::property(db, "Description"),
                 QString("Replica of ") + QFileInfo(m_master).absoluteFilePath());
        // Replica numbers follow creation order: r1 is 1 and r2 is 2. Each file, the master
        // included, has a replica id of its own.
        const QString id1 = db.scalar("SELECT replica FROM _sync_state").toString();
        QCOMPARE(db.scalar("SELECT number FROM _sync_state").toInt(), 1);
        QCOMPARE(scalar(r2, "SELECT number FROM _sync_state").toInt(), 2);
        QVERIFY(id1 != scalar(r2, "SELECT replica FROM _sync_state").toString());
        QVERIFY(id1 != scalar(m_master, "SELECT replica FROM _sync_state").toString());

        // Making a replicable database replicable again changes nothing.
        Database master;
        QVERIFY(master.open(m_master));
        QString error;
        QVERIFY(Replication::makeReplicable(master, &error));
        QCOMPARE(Replication::property(master, "Replicable"), QString("T"));
        // A second makeReplicable neither fails nor adds a duplicate Replicable property.
        QCOMPARE(master.scalar("SELECT count(*) FROM _sync_props WHERE name = 'Replicable'").toInt(), 1);
    }

    void existingFileIsKeptAsBackup()
    {
        const QString target = m_home->file("TAVREL-copy.db");
        QVERIFY(exec(m_master, "UPDATE TABLE01 SET TEXT08 = 'Before'"));
        // The first copy creates the target file, so the second copy onto the same path finds an
        // existing file.
        QVERIFY(!makeReplica("TAVREL-copy.db").isEmpty());
        // Work present only in the target, never exchanged, which the second copy must not lose.
        QVERIFY(exec(target, "INSERT INTO TABLE01 (TEXT01) VALUES ('Unsynchronised work')"));
        Database master;
        QVERIFY(master.open(m_master, Database::OpenMode::Exclusive));
        QString error, backup;
        // Copying onto an existing file reports where the previous file was moved.
        QVERIFY(Replication::copyReplica(master, target, &error, &backup));
        QVERIFY(backup.startsWith(m_home->file("Backups/")));
        // The backup holds the unsynchronised row, and the new copy does not.
        QCOMPARE(scalar(backup, "SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Unsynchronised work'").toInt(), 1);
        QCOMPARE(scalar(target, "SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Unsynchronised work'").toInt(), 0);
    }

    void replicaRestoredFromAnOldBackupIsRefused()
    {
        const QString r1 = makeReplica("r1.db");
        // This edit is exchanged before the copy is taken, so the backup knows about it.
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Before the backup' WHERE TEXT01 = 'Acme'"));
        QVERIFY(sync(r1));
        const QString old = m_home->file("r1-old.db");
        QVERIFY(QFile::copy(r1, old));
        // These two edits are exchanged only after the copy, so the restored file lacks changes
        // the master has already received from it.
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Sent' WHERE TEXT01 = 'Birch'"));
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Sent too' WHERE TEXT01 = 'Cobalt'"));
        QVERIFY(sync(r1));
        // The laptop's disk is restored from the old backup.
        QVERIFY(QFile::remove(r1));
        QVERIFY(QFile::copy(old, r1));
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Never sent' WHERE TEXT01 = 'Acme'"));
        const QStringList masterBefore = dump(m_master), replicaBefore = dump(r1);
        QString error;
        // The exchange is refused rather than merging a file that is behind its own history.
        QVERIFY(!Replication::synchronise(r1, m_master, nullptr, &error));
        QVERIFY2(error.contains("restored from a backup") && error.contains("Create a new replica"), qPrintable(error));
        // After the refusal both files are exactly as they were before the attempt.
        QCOMPARE(dump(m_master), masterBefore);
        QCOMPARE(dump(r1), replicaBefore);
    }

    void sameColumnConvergesWithOneConflict()
    {
        // The clock is fixed for the test, so the conflict time logged below is exactly
        // 2026-05-04T09:30:00Z.
        const ScopedClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 30), Qt::UTC));
        const QString r1 = makeReplica("r1.db"), r2 = makeReplica("r2.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris' WHERE TEXT01 = 'Acme'"));
        // The second laptop changes the city twice, so its last edit is the
        // later one by the version counters.
        QVERIFY(exec(r2, "UPDATE TABLE01 SET TEXT08 = 'Venice' WHERE TEXT01 = 'Acme'"));
        QVERIFY(exec(r2, "UPDATE TABLE01 SET TEXT08 = 'Rome' WHERE TEXT01 = 'Acme'"));
        // Different columns of the same row merge without a conflict.
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT10 = '0123 4567' WHERE TEXT01 = 'Birch'"));
        QVERIFY(exec(r2, "UPDATE TABLE01 SET TEXT11 = '0123 4568' WHERE TEXT01 = 'Birch'"));
        SyncReport report;
        // r1 exchanges first, when the master holds no rival edit, so it meets no conflict.
        QVERIFY(sync(r1, &report));
        QCOMPARE(report.conflicts, 0);
        // r2 then finds Paris on the master against its own Rome for the same column: one
        // conflict. The Birch edits touch different columns, so they merge.
        QVERIFY(sync(r2, &report));
        QCOMPARE(report.conflicts, 1);
        // A second round brings r1 what r2 sent, so all three files can match.
        QVERIFY(sync(r1));
        QVERIFY(sync(r2));
        QCOMPARE(dump(r1), dump(m_master));
        QCOMPARE(dump(r2), dump(m_master));
        QCOMPARE(scalar(m_master, "SELECT TEXT10 || '/' || TEXT11 FROM TABLE01 WHERE TEXT01 = 'Birch'").toString(),
                 QString("0123 4567/0123 4568"));
        // The conflict log travels with the data: every file has the same single entry.
        for (const QString& f : {m_master, r1, r2}) {
            QCOMPARE(conflictCount(f), 1);
            QCOMPARE(scalar(f, "SELECT ColumnName || ':' || ValueA || ':' || ValueB FROM _sync_conflicts").toString(),
                     QString("TEXT08:Rome:Paris"));
            QCOMPARE(scalar(f, "SELECT ConflictTime FROM _sync_conflicts").toString(), QString("2026-05-04T09:30:00Z"));
            // The winner the log names is the value every file kept.
            const QString winner = scalar(f, "SELECT Winner FROM _sync_conflicts").toString();
            // The expected value is the one from the side that Winner names, whichever of the two
            // that is.
            const QString expected = winner == scalar(f, "SELECT ReplicaA FROM _sync_conflicts").toString()
                                         ? scalar(f, "SELECT ValueA FROM _sync_conflicts").toString()
                                         : scalar(f, "SELECT ValueB FROM _sync_conflicts").toString();
            QVERIFY(winner == scalar(f, "SELECT ReplicaA FROM _sync_conflicts").toString() ||
                    winner == scalar(f, "SELECT ReplicaB FROM _sync_conflicts").toString());
            QCOMPARE(scalar(f, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), expected);
        }
        // The later edit wins everywhere.
        QCOMPARE(scalar(m_master, "SELECT Winner FROM _sync_conflicts").toString(),
                 scalar(r2, "SELECT replica FROM _sync_state").toString());
        // With the winner being r2, Rome is the city everywhere.
        QCOMPARE(scalar(m_master, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), QString("Rome"));
    }

    // Replicas that compute the same derived value fill no conflict log; a
    // conflict is only where the values differ, column by column.
    void equalValuesMergeSilently()
    {
        // Three replicas, numbered 1 to 3 in this order.
        const QStringList replicas = {makeReplica("r1.db"), makeReplica("r2.db"), makeReplica("r3.db")};
        for (const QString& r : replicas) {
            // The second replica binds the number as text "14", while the others bind the integer
            // 14. NUMBER01 still ends without a conflict, as the log check below shows.
            QVERIFY(exec(r, "UPDATE TABLE01 SET TEXT12 = upper(TEXT01), DATE01 = '2026-03-01', NUMBER01 = ?",
                         {r == replicas.at(1) ? QVariant("14") : QVariant(14)}));
            // A different value in one column of the same row.
            QVERIFY(exec(r, "UPDATE TABLE01 SET TEXT13 = ? WHERE TEXT01 = 'Acme'", {QFileInfo(r).baseName()}));
        }
        // Two rounds, so each replica also receives what replicas after it sent in the first
        // round.
        for (int round = 0; round < 2; ++round)
            for (const QString& r : replicas)
                QVERIFY(sync(r));
        const QStringList master = dump(m_master);
        for (const QString& f : QStringList{m_master} + replicas) {
            QCOMPARE(dump(f), master);
            QCOMPARE(scalar(f, "SELECT group_concat(DISTINCT ColumnName) FROM _sync_conflicts").toString(),
                     QString("TEXT13"));
            // All three companies carry the same derived values in every file.
            QCOMPARE(scalar(f, "SELECT count(*) FROM TABLE01 WHERE TEXT12 = upper(TEXT01) AND NUMBER01 = 14 AND "
                               "DATE01 = '2026-03-01'")
                         .toInt(),
                     3);
        }
        // The second and the third laptop each met a differing name once.
        QCOMPARE(conflictCount(m_master), 2);
    }

    // Both replicas act on the seeded Cobalt row: one edits it and the other deletes it.
    void editAgainstDeleteDeleteWins()
    {
        const QString r1 = makeReplica("r1.db"), r2 = makeReplica("r2.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET MEMO01 = 'Important note' WHERE TEXT01 = 'Cobalt'"));
        QVERIFY(exec(r2, "DELETE FROM TABLE01 WHERE TEXT01 = 'Cobalt'"));
        // r1's edit reaches the master first; r2's delete then meets it. The third exchange brings
        // the delete to r1.
        QVERIFY(sync(r1));
        QVERIFY(sync(r2));
        QVERIFY(sync(r1));
        for (const QString& f : {m_master, r1, r2}) {
            QCOMPARE(scalar(f, "SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Cobalt'").toInt(), 0);
            QCOMPARE(scalar(f, "SELECT Kind FROM _sync_conflicts").toString(), QString("edit against delete"));
            // The lost edit stays readable in the log.
            QVERIFY(scalar(f, "SELECT ValueA || ValueB FROM _sync_conflicts").toString().contains("Important note"));
        }
        // Both replicas end with the same data.
        QCOMPARE(dump(r1), dump(r2));
    }

    void offlineAdditionsGetDistinctKeys()
    {
        const QString r1 = makeReplica("r1.db"), r2 = makeReplica("r2.db");
        // Each laptop adds a company with a contact, a project and an action
        // step through the screens' record sets.
        for (const QString& replica : {r1, r2, m_master}) {
            Database db;
            QVERIFY(db.open(replica));
            RecordSet companies(&db);
            companies.setRecordSource("SELECT * FROM TABLE01 WHERE TEXT20 = 'Company' ORDER BY TEXT01");
            QVERIFY(companies.refresh());
            // The new record is filled through the record set, as the screens do.
            QVERIFY(companies.addNew());
            const QString name = "New from " + QFileInfo(replica).fileName();
            QVERIFY(companies.setValue("TEXT01", name));
            // Moving away and back shows the new record was stored and sorted into the set. "New
            // from …" sorts after Acme, Birch and Cobalt, so it is last.
            QVERIFY(companies.moveFirst());
            QVERIFY(companies.moveLast());
            QCOMPARE(companies.value("TEXT01").toString(), name);
            const qint64 key = companies.value("AUTONUMBER").toLongLong();
            // The record set hands back a positive key once the record is stored.
            QVERIFY(key > 0);
            // The contact points at the company by key and repeats its name in TEXT03, so the join
            // below can tell whether it still has the right parent.
            QVERIFY(db.exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03) VALUES (?, 'Jo', ?)", {key, name}));
            RecordSet projects(&db);
            projects.setRecordSource("SELECT * FROM TABLE06 WHERE NUMBER01 = ?", {key});
            QVERIFY(projects.refresh());
            QVERIFY(projects.addNew());
            QVERIFY(projects.setValue("NUMBER01", key));
            QVERIFY(projects.setValue("TEXT02", name));
            // The project's key is read after the refresh.
            QVERIFY(projects.refresh());
            const qint64 project = projects.value("AUTONUMBER").toLongLong();
            QVERIFY(project > 0);
            // The action step names both its project and its company, so both links can be checked
            // after keys travel.
            QVERIFY(db.exec("INSERT INTO TABLE07 (NUMBER01, NUMBER02, MEMO01) VALUES (?, ?, ?)", {project, key, name}));
        }
        QVERIFY(keyOf(r1, "New from r1.db") != keyOf(r2, "New from r2.db"));
        // The top 32 bits of a replica's key are its replica number. r2's first key, for example,
        // lies at or above 2 << 32 = 8589934592, so it cannot meet r1's.
        QVERIFY(keyOf(r1, "New from r1.db") >> 32 == 1);
        QVERIFY(keyOf(r2, "New from r2.db") >> 32 == 2);
        QVERIFY(sync(r1));
        QVERIFY(sync(r2));
        QVERIFY(sync(r1));
        QCOMPARE(dump(r1), dump(m_master));
        QCOMPARE(dump(r2), dump(m_master));
        // Three seeded companies plus the three added ones, all with distinct keys.
        QCOMPARE(scalar(m_master, "SELECT count(DISTINCT AUTONUMBER) FROM TABLE01").toInt(), 6);
        // Every child still points at its own parent.
        QCOMPARE(scalar(m_master, "SELECT count(*) FROM TABLE03 c JOIN TABLE01 p ON c.NUMBER01 = p.AUTONUMBER "
                                  "WHERE c.TEXT03 = p.TEXT01")
                     .toInt(),
                 3);
        // Three action steps, each matching a project and a company that agree on key and name.
        QCOMPARE(scalar(m_master, "SELECT count(*) FROM TABLE07 s JOIN TABLE06 p ON s.NUMBER01 = p.AUTONUMBER "
                                  "JOIN TABLE01 c ON s.NUMBER02 = c.AUTONUMBER AND p.NUMBER01 = c.AUTONUMBER "
                                  "WHERE s.MEMO01 = c.TEXT01 AND p.TEXT02 = c.TEXT01")
                     .toInt(),
                 3);
        // Keys received from other replicas do not move a replica's own range.
        QVERIFY(exec(r1, "INSERT INTO TABLE01 (TEXT01) VALUES ('Later')"));
        // r1 has received r2's keys in range 2, yet its next key stays in range 1.
        QCOMPARE(keyOf(r1, "Later") >> 32, 1);
        QVERIFY(exec(m_master, "INSERT INTO TABLE01 (TEXT01) VALUES ('Later on master')"));
        // The master's keys stay below 1 << 32 = 4294967296 even after it has received keys from
        // replicas.
        QVERIFY(keyOf(m_master, "Later on master") < (qint64(1) << 32));
    }

    void exchangesLeaveNoConnectionOpen()
    {
        const QString r1 = makeReplica("r1.db");
        const QStringList files = {r1, m_master};
        // A baseline, so descriptors the process held before these exchanges are not counted
        // against them.
        const QStringList before = openDescriptors(files);
        // Both sides change on each of the five rounds, so every exchange both sends and receives.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = ? WHERE TEXT01 = 'Acme'", {QString("City %1").arg(i)}));
            QVERIFY(exec(m_master, "UPDATE TABLE01 SET TEXT10 = ? WHERE TEXT01 = 'Birch'", {QString::number(i)}));
            QVERIFY(sync(r1));
        }
        // After the five exchanges, the descriptors open on these files, or on removed files, are
        // the same as before.
        QCOMPARE(openDescriptors(files), before);
    }

    void closeReportsAStatementLeftOpen()
    {
        Database db;
        QVERIFY(db.open(m_master));
        // The raw engine handle is kept, so the connection can still be closed after Qt has given
        // up on it.
        sqlite3* kept = db.handle();
        {
            // A statement prepared directly on the engine handle, outside Qt, stays open through
            // the close attempt.
            SqliteStatement held(db.handle(), "SELECT count(*) FROM TABLE01");
            QVERIFY(held.isValid());
            // Closing fails and says so while an unfinalised statement exists.
            QVERIFY(!db.close());
            QVERIFY2(db.lastError().contains("could not be closed"), qPrintable(db.lastError()));
        }
        // The engine kept the connection Qt let go; with the statement gone it
        // closes.
        QCOMPARE(sqlite3_close(kept), SQLITE_OK);
        Database again;
        QVERIFY(again.open(m_master));
        QVERIFY(again.close());
    }

    void repeatingChangesNothing()
    {
        const QString r1 = makeReplica("r1.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris'"));
        QVERIFY(sync(r1));
        const QStringList master = dump(m_master), replica = dump(r1);
        SyncReport report;
        // The same report is filled by both calls; the checks read what the second exchange left
        // in it.
        QVERIFY(sync(r1, &report));
        QVERIFY(sync(r1, &report));
        QCOMPARE(report.sent, 0);
        QCOMPARE(report.received, 0);
        QCOMPARE(report.conflicts, 0);
        QCOMPARE(dump(m_master), master);
        QCOMPARE(dump(r1), replica);
    }

    // A clock says where its row's bookkeeping sits, and the sender's says so
    // to the receiver; both are hints. Here every hint is wrong: the
    // master's clocks point at the next row, and the replica numbers its
    // bookkeeping one further, so each hint names another company.
    void misleadingRowHintsStillReachTheirRows()
    {
        const QString r1 = makeReplica("r1.db");
        // Each side edits a different column of all three companies, giving three clocks per file.
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'r1 ' || TEXT01"));
        QVERIFY(exec(m_master, "UPDATE TABLE01 SET TEXT10 = 'master ' || TEXT01"));
        QCOMPARE(clocksInPlace(r1), QString("3/3"));
        QCOMPARE(clocksInPlace(m_master), QString("3/3"));
        // On the master each rowref now names the next bookkeeping row, or none after the last.
        QVERIFY(exec(m_master, "UPDATE _sync_clock SET rowref = rowref + 1"));
        // Shifting in two steps avoids rowid clashes: rows 1, 2 and 3 become 1000001 to 1000003,
        // then 2, 3 and 4. A single +1 would hit the next row's rowid partway through.
        QVERIFY(exec(r1, "UPDATE _sync_rows SET rowid = rowid + 1000000"));
        QVERIFY(exec(r1, "UPDATE _sync_rows SET rowid = rowid - 999999"));
        QCOMPARE(clocksInPlace(m_master), QString("0/3"));
        QCOMPARE(clocksInPlace(r1), QString("0/3"));

        SyncReport report;
        QVERIFY(sync(r1, &report));
        // Despite the wrong hints, all three rows go each way.
        QCOMPARE(report.sent, 3);
        QCOMPARE(report.received, 3);
        for (const QString& f : {m_master, r1}) {
            // Each company ends with both sides' edits, in both files.
            QCOMPARE(scalar(f, "SELECT group_concat(TEXT01 || ':' || TEXT08 || ':' || TEXT10, ';') FROM "
                               "(SELECT * FROM TABLE01 ORDER BY TEXT01)")
                         .toString(),
                     QString("Acme:r1 Acme:master Acme;Birch:r1 Birch:master Birch;Cobalt:r1 Cobalt:master Cobalt"));
            QCOMPARE(integrity(f), QString("ok"));
        }
        // The clocks of the columns received point at this side's own rows.
        QCOMPARE(scalar(r1, "SELECT count(*) FROM _sync_clock c JOIN _sync_rows r ON r.rowid = c.rowref AND "
                            "r.uuid = c.uuid WHERE c.col = 'TEXT10'")
                     .toInt(),
                 3);
        QCOMPARE(scalar(m_master, "SELECT count(*) FROM _sync_clock c JOIN _sync_rows r ON r.rowid = c.rowref AND "
                                  "r.uuid = c.uuid WHERE c.col = 'TEXT08'")
                     .toInt(),
                 3);
        // A further exchange has nothing left to move.
        QVERIFY(sync(r1, &report));
        QCOMPARE(report.sent + report.received, 0);
        QCOMPARE(dump(r1), dump(m_master));
    }

    // Files made by the version before are brought up to date by their next
    // exchange, also one with nothing to exchange, and by being made
    // replicable again; what they hold arrives. That version, making a file
    // replicable again, wrote its own triggers over the current ones.
    void bookkeepingOfAnEarlierVersionIsBroughtUpToDate_data()
    {
        // Four cases: whether only the triggers are old, whether r1 edits before exchanging, and
        // whether the master is made replicable again first.
        QTest::addColumn<bool>("triggersOnly");
        QTest::addColumn<bool>("editFirst");
        QTest::addColumn<bool>("madeReplicableAgain");
        QTest::newRow("with an edit") << false << true << false;
        QTest::newRow("with nothing to exchange") << false << false << false;
        QTest::newRow("earlier triggers only") << true << true << false;
        QTest::newRow("master made replicable again") << false << true << true;
    }

    void bookkeepingOfAnEarlierVersionIsBroughtUpToDate()
    {
        QFETCH(bool, triggersOnly);
        QFETCH(bool, editFirst);
        QFETCH(bool, madeReplicableAgain);
        const QString r1 = makeReplica("r1.db");
        for (const QString& f : {m_master, r1}) {
            // Both files are downgraded, and each one is confirmed to look earlier before anything
            // else runs.
            QVERIFY(makeEarlierVersion(f, triggersOnly));
            QVERIFY(isEarlierVersion(f));
        }
        if (madeReplicableAgain) {
            Database master;
            QVERIFY(master.open(m_master));
            QString error;
            // Making the master replicable again also brings its bookkeeping up to date, before
            // any exchange.
            QVERIFY2(Replication::makeReplicable(master, &error), qPrintable(error));
            // The master is closed before the exchange opens it.
            QVERIFY(master.close());
            QVERIFY(!isEarlierVersion(m_master));
        }
        if (editFirst)
            QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Nantes' WHERE TEXT01 = 'Acme'"));
        SyncReport report;
        QVERIFY(sync(r1, &report));
        // Only the Acme edit is sent, and only when it was made; with nothing to exchange, the
        // count is 0.
        QCOMPARE(report.sent, editFirst ? 1 : 0);
        // Lyon is Acme's seeded city.
        QCOMPARE(scalar(m_master, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(),
                 QString(editFirst ? "Nantes" : "Lyon"));
        // Edits made after it note their rows' bookkeeping, and travel.
        for (const QString& f : {m_master, r1}) {
            QVERIFY(!isEarlierVersion(f));
            // Each file writes its own base name into Birch's TEXT09, which produces one conflict
            // at the next exchange.
            QVERIFY(exec(f, "UPDATE TABLE01 SET TEXT09 = ? WHERE TEXT01 = 'Birch'", {QFileInfo(f).baseName()}));
            // The clock for the new edit is in place, so the triggers now write rowref.
            QCOMPARE(scalar(f, "SELECT count(*) FROM _sync_clock c JOIN _sync_rows r ON r.rowid = c.rowref AND "
                               "r.uuid = c.uuid WHERE c.col = 'TEXT09'")
                         .toInt(),
                     1);
        }
        QVERIFY(sync(r1, &report));
        QCOMPARE(report.conflicts, 1);
        // One more exchange brings r1 whatever the master still had for it.
        QVERIFY(sync(r1));
        QCOMPARE(dump(r1), dump(m_master));
        QCOMPARE(integrity(r1), QString("ok"));
        QCOMPARE(integrity(m_master), QString("ok"));
    }

    // An exchange that fails leaves files of the version before as they were.
    void failedExchangeKeepsTheEarlierBookkeeping()
    {
        const QString r1 = makeReplica("r1.db");
        for (const QString& f : {m_master, r1})
            QVERIFY(makeEarlierVersion(f));
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Nantes' WHERE TEXT01 = 'Acme'"));
        // The master refuses the edit once both files are brought up to date.
        QVERIFY(exec(m_master, "CREATE TRIGGER refuse BEFORE UPDATE ON TABLE01 BEGIN SELECT RAISE(ABORT, 'refused'); "
                               "END"));
        QString error;
        QVERIFY(!Replication::synchronise(r1, m_master, nullptr, &error));
        QVERIFY2(error.contains("refused"), qPrintable(error));
        // The upgrade of the bookkeeping is undone together with the failed exchange, and both
        // files still look earlier.
        for (const QString& f : {m_master, r1})
            QVERIFY(isEarlierVersion(f));
        // Acme keeps its seeded city on the master.
        QCOMPARE(scalar(m_master, "SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), QString("Lyon"));
    }

    void pickListValuesMergeAndRenamesEndAsOneName()
    {
        const QString r1 = makeReplica("r1.db"), r2 = makeReplica("r2.db");
        // The same value added on two laptops becomes one row.
        QVERIFY(exec(r1, "INSERT INTO MT08 (TEXT01) VALUES ('Nordic')"));
        QVERIFY(exec(r2, "INSERT INTO MT08 (TEXT01) VALUES ('Nordic')"));
        // One laptop renames a value the other keeps using.
        QVERIFY(exec(r1, "UPDATE MT08 SET TEXT01 = 'Pacific Rim' WHERE TEXT01 = 'Pacific'"));
        // r2 goes on using the old name in a company while r1 renames it.
        QVERIFY(exec(r2, "UPDATE TABLE01 SET TEXT09 = 'Pacific' WHERE TEXT01 = 'Acme'"));
        QVERIFY(sync(r1));
        QVERIFY(sync(r2));
        QVERIFY(sync(r1));
        // Nordic appears once, and Pacific survives only under its new name.
        for (const QString& f : {m_master, r1, r2})
            QCOMPARE(
                scalar(f, "SELECT group_concat(TEXT01, ',') FROM (SELECT TEXT01 FROM MT08 ORDER BY TEXT01)").toString(),
                QString("Atlantic,Nordic,Pacific Rim"));
        // Renamed on both sides at once: one name wins everywhere.
        QVERIFY(exec(r1, "UPDATE MT08 SET TEXT01 = 'North' WHERE TEXT01 = 'Nordic'"));
        QVERIFY(exec(r2, "UPDATE MT08 SET TEXT01 = 'Norden' WHERE TEXT01 = 'Nordic'"));
        QVERIFY(sync(r1));
        QVERIFY(sync(r2));
        QVERIFY(sync(r1));
        QCOMPARE(dump(r1), dump(r2));
        // Atlantic, Pacific Rim, and one of North or Norden: three values.
        QCOMPARE(scalar(m_master, "SELECT count(*) FROM MT08").toInt(), 3);
    }

    void threeReplicasRandomWorkEndIdentical_data()
    {
        // Each seed is a separate data row and replays the same sequence of work.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {11u, 42u, 2026u})
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }

    void threeReplicasRandomWorkEndIdentical()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QStringList replicas = {makeReplica("r1.db"), makeReplica("r2.db"), makeReplica("r3.db")};
        const QStringList cities = {"Lyon", "Graz", "Cork", "Porto", "Malmö"};
        // At each step the generator draws the replica, then the key, then the kind of work. Cases
        // 0 to 6 change data; 1 and 2 share the city update, giving it twice the weight. Case 7,
        // one step in eight, exchanges.
        for (int step = 0; step < 120; ++step) {
            const QString r = replicas.at(random.bounded(3));
            Database db;
            QVERIFY(db.open(r));
            // The list is never empty, because case 6 deletes only companies added during the run
            // and the seeded ones stay. So pick draws once on every step, and each seed replays
            // exactly.
            const qint64 some = pick(db, "SELECT AUTONUMBER FROM TABLE01 ORDER BY AUTONUMBER", random);
            switch (random.bounded(8)) {
            case 0:
                QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01, TEXT08) VALUES (?, ?)",
                                {QString("Co %1-%2").arg(seed).arg(step), cities.at(random.bounded(5))}));
                break;
            case 1:
            case 2:
                QVERIFY(db.exec("UPDATE TABLE01 SET TEXT08 = ? WHERE AUTONUMBER = ?",
                                {cities.at(random.bounded(5)), some}));
                break;
            case 3:
                QVERIFY(db.exec("INSERT INTO TABLE03 (NUMBER01, TEXT02) VALUES (?, ?)", {some, QString::number(step)}));
                break;
            case 4:
                QVERIFY(db.exec("DELETE FROM TABLE03 WHERE rowid = ?",
                                {pick(db, "SELECT rowid FROM TABLE03 ORDER BY rowid", random)}));
                break;
            case 5:
                QVERIFY(db.exec("UPDATE MT08 SET TEXT01 = TEXT01 || '+' WHERE rowid = ?",
                                {pick(db, "SELECT rowid FROM MT08 ORDER BY rowid", random)}));
                break;
            case 6:
                // LIKE 'Co %' limits deletion to companies inserted by case 0.
                QVERIFY(db.exec("DELETE FROM TABLE01 WHERE AUTONUMBER = ? AND TEXT01 LIKE 'Co %'", {some}));
                break;
            default:
                // This connection is closed before the exchange opens the same file.
                QVERIFY(db.close());
                QVERIFY(sync(r));
            }
        }
        // After the random work, two full rounds let every replica receive everything.
        for (int round = 0; round < 2; ++round)
            for (const QString& r : replicas)
                QVERIFY(sync(r));
        const QStringList master = dump(m_master);
        for (const QString& r : replicas)
            QCOMPARE(dump(r), master);
        QCOMPARE(dump(replicas.at(0)).size(), master.size());
    }

    void killedExchangeIsAllOrNothing_data()
    {
        // Each point names where the admin tool's exchange is made to crash.
        QTest::addColumn<QString>("point");
        for (const char* p :
             {"replica-half-applied", "master-half-applied", "applied", "master-committed", "replica-committed"})
            QTest::newRow(p) << QString(p);
    }

    void killedExchangeIsAllOrNothing()
    {
        QFETCH(QString, point);
        const QString r1 = makeReplica("r1.db");
        // The replica edits and adds rows; the master edits the same Acme column and deletes
        // Birch. The exchange therefore carries a conflict, an insertion and a deletion.
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris' WHERE TEXT01 = 'Acme'"));
        QVERIFY(exec(r1, "INSERT INTO TABLE01 (TEXT01) VALUES ('From the laptop')"));
        QVERIFY(exec(m_master, "UPDATE TABLE01 SET TEXT08 = 'Rome' WHERE TEXT01 = 'Acme'"));
        QVERIFY(exec(m_master, "DELETE FROM TABLE01 WHERE TEXT01 = 'Birch'"));
        const QStringList masterBefore = dump(m_master), replicaBefore = dump(r1);

        // The same exchange, undisturbed, on copies of both files.
        const QString refMaster = m_home->file("ref/TAVREL.db"), refReplica = m_home->file("ref/r1.db");
        QVERIFY(QDir().mkpath(m_home->file("ref")));
        QVERIFY(QFile::copy(m_master, refMaster));
        QVERIFY(QFile::copy(r1, refReplica));
        QString error;
        QVERIFY2(Replication::synchronise(refReplica, refMaster, nullptr, &error), qPrintable(error));
        const QStringList expected = dump(refMaster);
        QCOMPARE(dump(refReplica), expected);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The crash point is passed to the child through its environment only; the rest of the
        // command matches a normal sync.
        env.insert("TAVREL_SYNC_CRASH_AT", point);
        child.setProcessEnvironment(env);
        child.start(TAVREL_ADMIN, {"sync", "--master", m_master, "--replica", r1});
        QVERIFY(child.waitForFinished(60000));
        // The child must die by crash, not exit normally.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(integrity(m_master), QString("ok"));
        QCOMPARE(integrity(r1), QString("ok"));
        const QStringList masterNow = dump(m_master), replicaNow = dump(r1);
        // Each file is either untouched or fully exchanged, never in between.
        QVERIFY2(masterNow == masterBefore || masterNow == expected, "the master is half changed");
        QVERIFY2(replicaNow == replicaBefore || replicaNow == expected, "the replica is half changed");

        // A normal exchange after the crash reaches the reference outcome in both files.
        QVERIFY(sync(r1));
        QCOMPARE(dump(m_master), expected);
        QCOMPARE(dump(r1), expected);
        // Nothing of the killed exchange is left lying about.
        const QStringList leftovers =
            QDir(m_home->path()).entryList({"*sync*", "*.part", "*.part-journal"}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(", ")));
    }

    void heldMasterRefusesReplicaCreation()
    {
        Database holder;
        // This connection holds the master exclusively for the whole test.
        QVERIFY(holder.open(m_master, Database::OpenMode::Exclusive));
        ScopedBusyTimeout wait(200);
        Database master;
        // A second exclusive open is refused with a message naming another user.
        QVERIFY(!master.open(m_master, Database::OpenMode::Exclusive));
        QVERIFY2(master.lastError().contains("in use by another user"), qPrintable(master.lastError()));

        QProcess child;
        // The admin tool's make-replica meets the same hold. It exits with 1, repeats the message,
        // and leaves no replica file.
        child.start(TAVREL_ADMIN, {"make-replica", "--master", m_master, "--replica", m_home->file("r9.db")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(child.readAllStandardError()).contains("in use by another user"));
        QVERIFY(!QFile::exists(m_home->file("r9.db")));
    }

    void noReplicaWhileTheMasterIsBeingSynchronised()
    {
        // A lock file beside the master, named after its absolute path plus ".lock", stands for an
        // exchange in progress.
        QLockFile exchange(QFileInfo(m_master).absoluteFilePath() + ".lock");
        // tryLock(0) takes the lock at once or fails without waiting.
        QVERIFY(exchange.tryLock(0));
        QString error;
        // While the lock is held, creating a replica fails and writes no file.
        QVERIFY(!Replication::createReplica(m_master, m_home->file("r7.db"), &error));
        QVERIFY2(error.contains("being synchronised"), qPrintable(error));
        QVERIFY(!QFile::exists(m_home->file("r7.db")));
        exchange.unlock();
        // Once the lock is released, the same call succeeds.
        QVERIFY2(Replication::createReplica(m_master, m_home->file("r7.db"), &error), qPrintable(error));
    }

    void bookkeepingNeverShows()
    {
        const QString r1 = makeReplica("r1.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris'"));
        QVERIFY(sync(r1));
        Database db;
        QVERIFY(db.open(r1));
        // Each shared table is opened by its bare name, as a record source, on a replica that has
        // already exchanged.
        for (const TableDefinition& t : SchemaDefinition::sharedTables()) {
            RecordSet rs(&db);
            rs.setRecordSource(t.name);
            QVERIFY(rs.refresh());
            QStringList expected;
            for (const ColumnDefinition& c : t.columns)
                expected << c.name;
            // The columns shown are exactly the defined ones, in their defined order, with no
            // bookkeeping column among them.
            QCOMPARE(rs.columnNames(), expected);
        }
    }

    // The search index of call reports learns of reports received, whether
    // new or changed, although the bookkeeping's own triggers stand aside
    // while changes are applied.
    void receivedCallReportsAreNotedForTheSearchIndex()
    {
        QString error;
        // Installs the index on a file and requires catchUp(-1) to report 0, so nothing is left
        // pending.
        auto installIndex = [&](const QString& path) {
            Database db;
            TextSearchIndex index(db);
            return db.open(path) && index.install(&error) && index.catchUp(-1, &error) == 0;
        };
        // Ids of the 'Visit' reports that sit in the pending table of the index.
        auto pending = [](const QString& path) {
            return scalar(path, "SELECT group_concat(p.id) FROM TABLE08_SEARCH_PENDING p "
                                "JOIN TABLE08 r ON r.rowid = p.id WHERE r.TEXT01 = 'Visit'")
                .toString();
        };
        // The index is installed on the master before the replica is copied, so r1 starts with it
        // too.
        QVERIFY2(installIndex(m_master), qPrintable(error));
        const QString r1 = makeReplica("r1.db");
        QVERIFY(exec(m_master, "INSERT INTO TABLE08 (NUMBER01, TEXT01, MEMO01) VALUES (1, 'Visit', 'First words')"));
        // Installing again catches up the report just added, so the master has nothing pending.
        QVERIFY2(installIndex(m_master), qPrintable(error));
        QVERIFY(sync(r1));
        // The report r1 receives is noted as pending there.
        QVERIFY(!pending(r1).isEmpty());
        QVERIFY2(installIndex(r1), qPrintable(error));
        QVERIFY(exec(r1, "UPDATE TABLE08 SET MEMO01 = 'Other words' WHERE TEXT01 = 'Visit'"));
        // Before the exchange, the master has nothing pending for the report.
        QCOMPARE(pending(m_master), QString());
        QVERIFY(sync(r1));
        QCOMPARE(scalar(m_master, "SELECT MEMO01 FROM TABLE08 WHERE TEXT01 = 'Visit'").toString(),
                 QString("Other words"));
        // The changed report received by the master is noted as pending there.
        QVERIFY(!pending(m_master).isEmpty());
    }

    void adminCommands()
    {
        const QString r1 = makeReplica("r1.db");
        QVERIFY(exec(r1, "UPDATE TABLE01 SET TEXT08 = 'Paris' WHERE TEXT01 = 'Acme'"));
        QProcess sync;
        sync.start(TAVREL_ADMIN, {"sync", "--master", m_master, "--replica", r1});
        QVERIFY(sync.waitForFinished(60000));
        // A successful sync exits with 0 and prints one summary line: one row sent for the Acme
        // edit.
        QCOMPARE(sync.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(sync.readAllStandardOutput()).trimmed(),
                 QString("sent 1 rows, received 0 rows, 0 conflicts"));
        QProcess check;
        // check prints integrity, replicability and the replica's description.
        check.start(TAVREL_ADMIN, {"check", r1});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(check.readAllStandardOutput());
        QVERIFY(out.contains("integrity: ok"));
        QVERIFY(out.contains("replicable: yes"));
        QVERIFY(out.contains("Replica of "));

        // A replica in a home folder where Tavrel runs is left alone.
        {
            HomeLock running;
            QString error;
            // Holding the home lock plays the part of a running Tavrel; the lock is released when
            // the block ends.
            QVERIFY2(running.acquire(m_home->path(), &error), qPrintable(error));
            QProcess refused;
            refused.start(TAVREL_ADMIN, {"sync", "--master", m_master, "--replica", r1});
            QVERIFY(refused.waitForFinished(60000));
            // The sync is refused with exit code 1 and an "already running" message.
            QCOMPARE(refused.exitCode(), 1);
            QVERIFY(QString::fromLocal8Bit(refused.readAllStandardError()).contains("already running"));
        }

        QProcess bad;
        // A master path that does not exist fails with exit code 1 and a "cannot be found"
        // message.
        bad.start(TAVREL_ADMIN, {"sync", "--master", m_home->file("missing.db"), "--replica", r1});
        QVERIFY(bad.waitForFinished(60000));
        QCOMPARE(bad.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(bad.readAllStandardError()).contains("cannot be found"));
    }
};

// Builds main with a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestReplication)
#include "tst_replication.moc"
