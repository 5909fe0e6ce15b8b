// The price list apart from its screen: the price format, the import with
// its prices formatted in the insert, and the deletion of given rows.
#include "PriceFixture.h"
#include "TestHome.h"
#include "prices/PriceList.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestPriceList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Returned by reference on every call; `cleanup` closes all databases before `m_home` is
    // dropped, so each test starts from the fresh home that `init` builds.
    Database& shared() { return *Databases::shared(); }
    // Renders each result row as its cells joined by '|', so a whole query compares with one
    // `QStringList` in a single `QCOMPARE`. A query that fails to run yields an empty list, which
    // then fails the comparison.
    QStringList stored(const QString& sql)
    {
        QStringList lines;
        QSqlQuery q(shared().connection());
        q.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            lines << cells.join('|');
        }
        return lines;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup()
    {
        // Databases are closed before the home is reset, so no connection is left open on the
        // home's files.
        Databases::closeAll();
        m_home.reset();
    }

    // Numbers and numeric text come back with two decimals and a '.', while anything not read as a
    // number is returned unchanged. That covers text with a comma, "inf", empty text and a null
    // variant.
    void formatPrice_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("number") << QVariant(12.5) << QVariant("12.50");
        QTest::newRow("number as text") << QVariant("12.5") << QVariant("12.50");
        QTest::newRow("negative") << QVariant(-3.5) << QVariant("-3.50");
        QTest::newRow("whole number") << QVariant(qint64(7)) << QVariant("7.00");
        QTest::newRow("below one") << QVariant(0.5) << QVariant("0.50");
        // The trailing digits keep the value clear of 2.675 itself, whose nearest double lies just
        // below it and would round to 2.67.
        QTest::newRow("rounded") << QVariant(2.675001) << QVariant("2.68");
        QTest::newRow("text with blanks") << QVariant(" 3 ") << QVariant("3.00");
        QTest::newRow("no number") << QVariant("on request") << QVariant("on request");
        // A comma is not read as a decimal point, so "12,5" stays text rather than becoming
        // "12.50".
        QTest::newRow("comma is no decimal point") << QVariant("12,5") << QVariant("12,5");
        QTest::newRow("infinity stays text") << QVariant("inf") << QVariant("inf");
        QTest::newRow("empty text") << QVariant("") << QVariant("");
        QTest::newRow("null") << QVariant() << QVariant();
    }
    void formatPrice()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, shown);
        QCOMPARE(PriceList::formatPrice(price), shown);
    }

    // German uses a decimal comma and '.' for grouping, so "1234.50" shows that neither the
    // default locale's separator nor grouping reaches the result. The default is restored before
    // `QCOMPARE`, because a failing compare returns at once and would otherwise leave German in
    // force for later tests.
    void formatIgnoresTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QVariant shown = PriceList::formatPrice(1234.5);
        QLocale::setDefault(before);
        QCOMPARE(shown, QVariant("1234.50"));
    }

    // The fifth row repeats the first in every imported heading and differs only under EXTRA. Four
    // inserts therefore show that EXTRA is not stored and that identical lines are kept once. The
    // number 12.5 and the text "12.5" both arrive as the text "12.50".
    void importFormatsPricesInTheInsertAndKeepsIdenticalLinesOnce()
    {
        const QString path = m_home->file("Prices.xlsx");
        QString error;
        QVERIFY2(writePriceWorkbook(path, {"NOTES", "PRODUCT", "PRICE", "CURRENCY", "EXTRA"},
                                    {{"blue", "Widget", 12.5, "R", "x"},
                                     {QVariant(), "Gadget", "12.5", "$", QVariant()},
                                     {"refund", "Credit", -3.5, "R", QVariant()},
                                     {QVariant(), "Custom", "on request", QVariant(), QVariant()},
                                     {"blue", "Widget", 12.5, "R", "y"}},
                                    &error),
                 qPrintable(error));
        QCOMPARE(PriceList::workbookPath(), path);
        int inserted = 0;
        QVERIFY2(PriceList::import(shared(), path, &inserted, &error), qPrintable(error));
        QCOMPARE(inserted, 4);
        // Product lands in TEXT01, currency in TEXT03, price in TEXT02 and notes in MEMO01.
        // `typeof` proves that every price, the negative one included, is stored as text. Empty
        // cells become NULL.
        QCOMPARE(stored("SELECT TEXT01, TEXT03, TEXT02, typeof(TEXT02), MEMO01 FROM TABLE13 ORDER BY rowid"),
                 QStringList({"Widget|R|12.50|text|blue", "Gadget|$|12.50|text|<null>", "Credit|R|-3.50|text|refund",
                              "Custom|<null>|on request|text|<null>"}));
    }

    // A price the sheet works out (=1/3) is imported as the sheet shows it,
    // from an .xls workbook as from an .xlsx.
    void xlsPricesByFormulaAreImported()
    {
        const QString path = m_home->file("Prices.xls");
        QVERIFY(QFile::copy(TestHome::dataFile("formulas.xls"), path));
        QString error;
        int inserted = 0;
        QVERIFY2(PriceList::import(shared(), path, &inserted, &error), qPrintable(error));
        QCOMPARE(inserted, 2);
        QCOMPARE(stored("SELECT TEXT01, TEXT02, MEMO01 FROM TABLE13 ORDER BY rowid"),
                 QStringList({"Widget|0.33|a third", "Gadget|2.00|<null>"}));
    }

    // Without a PRICE heading the import fails, its error names the missing heading, and TABLE13
    // stays empty. A null `inserted` pointer is accepted.
    void importWithoutAPriceHeadingChangesNothing()
    {
        const QString path = m_home->file("Prices.xlsx");
        QString error;
        QVERIFY(writePriceWorkbook(path, {"PRODUCT", "CURRENCY", "NOTES"}, {{"Widget", "R", "x"}}, &error));
        QVERIFY(!PriceList::import(shared(), path, nullptr, &error));
        QVERIFY2(error.contains("PRICE"), qPrintable(error));
        QCOMPARE(stored("SELECT count(*) FROM TABLE13"), QStringList{"0"});
    }

    void deleteRowsRemovesExactlyTheGivenRows()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01) VALUES ('a'), ('b'), ('c'), ('d')"));
        // The ids of 'b' and 'd' are looked up rather than assumed, so the test does not depend on
        // how rowids are assigned.
        const std::vector<qint64> ids = {shared().scalar("SELECT rowid FROM TABLE13 WHERE TEXT01 = 'b'").toLongLong(),
                                         shared().scalar("SELECT rowid FROM TABLE13 WHERE TEXT01 = 'd'").toLongLong()};
        QString error;
        QVERIFY2(PriceList::deleteRows(shared(), ids, &error), qPrintable(error));
        QCOMPARE(stored("SELECT TEXT01 FROM TABLE13 ORDER BY TEXT01"), QStringList({"a", "c"}));
        // An empty id list succeeds and deletes nothing, which leaves the two rows that remain.
        QVERIFY2(PriceList::deleteRows(shared(), {}, &error), qPrintable(error));
        QCOMPARE(stored("SELECT count(*) FROM TABLE13"), QStringList{"2"});
    }
};

QTEST_MAIN(TestPriceList)
#include "tst_pricelist.moc"
