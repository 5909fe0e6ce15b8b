// The search index over all call reports: always exactly the rows of reading
// every report's plain text, kept up to date by plain-SQL triggers.
#include "Checked.h"
#include "TestHome.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/TextSearchIndex.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test checks the index's search against a full scan of the reports' plain text, over five
// fixed reports and the changes the test makes to them.
class TestTextSearchIndex : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    Database& db() { return *Databases::shared(); }

    // A failing QVERIFY returns only from this helper, so the calling test goes on after a failed
    // insert and usually fails at a later comparison.
    void addReport(const QString& memo) { QVERIFY(db().exec("INSERT INTO TABLE08 (MEMO01) VALUES (?)", {memo})); }

    // Returns the matching rowids in ascending order, so two result lists can be compared element
    // by element; if preparing or running the query fails, it logs the error and the list comes
    // back empty.
    QList<qint64> rows(const QString& where, const QVariantList& params)
    {
        QList<qint64> ids;
        QSqlQuery q(db().connection());
        if (!checked(db().prepare(q, "SELECT rowid FROM TABLE08 WHERE " + where + " ORDER BY rowid", params)) ||
            !checked(q.exec()))
            qWarning("%s", qPrintable(q.lastError().text()));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }
    QList<qint64> scanned(const QString& phrase)
    {
        // The phrase is wrapped in % and its %, _ and backslash are escaped, so it matches
        // literally anywhere in the text: "50% more" becomes "%50\% more%".
        QString pattern = "%";
        for (QChar c : phrase)
            pattern += (c == '%' || c == '_' || c == '\\') ? QString("\\") + c : QString(c);
        return rows("plaintext(MEMO01) LIKE ? ESCAPE '\\'", {pattern + "%"});
    }
    QList<qint64> indexed(const QString& phrase)
    {
        // The same rows, found through the condition and parameters that the index itself supplies
        // for the phrase.
        return rows(TextSearchIndex::condition(), TextSearchIndex::parameters(phrase));
    }

