// A text bound through the statement's own room reaches the engine exactly
// as one bound the usual way: the same type and the same bytes, for every
// kind of value the exchange binds.
#include "store/SqliteStatement.h"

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

    void textBindsAsCopied_data()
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

    void textBindsAsCopied()
    {
        QFETCH(QVariant, value);
        SqliteStatement statement(m_db, QStringLiteral("SELECT typeof(?1), quote(?1)"));
        QVERIFY(statement.bind(1, value));
        const QString copied = seen(statement);
        QVERIFY(statement.bindText(1, value));
        QCOMPARE(seen(statement), copied);
        if (value.typeId() == QMetaType::QString) {
            QVERIFY(statement.bindText(1, value.toString()));
            QCOMPARE(seen(statement), copied);
        }
    }

    void boundTextIsReadAtEachRun()
    {
        SqliteStatement statement(m_db, QStringLiteral("SELECT ?1 || '/' || ?2"));
        const QStringList uuids{QStringLiteral("a1"), QStringLiteral("b2"), QStringLiteral("c3")};
        const QString table = QStringLiteral("TABLE06");
        QVERIFY(statement.bindText(2, table));
        for (const QString& uuid : uuids) {
            QVERIFY(statement.bindText(1, uuid));
            QVERIFY(statement.next());
            QCOMPARE(statement.value(0).toString(), uuid + QStringLiteral("/TABLE06"));
            statement.reset();
        }
        statement.clearBindings();
        QVERIFY(statement.next());
        QVERIFY(statement.isNull(0));
        statement.reset();
    }

    // The statement keeps the bytes: the text may change or go, and texts of
    // other lengths and scripts follow one another in the same room.
    void boundTextOutlivesItsString()
    {
        SqliteStatement statement(m_db, QStringLiteral("SELECT ?1"));
        for (const QString& text : {QStringLiteral("a much longer ascii text than the next"), QStringLiteral("Ζ😀"),
                                    QStringLiteral("short"), QStringLiteral("Müller"), QString()}) {
            {
                QString gone(text.constData(), text.size()); // a buffer of its own
                QVERIFY(statement.bindText(1, gone));
                gone.fill(QLatin1Char('x'));
            }
            SqliteStatement moved = std::move(statement);
            QVERIFY(moved.next());
            QCOMPARE(moved.value(0).toString(), text.isNull() ? QStringLiteral("") : text);
            moved.reset();
            statement = std::move(moved);
        }
        QVERIFY(!statement.bindText(2, QStringLiteral("no such placeholder")));
    }

    // A statement mid-step refuses a new text, and goes on reading the one it
    // has.
    void textBoundMidStepIsRefused()
    {
        SqliteStatement statement(m_db, QStringLiteral("SELECT ?1 FROM (VALUES (1), (2))"));
        QVERIFY(statement.bindText(1, QStringLiteral("first")));
        QVERIFY(statement.next());
        QCOMPARE(statement.value(0).toString(), QStringLiteral("first"));
        QVERIFY(!statement.bindText(1, QStringLiteral("a longer text than the first")));
        QVERIFY(statement.next());
        QCOMPARE(statement.value(0).toString(), QStringLiteral("first"));
        statement.reset();
    }
};

QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "tst_sqlitestatement.moc"
