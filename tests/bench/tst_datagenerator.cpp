// The demo data: repeatable and plausible, since screenshots, benchmarks and
// the manual's examples are made from it.
#include "DataGenerator.h"
#include "store/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;

class TestDataGenerator : public QObject
{
    Q_OBJECT

private slots:
    void webSitesAreWellFormed()
    {
        QTemporaryDir home;
        DataGenerator::Counts counts;
        QString error;
        QVERIFY2(DataGenerator::fill({home.path(), 300, 7}, &counts, &error), qPrintable(error));
        Database db;
        QVERIFY(db.open(home.filePath("TAVREL.db")));
        QSqlQuery query(db.connection());
        QVERIFY(query.exec("SELECT TEXT01, TEXT12 FROM TABLE01"));
        static const QRegularExpression wellFormed(QStringLiteral("^www\\.[a-z0-9]+\\.example$"));
        int checked = 0;
        bool sawFullStop = false;
        while (query.next()) {
            const QString name = query.value(0).toString();
            // This records whether any first-column value ends in '.', so a passing run is known
            // to have met that case and not only plain names.
            sawFullStop = sawFullStop || name.endsWith('.');
            QVERIFY2(wellFormed.match(query.value(1).toString()).hasMatch(),
                     qPrintable(name + " -> " + query.value(1).toString()));
            ++checked;
        }
        // Comparing the loop's row count with the reported count fails if TABLE01 holds more or
        // fewer rows than fill() claims to have written.
        QCOMPARE(checked, counts.companies);
        QVERIFY2(sawFullStop, "the sample holds names ending in a full stop");
    }

    void contactsAreSpreadEvenly()
    {
        QTemporaryDir home;
        DataGenerator::Counts counts;
        QString error;
        QVERIFY2(DataGenerator::fill({home.path(), 7, 3, 30}, &counts, &error), qPrintable(error));
        QCOMPARE(counts.companies, 7);
        QCOMPARE(counts.contacts, 30);
        Database db;
        QVERIFY(db.open(home.filePath("TAVREL.db")));
        // With 30 contacts over 7 companies, 30 = 7 × 4 + 2, so five companies get four contacts
        // and two get five. The LEFT JOIN below counts a company without contacts as 0 instead of
        // dropping it, so "4-5/7" also proves that all seven have some.
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE03").toInt(), 30);
        // 30 over 7 companies: four or five each, every one at a company.
        QCOMPARE(db.scalar("SELECT min(n) || '-' || max(n) || '/' || count(*) FROM (SELECT count(c.rowid) AS n FROM "
                           "TABLE01 t LEFT JOIN TABLE03 c ON c.NUMBER01 = t.AUTONUMBER GROUP BY t.AUTONUMBER)")
                     .toString(),
                 QString("4-5/7"));
        // The stored full name is the one the contact screen keeps.
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE03 WHERE TEXT11 IS NOT TEXT02 || ' ' || TEXT03").toInt(), 0);
    }
};

QTEST_MAIN(TestDataGenerator)
#include "tst_datagenerator.moc"
