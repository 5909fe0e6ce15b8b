// The blank databases: every table and column, their kinds, the settings rows
// and the administrator password row.
#include "TestHome.h"
#include "store/BlankDatabase.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/PasswordHash.h"
#include "store/RecordSet.h"

#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Written out by hand so that a change to the schema code cannot pass unnoticed.
const QList<QPair<QString, QString>> kSharedTables = {
    {"TABLE01",
     "AUTONUMBER TEXT01 TEXT02 TEXT03 TEXT04 TEXT05 TEXT06 TEXT07 TEXT08 TEXT09 TEXT10 TEXT11 TEXT12 "
     "TEXT13 TEXT14 TEXT15 TEXT17 TEXT18 TEXT19 TEXT20 TEXT21 DATE01 DATE03 NUMBER01 NUMBER02 MEMO01 MEMO02"},
    {"TABLE02", "TEXT01 TEXT02 TEXT03 TEXT04"},
    {"TABLE03", "NUMBER01 TEXT01 TEXT02 TEXT03 TEXT04 TEXT05 TEXT06 TEXT07 TEXT08 TEXT09 TEXT10 TEXT11 DATE03 MEMO01 "
                "MEMO02"},
    {"TABLE05", "NUMBER01 TEXT01 DATE01 MEMO01"},
    {"TABLE06", "AUTONUMBER NUMBER01 TEXT01 TEXT02 TEXT03 TEXT04 TEXT05 TEXT06 DATE01 DATE02"},
    {"TABLE07", "NUMBER01 NUMBER02 DATE01 MEMO01"},
    {"TABLE08", "NUMBER01 TEXT01 TEXT03 DATE01 MEMO01"},
    {"TABLE09", "NUMBER01 TEXT01 TEXT07 DATE01 MEMO01"},
    {"TABLE10", "NUMBER01 TEXT02 TEXT03 NUMBER02 TEXT04 TEXT05 TEXT06 TEXT07 DATE01"},
    {"TABLE11", "TEXT01 TEXT02 TEXT03 TEXT04 MEMO01"},
    {"TABLE13", "TEXT01 TEXT02 TEXT03 TEXT04 MEMO01"},
    {"MT01", "TEXT01"},
    {"MT02", "TEXT01"},
    {"MT03", "TEXT01"},
    {"MT04", "TEXT01"},
    {"MT05", "TEXT01"},
    {"MT06", "TEXT01"},
    {"MT08", "TEXT01"},
    {"MT09", "TEXT01"},
    {"MT10", "TEXT01"},
    {"MT12", "TEXT01"},
    {"MT13", "TEXT01"},
};

// The user database's two tables, with columns in their stored order.
const QList<QPair<QString, QString>> kUserTables = {
    {"TABLE01", "TEXT01 TEXT02 TEXT03 TEXT04 TEXT05 TEXT06 TEXT07 DATE01 TEXT09 TEXT10"},
    {"TABLE02", "TEXT03 TEXT04 TEXT05 TEXT06 TEXT07 TEXT08 TEXT09 TEXT10"},
};

// Maps a column name to its declared type by prefix: "AUTONUMBER" and "NUMBER02" give INTEGER,
// "DATE03" gives DATE, "MEMO01" gives LONGTEXT, and anything else, such as "TEXT05", gives
// VARCHAR(255).
QString expectedType(const QString& column)
{
    if (column == "AUTONUMBER" || column.startsWith("NUMBER"))
        return "INTEGER";
    if (column.startsWith("DATE"))
        return "DATE";
    if (column.startsWith("MEMO"))
        return "LONGTEXT";
    return "VARCHAR(255)";
}

