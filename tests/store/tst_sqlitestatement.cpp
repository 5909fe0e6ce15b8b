// A text bound without a copy reaches the engine exactly as a copied one:
// the same type and the same bytes, for every kind of value the exchange
// binds.
#include "SqliteStatement.h"

#include <QtTest>

#include <sqlite3.h>

using namespace tavrel;

class TestSqliteStatement : public QObject
{
    Q_OBJECT

    sqlite3* m_db = nullptr;

    // The type and the SQL literal of what was bound, as the engine sees it.
    static QString seen(SqliteStatement& statement)
    {
        if (!statement.next())
            return QStringLiteral("error: ") + statement.error();
        const QString result = statement.value(0).toString() + QLatin1Char(' ') + statement.value(1).toString();
        statement.reset();
        return result;
    }

private slots:
    void initTestCase() { QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK); }
    void cleanupTestCase() { sqlite3_close(m_db); }

    void borrowedBindsAsCopied_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("ascii") << QVariant(QStringLiteral("TABLE01"));
        QTest::newRow("accents, symbols, beyond the BMP") << QVariant(QStringLiteral("Müller – Ζ 😀 ’"));
        QTest::newRow("empty") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("no value") << QVariant();
        QTest::newRow("integer") << QVariant(qint64(1) << 40);
        QTest::newRow("real") << QVariant(2.5);
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x00\x02", 3));
    }

    void borrowedBindsAsCopied()
    {
        QFETCH(QVariant, value);
        SqliteStatement statement(m_db, QStringLiteral("SELECT typeof(?1), quote(?1)"));
        QVERIFY(statement.bind(1, value));
        const QString copied = seen(statement);
        QVERIFY(statement.bindBorrowed(1, value));
        QCOMPARE(seen(statement), copied);
        if (value.typeId() == QMetaType::QString) {
            QVERIFY(statement.bindBorrowed(1, value.toString()));
            QCOMPARE(seen(statement), copied);
        }
    }

    void borrowedTextIsReadAtEachRun()
    {
        SqliteStatement statement(m_db, QStringLiteral("SELECT ?1 || '/' || ?2"));
        const QStringList uuids{QStringLiteral("a1"), QStringLiteral("b2"), QStringLiteral("c3")};
        const QString table = QStringLiteral("TABLE06");
        QVERIFY(statement.bindBorrowed(2, table));
        for (const QString& uuid : uuids) {
            QVERIFY(statement.bindBorrowed(1, uuid));
            QVERIFY(statement.next());
            QCOMPARE(statement.value(0).toString(), uuid + QStringLiteral("/TABLE06"));
            statement.reset();
        }
        statement.clearBindings();
        QVERIFY(statement.next());
        QVERIFY(statement.isNull(0));
    }
};

QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "tst_sqlitestatement.moc"
