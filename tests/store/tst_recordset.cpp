// Record sets: moves, bookmarks, new and deleted rows, when edits are stored,
// bound widgets, pick lists and grids, and engine errors.
#include "TestHome.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/FieldBinder.h"
#include "store/GridModel.h"
#include "store/HomeFolder.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTextEdit>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestRecordSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedBusyTimeout> m_wait;
    std::unique_ptr<TestHome> m_home;
    // The test's own connection to the shared database, used to set up rows and read what was
    // stored, apart from any record set.
    std::unique_ptr<Database> m_db;

    // One company row per name, with the given person and state; only the state "Company" is
    // listed by openActive, so any other keeps a row out of it.
    void addCompanies(const QStringList& names, const QString& state = "Company", const QString& person = "Ann")
    {
        for (const QString& n : names)
            QVERIFY(m_db->exec("INSERT INTO TABLE01 (TEXT01, TEXT18, TEXT20) VALUES (?, ?, ?)", {n, person, state}));
    }

    // Reads the name straight from the file, which tells a stored edit from one still pending in a
    // record set.
    QString storedName(qint64 key)
    {
        return m_db->scalar("SELECT TEXT01 FROM TABLE01 WHERE AUTONUMBER = ?", {key}).toString();
    }

    // The active companies ordered by name, first row current.
    void openActive(RecordSet& rs)
    {
        rs.setRecordSource("SELECT * FROM TABLE01 WHERE TEXT20 = ? ORDER BY TEXT01", {"Company"});
        QVERIFY2(rs.refresh(), qPrintable(rs.lastError()));
    }