private slots:
    void init()
    {
        // A fresh home per test, so the five reports below get rowids 1 to 5, which the tests name
        // directly.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->isValid());
        // Row 1 has markup and an entity, row 2 a styled span, row 3 plain mail text, row 4 words
        // that elsewhere occur only inside markup, and row 5 no memo at all.
        addReport("<p><b>Quarterly</b> review with R&amp;D, pump PX-200</p>");
        addReport("<p>Herr Müller ordered 50% more <span style=\"font-family:'Arial'\">pumps</span></p>");
        addReport("To: ann@example.com\nSubject: \"quoted\" offer\n\nPump prices attached");
        addReport("<p>font size boldness</p>");
        addReport(QString());
    }
    void cleanup()
    {
        // The shared connection is closed before the home folder it points into goes away.
        Databases::closeAll();
        m_home.reset();
    }

    void sameRowsAsTheScan_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("count");
        // "PUMP" finds rows 1, 2 and 3 (pump, pumps, Pump); "span" appears only as a tag name, and
        // "font" only in row 4's text, not in row 2's style attribute.
        QTest::newRow("case") << "PUMP" << 3;
        QTest::newRow("entity") << "R&D" << 1;
        QTest::newRow("unicode case") << "MÜLLER" << 1;
        QTest::newRow("percent") << "50% more" << 1;
        QTest::newRow("quote") << "\"quoted\"" << 1;
        QTest::newRow("markup word") << "span" << 0;
        QTest::newRow("styled word") << "font" << 1;
        QTest::newRow("across a tag") << "Quarterly review" << 1;
        QTest::newRow("absent") << "zebra" << 0;
    }
    void sameRowsAsTheScan()
    {
        QFETCH(QString, phrase);
        QFETCH(int, count);
        TextSearchIndex index(db());
        QString error;
        QVERIFY2(index.bringUpToDate(&error), qPrintable(error));
        QCOMPARE(index.pendingCount(), 0);
        // Checking the scan's own count first keeps the comparison below from passing on two
        // equally wrong lists.
        QCOMPARE(scanned(phrase).size(), count);
        QCOMPARE(indexed(phrase), scanned(phrase));
    }

    // Changes made by any program (plain SQL here) are noted and indexed.
    void triggersNoteChanges()
    {
        TextSearchIndex index(db());
        QString error;
        QVERIFY(index.bringUpToDate(&error));
        // The three changes leave three reports pending: row 1's new memo, row 3's deletion and
        // the new row 6. Row 2's update leaves MEMO01 untouched, so it is not noted.
        QVERIFY(db().exec("UPDATE TABLE08 SET MEMO01 = '<p>zebra crossing</p>' WHERE rowid = 1"));
        QVERIFY(db().exec("UPDATE TABLE08 SET TEXT01 = 'no text change' WHERE rowid = 2"));
        QVERIFY(db().exec("DELETE FROM TABLE08 WHERE rowid = 3"));
        addReport("<p>another zebra</p>");
        QCOMPARE(index.pendingCount(), 3);
        // Catching up one report leaves the other two still pending.
        QCOMPARE(index.catchUp(1, &error), 2);
        QVERIFY(index.bringUpToDate(&error));
        QCOMPARE(indexed("zebra"), QList<qint64>({1, 6}));
        QCOMPARE(indexed("pump"), scanned("pump"));
        // Row 1's old text is gone from the index once its new memo is indexed.
        QCOMPARE(indexed("quarterly"), QList<qint64>{});
    }

    // An index whose triggers went missing, or that lost count of the
    // reports, is rebuilt.
    void staleIndexIsRebuilt()
    {
        TextSearchIndex index(db());
        QString error;
        QVERIFY(index.bringUpToDate(&error));
        // Without the insert trigger, the new report is not noted, so only a rebuild can find it.
        QVERIFY(db().exec("DROP TRIGGER TABLE08_SEARCH_INSERT"));
        addReport("<p>unseen zebra</p>");
        QVERIFY(!index.isInstalled());
        QVERIFY(index.bringUpToDate(&error));
        QCOMPARE(indexed("zebra"), scanned("zebra"));
        QCOMPARE(indexed("zebra").size(), 1);

        // The delete trigger is swapped for one that does nothing, and the pending rows are
        // cleared. Row 1 then disappears unnoticed while a trigger of that name still exists, and
        // only the index's count of reports can differ from the table.
        QVERIFY(db().exec("DELETE FROM TABLE08_SEARCH_PENDING"));
        QVERIFY(db().exec("DROP TRIGGER TABLE08_SEARCH_DELETE"));
        QVERIFY(db().exec("DELETE FROM TABLE08 WHERE rowid = 1"));
        QVERIFY(db().exec("CREATE TRIGGER TABLE08_SEARCH_DELETE AFTER DELETE ON TABLE08 BEGIN SELECT 1; END"));
        QVERIFY(index.bringUpToDate(&error));
        QCOMPARE(indexed("quarterly"), scanned("quarterly"));
    }

    // Catching up only writes pieces; the idle upkeep merges them, step by
    // step, and the search gives the same rows throughout.
    void upkeepCatchesUpThenMerges()
    {
        TextSearchIndex index(db());
        QString error;
        QVERIFY(index.bringUpToDate(&error));
        // Merging is left to the upkeep, not done while a search waits.
        QCOMPARE(db().scalar("SELECT v FROM TABLE08_SEARCH_config WHERE k = 'automerge'").toInt(), 0);
        // Each update, caught up in full, writes one more piece into the index, leaving pieces for
        // the upkeep to merge.
        for (int round = 0; round < 6; ++round) {
            QVERIFY(
                db().exec("UPDATE TABLE08 SET MEMO01 = ? WHERE rowid = 1", {QString("<p>zebra %1</p>").arg(round)}));
            QCOMPARE(index.catchUp(-1, &error), 0);
        }
        addReport("<p>a zebra noted, not yet indexed</p>");
        QCOMPARE(index.pendingCount(), 1);

        QList<TextSearchIndex::Upkeep> steps;
        // Steps run until one is not MoreLeft, capped at 100 so that an upkeep that never finishes
        // fails the test instead of hanging it.
        for (int i = 0; i < 100 && (steps.isEmpty() || steps.last() == TextSearchIndex::Upkeep::MoreLeft); ++i)
            steps << index.upkeepStep(&error);
        QCOMPARE(steps.last(), TextSearchIndex::Upkeep::Done);
        // At least one merge and the noted report.
        QVERIFY2(steps.size() >= 3, qPrintable(QString::number(steps.size())));
        QCOMPARE(index.pendingCount(), 0);
        QCOMPARE(indexed("zebra"), scanned("zebra"));
        // Row 1 ("zebra 5") and the noted row 6.
        QCOMPARE(indexed("zebra").size(), 2);
        // The upkeep must leave the connection's busy timeout at the normal value.
        QCOMPARE(db().scalar("PRAGMA busy_timeout").toInt(), Database::busyTimeout());
    }

    // The upkeep never waits for another program's lock, and never works
    // inside a screen's transaction.
    void upkeepGivesWayToOthers()
    {
        TextSearchIndex index(db());
        QString error;
        QVERIFY(index.bringUpToDate(&error));
        addReport("<p>zebra</p>");

        // Inside an open transaction, the upkeep reports Done without touching the pending report.
        QVERIFY(db().exec("BEGIN"));
        QCOMPARE(index.upkeepStep(&error), TextSearchIndex::Upkeep::Done);
        QCOMPARE(index.pendingCount(), 1);
        QVERIFY(db().exec("COMMIT"));

        // The 10000 ms bound below is half of the 20000 given here, so failing within it shows the
        // upkeep did not sit out a lock wait.
        ScopedBusyTimeout patient(20000);
        Database other;
        QVERIFY(other.open(db().path()));
        // A second connection takes the write lock and holds it until the rollback.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(index.upkeepStep(&error), TextSearchIndex::Upkeep::Failed);
        QVERIFY2(waited.elapsed() < 10000, "the upkeep waited for the other program's lock");
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(index.upkeepStep(&error), TextSearchIndex::Upkeep::MoreLeft);
        QCOMPARE(index.pendingCount(), 0);
    }

    // An index made while catching up still merged is kept (no rebuild) and
    // merges no more while catching up.
    void earlierIndexIsKept()
    {
        TextSearchIndex index(db());
        QString error;
        QVERIFY(index.bringUpToDate(&error));
        // This uses the full-text table's own command syntax to set automerge to 4, as an older
        // index would have had; install must then reset it to 0 without a rebuild.
        QVERIFY(db().exec("INSERT INTO TABLE08_SEARCH (TABLE08_SEARCH, rank) VALUES ('automerge', 4)"));
        QVERIFY(index.install(&error));
        QVERIFY(index.isInstalled());
        QCOMPARE(index.pendingCount(), 0);
        QCOMPARE(db().scalar("SELECT v FROM TABLE08_SEARCH_config WHERE k = 'automerge'").toInt(), 0);
        QCOMPARE(indexed("pump"), scanned("pump"));
    }
};

QTEST_MAIN(TestTextSearchIndex)
#include "tst_reportsearchindex.moc"
