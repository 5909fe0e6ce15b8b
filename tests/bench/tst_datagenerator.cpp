// The demo data: repeatable and plausible, since screenshots, benchmarks and
// the manual's examples are made from it.
#include "DataGenerator.h"
#include "Database.h"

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
            sawFullStop = sawFullStop || name.endsWith('.');
            QVERIFY2(wellFormed.match(query.value(1).toString()).hasMatch(),
                     qPrintable(name + " -> " + query.value(1).toString()));
            ++checked;
        }
        QCOMPARE(checked, counts.companies);
        QVERIFY2(sawFullStop, "the sample holds names ending in a full stop");
    }
};

QTEST_MAIN(TestDataGenerator)
#include "tst_datagenerator.moc"