private slots:
    // Set up in this order and torn down in reverse in cleanup.
    void init()
    {
        m_wait = std::make_unique<ScopedBusyTimeout>(100);
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(HomeFolder::sharedDatabasePath()), qPrintable(m_db->lastError()));
    }

    void cleanup()
    {
        // Shared connections opened by a test are closed before the test's own connection and the
        // home go.
        Databases::closeAll();
        m_db.reset();
        m_home.reset();
        m_wait.reset();
    }

    void movesPositionAndCount()
    {
        // The archived company does not match openActive, so only four rows are listed, sorted
        // Acme, Birch, Cobalt, Dune.
        addCompanies({"Cobalt", "Acme", "Birch", "Dune"});
        addCompanies({"Aardvark Archive"}, "Archive");
        RecordSet rs(m_db.get());
        openActive(rs);
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(rs.position(), 0);
        QVERIFY(!rs.isBOF());
        QCOMPARE(rs.value("TEXT01").toString(), QString("Acme"));
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.value("TEXT01").toString(), QString("Birch"));
        QVERIFY(rs.moveLast());
        QCOMPARE(rs.value("TEXT01").toString(), QString("Dune"));
        QCOMPARE(rs.position(), 3);
        QVERIFY(!rs.moveNext());
        // Moving past the last row leaves no current row and a position of -1; movePrevious from
        // there returns to the last row.
        QVERIFY(rs.isEOF());
        QVERIFY(!rs.hasCurrent());
        QCOMPARE(rs.position(), -1);
        QVERIFY(rs.movePrevious());
        QCOMPARE(rs.value("TEXT01").toString(), QString("Dune"));
        QVERIFY(rs.moveFirst());
        QVERIFY(!rs.movePrevious());
        QVERIFY(rs.isBOF());
        QVERIFY(!rs.isEOF());
        // Positions count from zero, so 2 is the third name, Cobalt.
        QVERIFY(rs.moveTo(2));
        QCOMPARE(rs.value("TEXT01").toString(), QString("Cobalt"));
    }

    void emptyResult()
    {
        RecordSet rs(m_db.get());
        openActive(rs);
        QCOMPARE(rs.recordCount(), 0);
        // With no rows the set is at both BOF and EOF, so every read gives an invalid value and
        // every edit is refused.
        QVERIFY(rs.isBOF());
        QVERIFY(rs.isEOF());
        QVERIFY(!rs.hasCurrent());
        QVERIFY(!rs.value("TEXT01").isValid());
        QVERIFY(!rs.moveFirst());
        QVERIFY(!rs.setValue("TEXT01", "x"));
        QVERIFY(!rs.deleteCurrent());
        // The columns are still known from the query: the 27 of TABLE01 that SELECT * names.
        QCOMPARE(rs.columnNames().size(), 27);
    }

    // Destroyed with its owner, a record set still stores its edit, but tells
    // no one it closed: the handlers that follow it belong to an owner that
    // is half gone (a screen whose grid was deleted first).
    void destroyedWithItsOwnerItTellsNoOne()
    {
        addCompanies({"Acme"});
        auto* owner = new QObject;
        // The owner is the parent, so deleting the owner destroys the record set with it.
        auto* rs = new RecordSet(m_db.get(), owner);
        openActive(*rs);
        QVERIFY(rs->setValue("TEXT01", "Acme Ltd"));
        int told = 0;
        QObject listener;
        connect(rs, &RecordSet::aboutToReset, &listener, [&told] { ++told; });
        connect(rs, &RecordSet::rowsReset, &listener, [&told] { ++told; });
        connect(rs, &RecordSet::currentChanged, &listener, [&told] { ++told; });
        delete owner;
        // None of the three signals reached the listener, yet the edit made before the delete is
        // in the file.
        QCOMPARE(told, 0);
        QCOMPARE(m_db->scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Acme Ltd"));
    }

    void editsStoredAtMoveRefreshCloseNotBefore_data()
    {
        // Each row is one way of leaving the current row.
        QTest::addColumn<QString>("how");
        QTest::newRow("move next") << "next";
        QTest::newRow("move previous") << "previous";
        QTest::newRow("move to bookmark") << "bookmark";
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("close") << "close";
        QTest::newRow("destroyed with its screen") << "destroy";
    }

    void editsStoredAtMoveRefreshCloseNotBefore()
    {
        QFETCH(QString, how);
        addCompanies({"Acme", "Birch", "Cobalt"});
        auto rs = std::make_unique<RecordSet>(m_db.get());
        openActive(*rs);
        QVERIFY(rs->moveNext()); // Birch
        // The bookmark is taken on Birch before the edits, so moving to it targets the row that is
        // already current; even that move must store.
        const RecordSet::Bookmark birch = rs->bookmark();
        const qint64 key = rs->value("AUTONUMBER").toLongLong();
        QVERIFY(rs->setValue("TEXT01", "Birch & Sons"));
        QVERIFY(rs->setValue("MEMO01", "Visited twice"));
        QCOMPARE(rs->value("TEXT01").toString(), QString("Birch & Sons"));
        // Not stored before the record set leaves the row.
        QCOMPARE(storedName(key), QString("Birch"));
        QVERIFY(rs->hasPendingEdits());

        // The pending name and memo must be stored by each of these ways, including destroying the
        // set.
        if (how == "next")
            QVERIFY(rs->moveNext());
        else if (how == "previous")
            QVERIFY(rs->movePrevious());
        else if (how == "bookmark")
            QVERIFY(rs->moveToBookmark(birch));
        else if (how == "refresh")
            QVERIFY(rs->refresh());
        else if (how == "close")
            QVERIFY(rs->close());
        else
            rs.reset();

        QCOMPARE(storedName(key), QString("Birch & Sons"));
        QCOMPARE(m_db->scalar("SELECT MEMO01 FROM TABLE01 WHERE AUTONUMBER = ?", {key}).toString(),
                 QString("Visited twice"));
        // When the set was destroyed there is nothing left to ask.
        if (rs)
            QVERIFY(!rs->hasPendingEdits());
    }

    void onlyChangedValuesAreWritten()
    {
        addCompanies({"Acme"});
        RecordSet rs(m_db.get());
        openActive(rs);
        // Another user changes the city meanwhile; our edit of the name must not
        // write our stale copy of the city back.
        QVERIFY(m_db->exec("UPDATE TABLE01 SET TEXT08 = 'Lyon'"));
        QVERIFY(rs.setValue("TEXT01", "Acme SA"));
        QVERIFY(rs.setValue("TEXT08", QVariant())); // unchanged: it was empty when read
        // The refresh stores only the name, so the city 'Lyon' written by the other connection
        // survives: "Acme SA/Lyon".
        QVERIFY(rs.refresh());
        QCOMPARE(m_db->scalar("SELECT TEXT01 || '/' || TEXT08 FROM TABLE01").toString(), QString("Acme SA/Lyon"));

        // Setting a field to its own value changes nothing and marks nothing.
        QVERIFY(rs.setValue("TEXT01", "Acme SA"));
        QVERIFY(!rs.hasPendingEdits());
        // Editing back to the stored value leaves nothing to write.
        QVERIFY(rs.setValue("TEXT01", "Other"));
        QVERIFY(rs.setValue("TEXT01", "Acme SA"));
        QVERIFY(!rs.hasPendingEdits());
    }

    void newRowStoredAtNextMove()
    {
        addCompanies({"Acme", "Birch"});
        RecordSet rs(m_db.get());
        openActive(rs);
        QSignalSpy current(&rs, &RecordSet::currentChanged);
        // addNew appends the row at the end and makes it current: the count becomes 3, the
        // position 2, and currentChanged fires once.
        QVERIFY(rs.addNew());
        QCOMPARE(current.count(), 1);
        QVERIFY(rs.isNewRow());
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.position(), 2);
        QVERIFY(rs.setValue("TEXT01", "Zenith"));
        QVERIFY(rs.setValue("DATE03", QDate(2026, 12, 13)));
        // Nothing reaches the file while the new row is current; the move below writes it.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01").toInt(), 2);
        QVERIFY(rs.moveFirst());
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01").toInt(), 3);
        QCOMPARE(m_db->scalar("SELECT TEXT20 || ' ' || DATE03 FROM TABLE01 WHERE TEXT01 = 'Zenith'").toString(),
                 QString("Company 2026-12-13"));
        // Still listed, at the end, with the key the engine gave it.
        QCOMPARE(rs.recordCount(), 3);
        QVERIFY(rs.moveLast());
        QCOMPARE(rs.value("TEXT01").toString(), QString("Zenith"));
        QVERIFY(rs.value("AUTONUMBER").toLongLong() > 0);

        // A new row left blank is stored too, as a blank row.
        QVERIFY(rs.addNew());
        // Refresh stores the blank new row, so one row without a name appears in the table.
        QVERIFY(rs.refresh());
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 IS NULL").toInt(), 1);
    }

    void deleteBookmarkAndPosition()
    {
        addCompanies({"Acme", "Birch", "Cobalt", "Dune"});
        RecordSet rs(m_db.get());
        openActive(rs);
        QVERIFY(rs.moveTo(3));
        const RecordSet::Bookmark dune = rs.bookmark();
        QVERIFY(dune.valid);
        QVERIFY(rs.moveTo(1));
        // Deleting Birch at position 1 moves Cobalt to 1 and Dune to 2, and Cobalt becomes
        // current.
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Birch'").toInt(), 0);
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.position(), 1);
        QCOMPARE(rs.value("TEXT01").toString(), QString("Cobalt"));
        // The bookmark follows the row, not its place: Dune is now found at position 2.
        QVERIFY(rs.moveToBookmark(dune));
        QCOMPARE(rs.position(), 2);
        QCOMPARE(rs.value("TEXT01").toString(), QString("Dune"));
        // Deleting the last row makes the one before it current.
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rs.value("TEXT01").toString(), QString("Cobalt"));
        // A bookmark to a deleted row can no longer be reached.
        QVERIFY(!rs.moveToBookmark(dune));
        // Deleting an unsaved new row only forgets it.
        QVERIFY(rs.addNew());
        QVERIFY(rs.deleteCurrent());
        // Only the unsaved row went: the file and the list still hold two companies.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01").toInt(), 2);
        QCOMPARE(rs.recordCount(), 2);
    }

    // A list view picks the row after the one being removed while it is told
    // of the removal, and moves the set there: the edit of the deleted row
    // goes with it, and the row that leaves the list is the deleted one.
    void aMoveWhileARowIsRemovedLeavesTheOthers()
    {
        addCompanies({"Acme", "Birch", "Cobalt"});
        RecordSet rs(m_db.get());
        openActive(rs);
        QVERIFY(rs.moveTo(1));
        QVERIFY(rs.setValue("TEXT02", "typed before the delete"));
        const std::vector<qint64> before = rs.rowIds();
        QStringList errors;
        // While Birch is being deleted, the handler moves the set to the next row, Cobalt.
        connect(&rs, &RecordSet::rowAboutToBeRemoved, this, [&rs, &errors](int position) {
            if (!rs.moveTo(position + 1))
                errors << rs.lastError();
        });
        QVERIFY2(rs.deleteCurrent(), qPrintable(rs.lastError()));
        QCOMPARE(errors, QStringList());
        // The row removed from the list is Birch, the one deleted, not the one the handler moved
        // to.
        QCOMPARE(rs.rowIds(), (std::vector<qint64>{before[0], before[2]}));
        QCOMPARE(rs.position(), 1);
        QCOMPARE(rs.value("TEXT01").toString(), QString("Cobalt"));
        // The pending TEXT02 of Birch went with it and was never written to any row.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01 WHERE TEXT02 IS NOT NULL").toInt(), 0);
    }

    void valuesRoundTripAsTyped_data()
    {
        // Texts with quotes, LIKE wildcards, SQL and non-ASCII letters, which must all be stored
        // and found exactly as typed.
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << "O'Brien's Bakery";
        QTest::newRow("percent and underscore") << "100% Fresh_Foods";
        QTest::newRow("sql text") << "x'); DROP TABLE TABLE01; --";
        QTest::newRow("double quotes") << "The \"Best\" Co";
        QTest::newRow("unicode") << "Müller & Søn Ωmega 東京";
    }

    void valuesRoundTripAsTyped()
    {
        QFETCH(QString, text);
        addCompanies({"Acme"});
        RecordSet rs(m_db.get());
        openActive(rs);
        QVERIFY(rs.setValue("TEXT01", text));
        // The text also goes into the person column, which the second set below filters on.
        QVERIFY(rs.setValue("TEXT18", text));
        QVERIFY(rs.refresh());
        // Found again by the same text given as a value.
        RecordSet mine(m_db.get());
        // The text is passed as a bound value, so it is matched exactly and never read as SQL.
        mine.setRecordSource("SELECT * FROM TABLE01 WHERE TEXT20 = 'Company' AND TEXT18 = ? ORDER BY TEXT01", {text});
        QVERIFY2(mine.refresh(), qPrintable(mine.lastError()));
        QCOMPARE(mine.recordCount(), 1);
        QCOMPARE(mine.value("TEXT01").toString(), text);
        // The table is still there after storing the text that reads like a DROP statement.
        QVERIFY(m_db->tableExists("TABLE01"));
    }

    void unicodeLikeIgnoresCase()
    {
        addCompanies({"MÜLLER GmbH", "Straße AG", "ÉCOLE Lyon", "Acme"});
        RecordSet rs(m_db.get());
        // Both patterns need case folding beyond ASCII: 'ü' against 'Ü' here, and 'é' against 'É'
        // below.
        rs.setRecordSource("SELECT * FROM TABLE01 WHERE TEXT01 LIKE ? ORDER BY TEXT01", {"%müller%"});
        QVERIFY(rs.refresh());
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value("TEXT01").toString(), QString("MÜLLER GmbH"));
        rs.setRecordSource("SELECT * FROM TABLE01 WHERE TEXT01 LIKE ? ORDER BY TEXT01", {"école%"});
        QVERIFY(rs.refresh());
        QCOMPARE(rs.recordCount(), 1);
    }

    void joinEditsGoToOneTable()
    {
        addCompanies({"Acme"});
        const qint64 key = m_db->scalar("SELECT AUTONUMBER FROM TABLE01").toLongLong();
        // One contact for Acme, named Jo Smith.
        QVERIFY(m_db->exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03) VALUES (?, 'Jo', 'Smith')", {key}));
        RecordSet rs(m_db.get());
        rs.setRecordSource("SELECT TABLE03.*, TABLE01.TEXT01 AS CompanyName, TABLE03.TEXT02 || ' ' || TABLE03.TEXT03 "
                           "AS FullName FROM TABLE03 INNER JOIN TABLE01 ON TABLE03.NUMBER01 = TABLE01.AUTONUMBER "
                           "ORDER BY TABLE03.TEXT02");
        // Only the contact table takes edits; the company name and FullName come from the join and
        // an expression.
        rs.setUpdatableTable("TABLE03");
        QVERIFY2(rs.refresh(), qPrintable(rs.lastError()));
        QCOMPARE(rs.value("FullName").toString(), QString("Jo Smith"));
        QCOMPARE(rs.value("CompanyName").toString(), QString("Acme"));
        QVERIFY(rs.isWritable("TEXT05"));
        QVERIFY(!rs.isWritable("CompanyName"));
        QVERIFY(!rs.isWritable("FullName"));
        QVERIFY(!rs.setValue("CompanyName", "Changed"));
        QVERIFY(rs.setValue("TEXT05", "jo@acme.example"));
        QVERIFY(rs.refresh());
        QCOMPARE(m_db->scalar("SELECT TEXT05 FROM TABLE03").toString(), QString("jo@acme.example"));
        // The company row is unchanged: the edit went into the contact's row only.
        QCOMPARE(storedName(key), QString("Acme"));
    }

    // What may be edited is what the engine says comes straight from the
    // updatable table, whatever the subqueries around it do.
    void writabilityFromTheEngine_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");  // given to setUpdatableTable, or empty
        QTest::addColumn<QString>("chosen"); // the updatable table after refresh
        QTest::addColumn<QStringList>("writable");
        QTest::addColumn<QStringList>("readOnly");
        // The grouping is inside the subquery; the outer query lists plain rows of TABLE01, so
        // that table is chosen and its columns can be edited.
        QTest::newRow("group by inside a subquery")
            << "SELECT * FROM TABLE01 WHERE AUTONUMBER IN (SELECT NUMBER01 FROM TABLE06 GROUP BY NUMBER01 "
               "HAVING count(*) > 1) ORDER BY TEXT01"
            << ""
            << "TABLE01" << QStringList{"TEXT01", "TEXT08"} << QStringList{};
        // TABLE06 is chosen though TABLE01 is joined; its own columns can be edited, the joined
        // name and the subquery result cannot.
        QTest::newRow("scalar subquery in the select list")
            << "SELECT TABLE06.*, TABLE01.TEXT01 AS Company, (SELECT TEXT08 FROM TABLE01 WHERE AUTONUMBER = "
               "TABLE06.NUMBER01) AS City FROM TABLE06 JOIN TABLE01 ON TABLE01.AUTONUMBER = TABLE06.NUMBER01"
            << ""
            << "TABLE06" << QStringList{"TEXT02"} << QStringList{"Company", "City"};
        QTest::newRow("scalar subquery, table given")
            << "SELECT (SELECT TEXT01 FROM TABLE06 WHERE NUMBER01 = TABLE01.AUTONUMBER) AS Project, * FROM TABLE01"
            << "TABLE01"
            << "TABLE01" << QStringList{"TEXT01"} << QStringList{"Project"};
        // Rows grouped at the top stand for no single row, so no table is chosen and nothing can
        // be edited.
        QTest::newRow("grouped at the top") << "SELECT TEXT18, count(*) AS Companies FROM TABLE01 GROUP BY TEXT18"
                                            << ""
                                            << "" << QStringList{} << QStringList{"TEXT18", "Companies"};
        // Given a table, grouped rows are still read-only, though that table is reported as the
        // updatable one.
        QTest::newRow("grouped at the top, table given")
            << "SELECT TEXT18, TEXT01 FROM TABLE01 GROUP BY TEXT18"
            << "TABLE01"
            << "TABLE01" << QStringList{} << QStringList{"TEXT18", "TEXT01"};
        // DISTINCT and LIMIT also leave no table chosen.
        QTest::newRow("distinct") << "SELECT DISTINCT TEXT18 FROM TABLE01"
                                  << ""
                                  << "" << QStringList{} << QStringList{"TEXT18"};
        QTest::newRow("limit") << "SELECT * FROM TABLE01 ORDER BY TEXT01 LIMIT 5"
                               << ""
                               << "" << QStringList{} << QStringList{"TEXT01"};
        // A bare table name as the source makes that table the one edited, AUTONUMBER included.
        QTest::newRow("a table name") << "TABLE01"
                                      << ""
                                      << "TABLE01" << QStringList{"TEXT01", "AUTONUMBER"} << QStringList{};
    }

    void writabilityFromTheEngine()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(QString, chosen);
        QFETCH(QStringList, writable);
        QFETCH(QStringList, readOnly);
        addCompanies({"Acme", "Birch"});
        const qint64 acme = m_db->scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Acme'").toLongLong();
        // Acme gets two projects, so the HAVING count(*) > 1 subquery lets Acme through and every
        // query here has rows.
        for (const QString project : {"Dispensers", "Laundry"})
            QVERIFY(
                m_db->exec("INSERT INTO TABLE06 (NUMBER01, TEXT01, TEXT02) VALUES (?, ?, 'open')", {acme, project}));
        RecordSet rs(m_db.get());
        rs.setRecordSource(sql);
        rs.setUpdatableTable(table);
        QVERIFY2(rs.refresh(), qPrintable(rs.lastError()));
        QVERIFY(rs.recordCount() > 0);
        QCOMPARE(rs.updatableTable(), chosen);
        for (const QString& column : writable)
            QVERIFY2(rs.isWritable(column), qPrintable(column));
        for (const QString& column : readOnly) {
            QVERIFY2(rs.columnIndex(column) >= 0, qPrintable(column));
            QVERIFY2(!rs.isWritable(column), qPrintable(column));
            QVERIFY(!rs.setValue(column, "changed"));
        }
        // addNew succeeds only when some column can be edited; the added row is dropped again at
        // once so nothing is stored.
        QCOMPARE(rs.addNew(), !writable.isEmpty());
        if (rs.isNewRow())
            QVERIFY(rs.deleteCurrent());
        if (writable.isEmpty())
            return;
        // An edit lands in the row of the updatable table behind the line.
        QVERIFY(rs.moveFirst());
        const QString column = writable.first();
        // The bookmark's rowId is the rowid in the chosen table, which the query below uses to
        // find the edited row.
        const qint64 rowId = rs.bookmark().rowId;
        QVERIFY(rs.setValue(column, "Edited"));
        QVERIFY(rs.refresh());
        QCOMPARE(m_db->scalar(QString("SELECT %1 FROM %2 WHERE rowid = ?").arg(column, chosen), {rowId}).toString(),
                 QString("Edited"));
        // Whichever table took the edit, the two companies plus any renamed to Edited add up to 2:
        // no row was added or lost.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Acme' OR TEXT01 = 'Birch'").toInt() +
                     m_db->scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Edited'").toInt(),
                 2);
    }

    // A company with three contacts is three lines, each its own contact.
    void oneToManyJoinShowsEachRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("editable");
        // With no table given the contact table, the many side of the join, is chosen, so each
        // line edits its own contact.
        QTest::newRow("by default the contacts") << "" << true;
        QTest::newRow("contacts given") << "TABLE03" << true;
        QTest::newRow("companies given: read whole, not editable") << "TABLE01" << false;
    }

    void oneToManyJoinShowsEachRow()
    {
        QFETCH(QString, table);
        QFETCH(bool, editable);
        addCompanies({"Acme", "Birch"});
        const qint64 acme = m_db->scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Acme'").toLongLong();
        const qint64 birch = m_db->scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Birch'").toLongLong();
        for (const QString name : {"Ann", "Bob", "Cy"})
            QVERIFY(m_db->exec("INSERT INTO TABLE03 (NUMBER01, TEXT02) VALUES (?, ?)", {acme, name}));
        // Birch's contact Dee is filtered out by the WHERE, so only Acme's three contacts are
        // listed.
        QVERIFY(m_db->exec("INSERT INTO TABLE03 (NUMBER01, TEXT02) VALUES (?, 'Dee')", {birch}));
        RecordSet rs(m_db.get());
        rs.setRecordSource("SELECT TABLE01.TEXT01 AS Company, TABLE03.TEXT02 AS FirstName, TABLE03.TEXT05 "
                           "FROM TABLE01 JOIN TABLE03 ON TABLE03.NUMBER01 = TABLE01.AUTONUMBER "
                           "WHERE TABLE01.AUTONUMBER = ? ORDER BY TABLE03.TEXT02",
                           {acme});
        rs.setUpdatableTable(table);
        QVERIFY2(rs.refresh(), qPrintable(rs.lastError()));
        QCOMPARE(rs.recordCount(), 3);
        QStringList lines;
        // valueAt reads any row by position without moving the set.
        for (int row = 0; row < rs.recordCount(); ++row)
            lines << rs.valueAt(row, 0).toString() + ":" + rs.valueAt(row, 1).toString();
        QCOMPARE(lines, QStringList({"Acme:Ann", "Acme:Bob", "Acme:Cy"}));
        QVERIFY(rs.moveTo(1));
        QCOMPARE(rs.value("FirstName").toString(), QString("Bob"));
        QVERIFY(!rs.isWritable("Company"));
        QCOMPARE(rs.isWritable("FirstName"), editable);
        if (!editable) {
            QVERIFY(!rs.setValue("FirstName", "Robert"));
            QVERIFY(!rs.deleteCurrent());
            return;
        }
        QCOMPARE(rs.updatableTable(), QString("TABLE03"));
        QVERIFY(rs.setValue("FirstName", "Robert"));
        QVERIFY(rs.setValue("TEXT05", "bob@acme.example"));
        // Moving on stores both edits of Bob's line; the query below lists every contact sorted by
        // name, Dee included.
        QVERIFY(rs.moveTo(2));
        QCOMPARE(m_db->scalar("SELECT group_concat(TEXT02 || '/' || IFNULL(TEXT05, '-'), ',') FROM "
                              "(SELECT * FROM TABLE03 ORDER BY TEXT02)")
                     .toString(),
                 QString("Ann/-,Cy/-,Dee/-,Robert/bob@acme.example"));
        QCOMPARE(storedName(acme), QString("Acme"));
        // A delete removes the contact, never the company.
        QVERIFY(rs.moveTo(0));
        // The list keeps its order until a refresh, so deleting Ann at 0 leaves Robert current at
        // position 0.
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.value("FirstName").toString(), QString("Robert"));
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE03 WHERE TEXT02 = 'Ann'").toInt(), 0);
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE03").toInt(), 3);
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01").toInt(), 2);
    }

    // The shared connection is released only when no record set on it is open.
    void releasingTheSharedDatabase()
    {
        addCompanies({"Acme", "Birch"});
        QString error;
        Database* shared = Databases::shared(&error);
        QVERIFY2(shared, qPrintable(error));
        auto companies = std::make_unique<RecordSet>(shared);
        openActive(*companies);
        // closedOne is never refreshed, so openOn lists only the companies set for the shared file
        // and elsewhere for the test's own connection.
        RecordSet closedOne(shared), elsewhere(m_db.get());
        openActive(elsewhere);
        QCOMPARE(RecordSet::openOn(shared), QList<RecordSet*>{companies.get()});
        QCOMPARE(RecordSet::openOn(m_db.get()), QList<RecordSet*>{&elsewhere});

        // Refused while a list is still open, but its edit is stored first.
        QVERIFY(companies->setValue("TEXT01", "Acme Holdings"));
        // Refused because companies is still open, but its pending edit is stored before the
        // refusal.
        QVERIFY(!Databases::releaseShared(&error));
        QVERIFY2(error.contains("still open"), qPrintable(error));
        QVERIFY(error.contains("TAVREL.db"));
        QVERIFY(!companies->hasPendingEdits());
        QCOMPARE(m_db->scalar("SELECT count(*) FROM TABLE01 WHERE TEXT01 = 'Acme Holdings'").toInt(), 1);
        // After the refusal the same connection is still handed out.
        QCOMPARE(Databases::shared(), shared);

        // Once the screen let go of its list, the file is released.
        QVERIFY(companies->close());
        error.clear();
        QVERIFY2(Databases::releaseShared(&error), qPrintable(error));
        QVERIFY(RecordSet::openOn(shared).isEmpty());
        // The list that was never open no longer points at the closed file.
        QCOMPARE(closedOne.database(), nullptr);
        QCOMPARE(companies->database(), nullptr);
        QVERIFY(!closedOne.refresh());
        QCOMPARE(closedOne.lastError(), QString("The database is not open."));
        QCOMPARE(elsewhere.database(), m_db.get());
        QVERIFY(elsewhere.refresh());
        // Nothing was open: nothing to do.
        QVERIFY(Databases::releaseShared(&error));
        // After a release the shared database can be had again.
        QVERIFY(Databases::shared(&error));
    }

    // Unlike releaseShared, closeShared does not wait for open lists: it stores their edits and
    // closes them.
    void closingTheSharedDatabaseUnderAnOpenList()
    {
        addCompanies({"Acme", "Birch"});
        Database* shared = Databases::shared();
        QVERIFY(shared);
        RecordSet companies(shared);
        GridModel grid(&companies);
        // The tester checks that the grid's signals stay consistent while the list is closed under
        // it.
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        openActive(companies);
        QVERIFY(companies.setValue("TEXT08", "Lyon"));
        Databases::closeShared();
        // The edit was stored, the list is closed and forgets the file.
        QCOMPARE(m_db->scalar("SELECT TEXT08 FROM TABLE01 WHERE TEXT01 = 'Acme'").toString(), QString("Lyon"));
        QVERIFY(!companies.isOpen());
        QCOMPARE(companies.database(), nullptr);
        // The grid shows no rows, and the closed list refuses to read, move or edit.
        QCOMPARE(grid.rowCount(), 0);
        QVERIFY(!companies.value("TEXT01").isValid());
        QVERIFY(!companies.refresh());
        QVERIFY(!companies.moveNext());
        QVERIFY(!companies.setValue("TEXT01", "x"));
    }

    // DISTINCT leaves two persons, Ann and Bob, sorted so Bob is at 1; such rows stand for no
    // single record, so edits and additions are refused.
    void wholeResultQueriesAreReadOnly()
    {
        addCompanies({"Acme", "Birch"}, "Company", "Ann");
        addCompanies({"Cobalt"}, "Company", "Bob");
        RecordSet rs(m_db.get());
        rs.setRecordSource("SELECT DISTINCT TEXT18 FROM TABLE01 ORDER BY TEXT18");
        QVERIFY(rs.refresh());
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.valueAt(1, 0).toString(), QString("Bob"));
        QVERIFY(!rs.setValue("TEXT18", "x"));
        QVERIFY(!rs.addNew());
    }

    void badQueryAndLockedFileGiveErrors()
    {
        RecordSet rs(m_db.get());
        QSignalSpy errors(&rs, &RecordSet::errorOccurred);
        rs.setRecordSource("SELECT * FROM NO_SUCH_TABLE");
        // A failed refresh emits errorOccurred once, names the missing table in lastError, and
        // leaves no rows.
        QVERIFY(!rs.refresh());
        QVERIFY(rs.lastError().contains("NO_SUCH_TABLE"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(rs.recordCount(), 0);

        addCompanies({"Acme"});
        openActive(rs);
        QVERIFY(rs.setValue("TEXT01", "Acme Ltd"));
        // Another program holds the file exclusively.
        Database other;
        QVERIFY(other.open(HomeFolder::sharedDatabasePath()));
        // The exclusive transaction on another connection keeps the set from storing its edit, so
        // the move fails.
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        QVERIFY(!rs.moveNext());
        QVERIFY2(rs.lastError().contains("in use by another user"), qPrintable(rs.lastError()));
        // Nothing was lost: the edit is still pending and stored once the file is free.
        QVERIFY(rs.hasPendingEdits());
        QVERIFY(other.exec("ROLLBACK"));
        // After the rollback the refresh stores the edit that stayed pending.
        QVERIFY(rs.refresh());
        QCOMPARE(m_db->scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Acme Ltd"));

        Database missing;
        // Opening refuses a missing file and does not create it.
        QVERIFY(!missing.open(m_home->file("nothing.db")));
        QVERIFY(missing.lastError().contains("does not exist"));
        QVERIFY(!QFile::exists(m_home->file("nothing.db")));
        QVERIFY(TestHome::writeFile(m_home->file("notes.db"),
                                    QByteArray("These are not the droids you are looking for.").repeated(100)));
        Database garbage;
        // A file of plain text is refused as not being a Tavrel database.
        QVERIFY(!garbage.open(m_home->file("notes.db")));
        QVERIFY2(garbage.lastError().contains("not a Tavrel database"), qPrintable(garbage.lastError()));
    }

    void badValuesAreRefused()
    {
        addCompanies({"Acme"});
        RecordSet rs(m_db.get());
        openActive(rs);
        // Text that is not a number or a date is refused and leaves nothing pending.
        QVERIFY(!rs.setValue("NUMBER01", "weekly"));
        QVERIFY(!rs.setValue("DATE01", "someday"));
        QVERIFY(!rs.hasPendingEdits());
        // Spaces around a number are accepted, and it is stored as 32767.
        QVERIFY(rs.setValue("NUMBER01", " 32767 "));
        QVERIFY(rs.setValue("DATE01", "2026-03-04"));
        QVERIFY(rs.refresh());
        QCOMPARE(rs.value("NUMBER01").toLongLong(), 32767LL);
        QCOMPARE(rs.value("DATE01").toDate(), QDate(2026, 3, 4));
    }

    void editsStoredAtProgramEnd()
    {
        addCompanies({"Acme"});
        QProcess helper;
        // The helper is given the shared database path; its edit must be in the file once it has
        // ended.
        helper.start(QUIT_HELPER, {HomeFolder::sharedDatabasePath()});
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(m_db->scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Acme (stored at exit)"));
    }

    void findFirstByPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("found");
        // Sorted with NOCASE the names run 100% Fresh, 1000 Lamps, Acme, Bakery, birch Foods,
        // Birchwood, école, so "Birch" first meets birch Foods and "b" first meets Bakery.
        QTest::newRow("exact case") << "Birch"
                                    << "birch Foods";
        QTest::newRow("other case") << "BIRCHW"
                                    << "Birchwood";
        QTest::newRow("first of several") << "b"
                                          << "Bakery";
        QTest::newRow("non-ASCII in other case") << "ÉCO"
                                                 << "école";
        QTest::newRow("percent is literal") << "100%"
                                            << "100% Fresh";
        QTest::newRow("none") << "Zz"
                              << "";
    }

    void findFirstByPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, found);
        addCompanies({"Acme", "birch Foods", "Birchwood", "Bakery", "école", "100% Fresh", "1000 Lamps"});
        RecordSet rs(m_db.get());
        rs.setRecordSource("SELECT * FROM TABLE01 ORDER BY TEXT01 COLLATE NOCASE");
        QVERIFY(rs.refresh());
        // Both order hints must find the same row.
        for (RecordSet::Order order : {RecordSet::Order::Unknown, RecordSet::Order::NoCase}) {
            const int position = rs.findFirst("TEXT01", prefix, order);
            // A negative position means nothing was found and compares as the empty text.
            QCOMPARE(position < 0 ? QString() : rs.valueAt(position, rs.columnIndex("TEXT01")).toString(), found);
        }
    }

    // Opening a list again reuses its prepared statements; a column another
    // program adds meanwhile is still seen, kept statements hold no lock, and
    // the file still closes cleanly.
    void reopenedListsFollowTheSchemaAndLetGo()
    {
        addCompanies({"Acme", "Birch"});
        RecordSet rs(m_db.get());
        openActive(rs);
        QVERIFY(!rs.columnNames().contains("TEXT99"));
        // Closing keeps the prepared statements for the next refresh.
        QVERIFY(rs.close());

        Database other;
        QVERIFY2(other.open(HomeFolder::sharedDatabasePath()), qPrintable(other.lastError()));
        QVERIFY2(other.exec("ALTER TABLE TABLE01 ADD COLUMN TEXT99 TEXT"), qPrintable(other.lastError()));
        QVERIFY(other.exec("UPDATE TABLE01 SET TEXT99 = 'added' WHERE TEXT01 = 'Acme'"));
        // The refresh after the other connection's ALTER TABLE must show TEXT99 and its value.
        QVERIFY2(rs.refresh(), qPrintable(rs.lastError()));
        QVERIFY(rs.columnNames().contains("TEXT99"));
        QCOMPARE(rs.value("TEXT99").toString(), QString("added"));

        QVERIFY(rs.close());
        // The exclusive transaction succeeds only if no kept statement of the closed set holds a
        // lock on the file.
        QVERIFY2(other.exec("BEGIN EXCLUSIVE"), qPrintable(other.lastError()));
        QVERIFY(other.exec("COMMIT"));
        // The test's connection still closes without error with statements kept.
        QVERIFY2(m_db->close(), qPrintable(m_db->lastError()));
    }

    void sharedConnectionsCloseWithTheProgram()
    {
        QProcess helper;
        // The helper runs on this test's home and must end normally with code 0.
        helper.start(EXIT_HELPER, {m_home->path()});
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
    }

    void boundWidgets()
    {
        addCompanies({"Acme", "Birch"});
        RecordSet rs(m_db.get());
        openActive(rs);
        FieldBinder binder(&rs);
        QLineEdit name, visited, frequency;
        QTextEdit notes;
        // Each widget is bound to one field; the memo is bound through its plainText property.
        QVERIFY(binder.bind(&name, "TEXT01"));
        QVERIFY(binder.bind(&visited, "DATE01"));
        QVERIFY(binder.bind(&frequency, "NUMBER01"));
        QVERIFY(binder.bind(&notes, "MEMO01", "plainText"));
        QCOMPARE(name.text(), QString("Acme"));

        name.setFocus();
        name.selectAll();
        QTest::keyClicks(&name, "Acme Holdings");
        frequency.setText("14");
        notes.setPlainText("Likes early meetings");
        visited.setText("2026-11-30");
        // Typing changes the row but not the file until the set moves.
        QCOMPARE(storedName(rs.value("AUTONUMBER").toLongLong()), QString("Acme"));
        QVERIFY(rs.moveNext());
        QCOMPARE(name.text(), QString("Birch"));
        // Birch has no number, so the frequency field is empty after the move.
        QCOMPARE(frequency.text(), QString());
        // LIKE 'acme%' finds the renamed row whatever its case; the four edits were stored
        // together.
        QCOMPARE(m_db->scalar("SELECT TEXT01 || '|' || NUMBER01 || '|' || MEMO01 || '|' || DATE01 FROM TABLE01 "
                              "WHERE TEXT01 LIKE 'acme%'")
                     .toString(),
                 QString("Acme Holdings|14|Likes early meetings|2026-11-30"));

        // A code change of the field shows in the widget at once.
        QVERIFY(rs.setValue("TEXT01", "Birch Brothers"));
        QCOMPARE(name.text(), QString("Birch Brothers"));
    }

    void checkBoxWritesOneAndZero()
    {
        Database user;
        // This test uses the user database, where TABLE01 starts with TEXT01 checked.
        QVERIFY(user.open(HomeFolder::userDatabasePath()));
        RecordSet rs(&user);
        rs.setRecordSource("TABLE01");
        QVERIFY(rs.refresh());
        FieldBinder binder(&rs);
        QCheckBox frequency, category;
        // The box is shown so the mouse click reaches it.
        frequency.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frequency));
        QVERIFY(binder.bind(&frequency, "TEXT01"));
        QVERIFY(binder.bind(&category, "TEXT02"));
        QVERIFY(frequency.isChecked());
        QTest::mouseClick(&frequency, Qt::LeftButton);
        QVERIFY(!frequency.isChecked());
        QVERIFY(rs.refresh());
        // The click stores '0' for TEXT01, and the unclicked category stays '1': together "01".
        QCOMPARE(user.scalar("SELECT TEXT01 || TEXT02 FROM TABLE01").toString(), QString("01"));
        QVERIFY(!frequency.isChecked());
        QVERIFY(category.isChecked());
    }

    // A date typed halfway is no date yet: the row keeps its value, the field
    // what was typed, and the binder says why; the whole date is stored.
    void anEditTheFieldCannotHoldIsRefusedAndTypingGoesOn()
    {
        Database user;
        QVERIFY(user.open(HomeFolder::userDatabasePath()));
        QVERIFY(user.exec("UPDATE TABLE01 SET DATE01 = '2026-01-05'"));
        RecordSet rs(&user);
        rs.setRecordSource("TABLE01");
        QVERIFY(rs.refresh());
        FieldBinder binder(&rs);
        QSignalSpy refused(&binder, &FieldBinder::editRefused);
        QLineEdit date;
        date.show();
        QVERIFY(QTest::qWaitForWindowExposed(&date));
        QVERIFY(binder.bind(&date, "DATE01"));
        // The date is typed in the form DateText shows, so its first three characters are not yet
        // a date.
        const QString typed = DateText::toDisplay(QDate(2026, 3, 2));
        date.selectAll();
        QTest::keyClicks(&date, typed.left(3));
        QCOMPARE(date.text(), typed.left(3));
        QVERIFY(!refused.isEmpty());
        QVERIFY2(refused.last().at(1).toString().contains("is not a date"),
                 qPrintable(refused.last().at(1).toString()));
        QCOMPARE(rs.value("DATE01").toDate(), QDate(2026, 1, 5));
        QTest::keyClicks(&date, typed.mid(3));
        // With the rest typed, the whole date reaches the row at once; the refresh then stores it.
        QCOMPARE(rs.value("DATE01").toDate(), QDate(2026, 3, 2));
        QVERIFY(rs.refresh());
        QCOMPARE(user.scalar("SELECT DATE01 FROM TABLE01").toString(), QString("2026-03-02"));
    }

    // Views and proxies must see the old rows while a change is announced
    // and the new rows after it, for every change a record set makes.
    void modelsAnnounceChangesBeforeMakingThem_data()
    {
        QTest::addColumn<QString>("model");
        // The same sequence of changes is checked on both kinds of model.
        QTest::newRow("grid") << "grid";
        QTest::newRow("pick list") << "pick list";
    }

    void modelsAnnounceChangesBeforeMakingThem()
    {
        QFETCH(QString, model);
        addCompanies({"Acme", "Birch", "Cobalt"});
        RecordSet rs(m_db.get());
        openActive(rs);
        std::unique_ptr<QAbstractItemModel> m;
        if (model == "grid")
            m = std::make_unique<GridModel>(&rs);
        else
            m = std::make_unique<PickListModel>(&rs, "TEXT01");
        // The tester fails the test if the model's signals and rows disagree at any point.
        QAbstractItemModelTester tester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList seen;
        connect(m.get(), &QAbstractItemModel::rowsAboutToBeInserted, this,
                [&] { seen << QString("insert from %1").arg(m->rowCount()); });
        connect(m.get(), &QAbstractItemModel::rowsInserted, this,
                [&] { seen << QString("inserted %1").arg(m->rowCount()); });
        connect(m.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [&] { seen << QString("remove from %1").arg(m->rowCount()); });
        connect(m.get(), &QAbstractItemModel::rowsRemoved, this,
                [&] { seen << QString("removed %1").arg(m->rowCount()); });
        connect(m.get(), &QAbstractItemModel::modelAboutToBeReset, this,
                [&] { seen << QString("reset from %1").arg(m->rowCount()); });
        connect(m.get(), &QAbstractItemModel::modelReset, this,
                [&] { seen << QString("reset %1").arg(m->rowCount()); });
        // Inserts, removals and resets are recorded with the row count at the moment each signal
        // fires.
        QSignalSpy changed(m.get(), &QAbstractItemModel::dataChanged);

        QVERIFY(rs.addNew());
        QVERIFY(rs.setValue("TEXT01", "Dune"));
        QCOMPARE(changed.count(), 1);
        // The edit of the new row at index 3 is announced once as a data change.
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 3);
        QVERIFY(rs.moveFirst()); // stores the new row
        QCOMPARE(m->data(m->index(3, 0)).toString(),
                 model == "grid" ? QString::number(rs.valueAt(3, 0).toLongLong()) : QString("Dune"));
        QVERIFY(rs.addNew());
        QVERIFY(rs.deleteCurrent()); // an unsaved new row is only forgotten
        QVERIFY(rs.moveTo(1));
        QVERIFY(rs.deleteCurrent()); // Birch
        QVERIFY(m_db->exec("INSERT INTO TABLE01 (TEXT01, TEXT20) VALUES ('Elm', 'Company')"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.close());
        // addNew goes 3 to 4 and again 4 to 5; forgetting the unsaved row 5 to 4; deleting Birch 4
        // to 3; the refresh resets to 4 with Elm; close resets to 0.
        QCOMPARE(seen, QStringList({"insert from 3", "inserted 4", "insert from 4", "inserted 5", "remove from 5",
                                    "removed 4", "remove from 4", "removed 3", "reset from 3", "reset 4",
                                    "reset from 4", "reset 0"}));
        QCOMPARE(m->rowCount(), 0);
        QVERIFY(rs.refresh());
        QCOMPARE(m->rowCount(), 4);
        // Reopened, the list is Acme, Cobalt, Dune, Elm, so Elm is at row 3.
        QCOMPARE(m->data(m->index(3, model == "grid" ? rs.columnIndex("TEXT01") : 0)).toString(), QString("Elm"));
    }

    void pickListAndGrid()
    {
        for (const QString v : {"Pacific", "Atlantic", "Indian"})
            QVERIFY(m_db->exec("INSERT INTO MT08 (TEXT01) VALUES (?)", {v}));
        addCompanies({"Acme"});
        RecordSet regions(m_db.get());
        regions.setRecordSource("SELECT MT08.TEXT01 FROM MT08 ORDER BY MT08.TEXT01");
        QVERIFY(regions.refresh());
        // The pick list shows the regions sorted: Atlantic, Indian, Pacific.
        PickListModel list(&regions, "TEXT01");
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.data(list.index(0)).toString(), QString("Atlantic"));

        RecordSet companies(m_db.get());
        openActive(companies);
        FieldBinder binder(&companies);
        QComboBox region;
        region.setModel(&list);
        region.setCurrentIndex(-1);
        QVERIFY(binder.bind(&region, "TEXT09"));
        // Index 2 is Pacific, which the binder writes into the company's TEXT09.
        region.setCurrentIndex(2);
        QVERIFY(companies.refresh());
        QCOMPARE(m_db->scalar("SELECT TEXT09 FROM TABLE01").toString(), QString("Pacific"));

        RecordSet steps(m_db.get());
        QVERIFY(
            m_db->exec("INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (1, 1, '2026-01-05', 'Call')"));
        // The bracketed aliases become the grid's column headers, spaces included.
        steps.setRecordSource("SELECT DATE01 AS [Date], MEMO01 AS [Action Taken] FROM TABLE07 ORDER BY DATE01");
        QVERIFY(steps.refresh());
        GridModel grid(&steps);
        QCOMPARE(grid.columnCount(), 2);
        QCOMPARE(grid.headerData(0, Qt::Horizontal).toString(), QString("Date"));
        QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QString("Action Taken"));
        QCOMPARE(grid.data(grid.index(0, 1)).toString(), QString("Call"));
        QCOMPARE(grid.data(grid.index(0, 0), Qt::EditRole).toDate(), QDate(2026, 1, 5));
        QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
        // The new row shows in the grid as a second row; the refresh that follows is announced by
        // one reset.
        QVERIFY(steps.addNew());
        QCOMPARE(grid.rowCount(), 2);
        QVERIFY(steps.refresh());
        QCOMPARE(reset.count(), 1);
    }
};

// QTEST_MAIN provides the application the widget tests need.
QTEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
