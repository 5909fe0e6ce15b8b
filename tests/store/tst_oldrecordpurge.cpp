// Deletion of old activities on a real database: which rows go, in batches,
// and what a failure halfway leaves.
#include "Checked.h"
#include "TestHome.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/OldRecordPurge.h"

#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestOldRecordPurge : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Opened on the shared database of each fresh home in init and let go in cleanup before the
    // home is removed.
    Database m_db;

    QStringList remaining(const QString& table)
    {
        QSqlQuery q(m_db.connection());
        checked(q.exec(QStringLiteral("SELECT IFNULL(DATE01, '<none>') FROM %1 ORDER BY DATE01").arg(table)));
        QStringList dates;
        while (q.next())
            dates << q.value(0).toString();
        return dates;
    }

private slots:
    // Each test gets a new home and database, so rows from one test never reach the next.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        QVERIFY(m_db.open(HomeFolder::sharedDatabasePath()));
    }

    // Undoes init in reverse: the connection goes before the home that holds its file.
    void cleanup()
    {
        m_db.discard();
        m_home.reset();
    }

    // The same test runs on four tables; each insert gives NUMBER01 1 and takes the date as its
    // only bound value.
    void rowsBeforeTheDayGoEachByItsOwnDate_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::newRow("call reports") << "TABLE08"
                                      << "INSERT INTO TABLE08 (NUMBER01, DATE01) VALUES (1, ?)";
        QTest::newRow("correspondence") << "TABLE09"
                                        << "INSERT INTO TABLE09 (NUMBER01, DATE01) VALUES (1, ?)";
        QTest::newRow("projects") << "TABLE06"
                                  << "INSERT INTO TABLE06 (NUMBER01, DATE01) VALUES (1, ?)";
        QTest::newRow("action steps") << "TABLE07"
                                      << "INSERT INTO TABLE07 (NUMBER01, DATE01) VALUES (1, ?)";
    }

    void rowsBeforeTheDayGoEachByItsOwnDate()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        // The day before the limit goes; the limit itself, later days, and
        // rows without a date stay.
        for (const QVariant& date : QVariantList{"2024-02-28", "2024-02-29", "2024-03-01", "2023-12-31",
                                                 QVariant(QMetaType(QMetaType::QString)), ""})
            QVERIFY(m_db.exec(insert, {date}));
        // With 2024-02-29 as the limit, only 2024-02-28 and 2023-12-31 lie before it, so the
        // counts over all tables add up to 2.
        OldRecordPurge::Counts counts{};
        QString error;
        QVERIFY(OldRecordPurge::count(m_db, QDate(2024, 2, 29), &counts, &error));
        qint64 total = 0;
        for (qint64 n : counts)
            total += n;
        QCOMPARE(total, 2);
        OldRecordPurge::Counts deleted{};
        QVERIFY2(OldRecordPurge::purge(m_db, QDate(2024, 2, 29), {}, &deleted, &error), qPrintable(error));
        // The purge deletes exactly what count predicted, table by table.
        QCOMPARE(deleted, counts);
        // SQLite sorts NULL before any text and the empty text before any date, which gives this
        // order.
        QCOMPARE(remaining(table), (QStringList{"<none>", "", "2024-02-29", "2024-03-01"}));
    }

    // The 2020 project and its 2019 step lie before 2021 and go; the 2021 step stays although its
    // project is gone.
    void projectGoesWhileItsLaterStepsStay()
    {
        QVERIFY(m_db.exec("INSERT INTO TABLE06 (AUTONUMBER, NUMBER01, DATE01) VALUES (7, 1, '2020-01-01')"));
        QVERIFY(m_db.exec("INSERT INTO TABLE07 (NUMBER01, DATE01) VALUES (7, '2019-06-01'), (7, '2021-06-01')"));
        OldRecordPurge::Counts deleted{};
        QString error;
        QVERIFY(OldRecordPurge::purge(m_db, QDate(2021, 1, 1), {}, &deleted, &error));
        // The counts follow the phase order: call reports, correspondence, projects, action steps.
        QCOMPARE(deleted, (OldRecordPurge::Counts{0, 0, 1, 1}));
        QCOMPARE(remaining("TABLE06"), QStringList());
        QCOMPARE(remaining("TABLE07"), QStringList{"2021-06-01"});
    }

    void batchesReportProgressInPhaseOrder()
    {
        // Ten call reports and one letter, all from 2020, with batches of four given as the last
        // argument.
        QVERIFY(m_db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) INSERT INTO "
                          "TABLE08 (NUMBER01, DATE01) SELECT i, '2020-01-01' FROM n"));
        QVERIFY(m_db.exec("INSERT INTO TABLE09 (NUMBER01, DATE01) VALUES (1, '2020-01-01')"));
        QStringList seen;
        OldRecordPurge::Counts deleted{};
        QString error;
        QVERIFY(OldRecordPurge::purge(
            m_db, QDate(2021, 1, 1),
            [&](OldRecordPurge::Phase phase, qint64 done, qint64 total) {
                seen << QStringLiteral("%1:%2/%3").arg(int(phase)).arg(done).arg(total);
            },
            &deleted, &error, 4));
        // Phase 0 reports 0, 4, 8 and 10 of 10; phases 2 and 3 still report their start as 0/0
        // though they have nothing to delete.
        QCOMPARE(seen, (QStringList{"0:0/10", "0:4/10", "0:8/10", "0:10/10", "1:0/1", "1:1/1", "2:0/0", "3:0/0"}));
    }

    void failureStopsAndKeepsWhatWasDone()
    {
        // The dates rise with the numbers, so report 6 is the sixth oldest; with batches of three
        // the first batch goes and the second fails on it.
        QVERIFY(m_db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) INSERT INTO "
                          "TABLE08 (NUMBER01, DATE01) SELECT i, '2020-01-' || printf('%02d', i) FROM n"));
        QVERIFY(m_db.exec("INSERT INTO TABLE09 (NUMBER01, DATE01) VALUES (1, '2020-01-01')"));
        // Another program refuses the deletion of one report.
        QVERIFY(m_db.exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON TABLE08 WHEN OLD.NUMBER01 = 6 BEGIN "
                          "SELECT RAISE(ABORT, 'report 6 is kept'); END"));
        OldRecordPurge::Counts deleted{};
        QString error;
        QVERIFY(!OldRecordPurge::purge(m_db, QDate(2021, 1, 1), {}, &deleted, &error, 3));
        QVERIFY2(error.contains("report 6 is kept"), qPrintable(error));
        // The batches before the failing one are gone, the failing one is
        // whole, and the later phases never started.
        QCOMPARE(deleted[OldRecordPurge::CallReports], 3);
        QCOMPARE(m_db.scalar("SELECT count(*) FROM TABLE08").toInt(), 7);
        // Ten reports less the three of the first batch leaves 7; the letter stays because its
        // phase never began.
        QCOMPARE(m_db.scalar("SELECT count(*) FROM TABLE09").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOldRecordPurge)
#include "tst_oldrecordpurge.moc"
