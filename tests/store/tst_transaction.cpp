// Transactions: the outermost guard owns the engine's transaction, guards
// inside it are savepoints; rollbacks undo exactly their own work.
#include "TestHome.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/Transaction.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestTransaction : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;

    // Names are joined in rowid order, which is insertion order, e.g. "outer,inner,after".
    // group_concat over no rows gives NULL, which IFNULL turns into "" for an empty table.
    QString names()
    {
        return m_db
            ->scalar("SELECT IFNULL(group_concat(TEXT01, ','), '') FROM (SELECT TEXT01 FROM MT08 ORDER BY rowid)")
            .toString();
    }

    bool add(const QString& name) { return m_db->exec("INSERT INTO MT08 (TEXT01) VALUES (?)", {name}); }

private slots:
    // The connection is opened on the shared file of the fresh home folder, where MT08 lives.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(HomeFolder::sharedDatabasePath()), qPrintable(m_db->lastError()));
    }

    // The connection is closed before the home folder is removed.
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    // Two levels: what the outer and the inner guard do, and what is stored.
    void nestedOutcomes_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QString>("stored");
        // A guard that leaves its scope without commit() rolls back. So in the rows below, a false
        // flag means the work of that level is undone when its block ends.
        QTest::newRow("both commit") << true << true << "outer,inner,after";
        QTest::newRow("inner rolls back, outer keeps its work") << false << true << "outer,after";
        // Committing the inner savepoint only merges its work into the outer transaction. The
        // outer rollback therefore removes "inner" as well, and stored is empty.
        QTest::newRow("outer rolls back a committed inner") << true << false << "";
        QTest::newRow("both roll back") << false << false << "";
    }

    void nestedOutcomes()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QString, stored);
        {
            Transaction outer(*m_db);
            QVERIFY(outer.isActive());
            QVERIFY(!outer.isNested());
            QVERIFY(add("outer"));
            {
                Transaction inner(*m_db);
                QVERIFY(inner.isActive());
                QVERIFY(inner.isNested());
                QVERIFY(add("inner"));
                if (innerCommits)
                    QVERIFY(inner.commit());
            }
            // The outer transaction goes on after the inner one ended.
            QVERIFY(add("after"));
            if (outerCommits)
                QVERIFY(outer.commit());
        }
        QCOMPARE(names(), stored);
        // Nothing is left open on the connection.
        Transaction next(*m_db);
        QVERIFY(!next.isNested());
    }

    // Rolling back the middle savepoint undoes "2" and also "3", which its inner guard had already
    // committed into it. Afterwards the middle guard is inactive and refuses commit(), and the
    // outer one still stores "1,4".
    void threeLevelsRollBackOnlyTheMiddle()
    {
        Transaction outer(*m_db);
        QVERIFY(add("1"));
        {
            Transaction middle(*m_db);
            QVERIFY(add("2"));
            {
                Transaction inner(*m_db);
                QVERIFY(add("3"));
                QVERIFY(inner.commit());
            }
            middle.rollback();
            QVERIFY(!middle.isActive());
            QVERIFY(!middle.commit());
        }
        QVERIFY(add("4"));
        QVERIFY(outer.commit());
        QCOMPARE(names(), QString("1,4"));
    }

    void insideATransactionBegunElsewhere()
    {
        // A transaction begun by plain SQL makes the guard a savepoint. When the guard rolls back
        // at the end of its scope, only "undone" is removed, and the test's own COMMIT stores
        // "kept".
        QVERIFY(m_db->exec("BEGIN"));
        QVERIFY(add("kept"));
        {
            Transaction inner(*m_db);
            QVERIFY(inner.isNested());
            QVERIFY(add("undone"));
        }
        QVERIFY(m_db->exec("COMMIT"));
        QCOMPARE(names(), QString("kept"));
    }

    // The wait on a locked file is shortened to 50 for this test. While another connection holds a
    // transaction on the shared file, the second guard fails when it begins: it is inactive, the
    // error says the file is in use, and commit() returns false.
    void busyFileFailsAtTheStart()
    {
        ScopedBusyTimeout wait(50);
        Database other;
        QVERIFY(other.open(HomeFolder::sharedDatabasePath()));
        Transaction held(other);
        QVERIFY(held.isActive());
        Transaction mine(*m_db);
        QVERIFY(!mine.isActive());
        QVERIFY2(m_db->lastError().contains("in use by another user"), qPrintable(m_db->lastError()));
        QVERIFY(!mine.commit());
    }

    void scopedBusyTimeoutGivesTheOldValueBack()
    {
        // The value set inside is before + 17 only so that it differs from the old one. Leaving
        // the scope must restore the old value exactly.
        const int before = Database::busyTimeout();
        {
            ScopedBusyTimeout wait(before + 17);
            QCOMPARE(Database::busyTimeout(), before + 17);
        }
        QCOMPARE(Database::busyTimeout(), before);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