// Lists the tables sorted by name, leaving out SQLite's own and any whose name starts with an
// underscore. The backslash escape makes that underscore literal; without it, '_%' would match
// every non-empty name and the list would always be empty.
QStringList userTablesOf(Database& db)
{
    QStringList names;
    QSqlQuery q(db.connection());
    q.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND name NOT LIKE '\\_%' "
           "ESCAPE '\\' ORDER BY name");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // One row per table and file, named for example "Temp.db TABLE05".
    void columnsMatch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        for (const auto& t : kSharedTables)
            QTest::newRow(qPrintable("Temp.db " + t.first)) << "Temp.db" << t.first << t.second;
        for (const auto& t : kUserTables)
            QTest::newRow(qPrintable("User.db " + t.first)) << "User.db" << t.first << t.second;
    }

    // Columns are read in their declared order, so order, names and types must all match, and
    // AUTONUMBER must be the only primary key column.
    void columnsMatch()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, columns);
        TestHome home(TestHome::Content::BlankDatabases);
        QVERIFY2(home.isValid(), qPrintable(home.error()));
        Database db;
        QVERIFY2(db.open(home.file(file)), qPrintable(db.lastError()));
        QSqlQuery q(db.connection());
        // The table name comes only from the fixed lists above, so formatting it into the query is
        // enough.
        QVERIFY(q.exec(QString("SELECT name, type, pk FROM pragma_table_info('%1') ORDER BY cid").arg(table)));
        QStringList names;
        while (q.next()) {
            const QString name = q.value(0).toString();
            names << name;
            QCOMPARE(q.value(1).toString(), expectedType(name));
            QCOMPARE(q.value(2).toInt() == 1, name == "AUTONUMBER");
        }
        QCOMPARE(names.join(' '), columns);
    }

    // Neither file may hold a table beyond the expected ones. The shared list is sorted to match
    // the query's order by name.
    void noOtherTables()
    {
        TestHome home(TestHome::Content::BlankDatabases);
        QVERIFY(home.isValid());
        Database shared, user;
        QVERIFY(shared.open(home.file("Temp.db")));
        QVERIFY(user.open(home.file("User.db")));
        QStringList expectedShared;
        for (const auto& t : kSharedTables)
            expectedShared << t.first;
        expectedShared.sort();
        QCOMPARE(userTablesOf(shared), expectedShared);
        QCOMPARE(userTablesOf(user), QStringList({"TABLE01", "TABLE02"}));
    }

    // A blank shared database holds only the one row of TABLE02; the listed tables are empty.
    void blankContent()
    {
        TestHome home(TestHome::Content::BlankDatabases);
        QVERIFY(home.isValid());
        Database db;
        QVERIFY(db.open(home.file("Temp.db")));
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE02").toInt(), 1);
        for (const QString table : {"TABLE01", "TABLE03", "TABLE06", "TABLE11", "MT01", "MT12", "MT13"})
            QCOMPARE(db.scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt(), 0);

        // The password is kept only as an Argon2id hash, and the last password
        // typed is not kept at all.
        const QString stored = db.scalar("SELECT TEXT02 FROM TABLE02").toString();
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains("Lanterns"));
        QVERIFY(PasswordHash::verify(stored, "Lanterns"));
        // The check is case-sensitive, and an empty password does not match.
        QVERIFY(!PasswordHash::verify(stored, "lanterns"));
        QVERIFY(!PasswordHash::verify(stored, ""));
        // Either NULL or an empty string passes, because IFNULL turns NULL into an empty string.
        QCOMPARE(db.scalar("SELECT IFNULL(TEXT01, '') FROM TABLE02").toString(), QString());
    }

    void otherDefaultPassword()
    {
        // An empty home, so the file is created from nothing.
        TestHome home(TestHome::Content::Empty);
        BlankDatabaseSettings settings;
        // An empty administrator password is hashed like any other and then matches only the empty
        // string.
        settings.administratorPassword = "";
        QString error;
        QVERIFY2(BlankDatabase::createShared(home.file("Other.db"), settings, &error), qPrintable(error));
        Database db;
        QVERIFY(db.open(home.file("Other.db")));
        const QString stored = db.scalar("SELECT TEXT02 FROM TABLE02").toString();
        QVERIFY(PasswordHash::verify(stored, ""));
        QVERIFY(!PasswordHash::verify(stored, "Lanterns"));
        // An existing file is never overwritten.
        QVERIFY(!BlankDatabase::createShared(home.file("Other.db"), settings, &error));
        QVERIFY(error.contains("already exists"));
    }

    void userSettingsRows()
    {
        TestHome home(TestHome::Content::BlankDatabases);
        QVERIFY(home.isValid());
        Database db;
        QVERIFY(db.open(home.file("User.db")));
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE01").toInt(), 1);
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE02").toInt(), 1);
        // The single settings row has all seven of these columns set to "1", concatenated here
        // into "1111111".
        QCOMPARE(db.scalar("SELECT TEXT01 || TEXT02 || TEXT03 || TEXT04 || TEXT05 || TEXT06 || TEXT07 FROM TABLE01")
                     .toString(),
                 QString("1111111"));
        QCOMPARE(db.scalar("SELECT IFNULL(TEXT04, '') FROM TABLE02").toString(), QString());
    }

    void companyDefaultsAndKinds()
    {
        // A default home, whose shared database is opened below by its path.
        TestHome home;
        QVERIFY(home.isValid());
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        // A company stored without a state is active.
        QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Imported Ltd')"));
        QCOMPARE(db.scalar("SELECT TEXT20 FROM TABLE01 WHERE TEXT01 = 'Imported Ltd'").toString(), QString("Company"));

        // Visit frequencies up to 32767 days, and beyond, are kept exactly.
        QVERIFY(db.exec("UPDATE TABLE01 SET NUMBER01 = ?", {32767}));
        QCOMPARE(db.scalar("SELECT NUMBER01 FROM TABLE01").toLongLong(), 32767LL);

        // A memo keeps a long text whole.
        const QString longText = QString("Notes ").repeated(50000);
        QVERIFY(db.exec("UPDATE TABLE01 SET MEMO01 = ?", {longText}));
        QCOMPARE(db.scalar("SELECT MEMO01 FROM TABLE01").toString(), longText);

        // Counter keys are never handed out twice, even after a delete.
        QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Second')"));
        const qint64 second = db.scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Second'").toLongLong();
        // The deleted row held the highest key, so a table that reused keys would give "Third" the
        // same number; it must get a larger one.
        QVERIFY(db.exec("DELETE FROM TABLE01 WHERE AUTONUMBER = ?", {second}));
        QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Third')"));
        QVERIFY(db.scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Third'").toLongLong() > second);
    }

    void anOlderDatabaseGetsTheNewIndexes()
    {
        TestHome home;
        QVERIFY2(home.isValid(), qPrintable(home.error()));
        {
            Database db;
            QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
            QVERIFY(db.exec("DROP INDEX TABLE08_NAME"));
            QVERIFY(db.exec("DROP INDEX TABLE08_DATE"));
        }
        // Opening the shared database is expected to add the two missing indexes back.
        Database* shared = Databases::shared();
        QVERIFY(shared);
        QCOMPARE(shared
                     ->scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                              "('TABLE08_NAME', 'TABLE08_DATE')")
                     .toInt(),
                 2);
        // Releases the shared connection before the home folder is removed.
        Databases::closeAll();
    }

    void datesSortAsDates()
    {
        TestHome home;
        QVERIFY(home.isValid());
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        RecordSet rs(&db);
        rs.setRecordSource("TABLE08");
        QVERIFY(rs.refresh());
        for (const QDate& d : {QDate(2026, 2, 1), QDate(2025, 12, 31), QDate(2026, 10, 3)}) {
            QVERIFY(rs.addNew());
            QVERIFY(rs.setValue("DATE01", d));
        }
        // 2025-12-31 is left out by the lower bound. The descending order must give 2026-10-03 and
        // then 2026-02-01, so comparison and sort both work on dates.
        rs.setRecordSource("SELECT * FROM TABLE08 WHERE DATE01 > ? ORDER BY DATE01 DESC", {QDate(2026, 1, 1)});
        QVERIFY(rs.refresh());
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.value("DATE01").toDate(), QDate(2026, 10, 3));
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.value("DATE01").toDate(), QDate(2026, 2, 1));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
