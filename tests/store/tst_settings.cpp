// The typed settings of User.db and TAVREL.db: what a screen reads is what
// is in the file, and what it sets is stored at once.
#include "Checked.h"
#include "TestHome.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/PasswordHash.h"
#include "store/RecordSet.h"
#include "store/SharedSettings.h"
#include "store/UserSettings.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Opens a separate connection on the user file instead of reading through Databases::user(),
    // so the comparison shows what actually reached the file. IFNULL turns a NULL into an empty
    // string, so an unset column compares equal to "".
    QString userColumn(const QString& table, const QString& column)
    {
        Database db;
        checked(db.open(HomeFolder::userDatabasePath()));
        return db.scalar(QString("SELECT IFNULL(%1, '') FROM %2").arg(column, table)).toString();
    }

private slots:
    // Each test gets a fresh home folder, so settings changed by one test never reach the next.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }

    // The connections are closed before the home folder goes, so no open database still holds a
    // file inside it when it is removed.
    void cleanup()
    {
        Databases::closeAll();
        m_home.reset();
    }

    // A fresh user database reads as: all companies, not settled, and every optional field from 1
    // to optionalFields shown as "1".
    void aNewWorkstationShowsEverythingForEveryone()
    {
        UserSettings settings(Databases::user());
        QVERIFY2(settings.load(), qPrintable(settings.lastError()));
        QCOMPARE(settings.whoseCompanies(), UserSettings::allCompanies());
        QVERIFY(!settings.isSettled());
        for (int field = 1; field <= UserSettings::optionalFields; ++field)
            QCOMPARE(settings.fieldShown(field), QString("1"));
    }

    // No save call follows the setters. Each value is read back from the file at once, on another
    // connection. A field hidden with false is stored as "0" in TABLE01, and setSettled stores
    // "1".
    void changesAreStoredAtOnce()
    {
        UserSettings settings(Databases::user());
        QVERIFY(settings.load());
        // The apostrophe checks that the name is stored intact through the statement.
        QVERIFY(settings.setWhoseCompanies("Dana O'Neill"));
        QVERIFY(settings.setSettled());
        QVERIFY(settings.setFieldShown(7, false));
        QVERIFY(settings.setMasterPath("/srv/team/TAVREL.db"));
        QVERIFY(settings.setSignature("Kind regards,\nAnn"));
        QCOMPARE(userColumn("TABLE02", "TEXT03"), QString("Dana O'Neill"));
        QCOMPARE(userColumn("TABLE02", "TEXT04"), QString("1"));
        QCOMPARE(userColumn("TABLE01", "TEXT07"), QString("0"));
        QCOMPARE(userColumn("TABLE02", "TEXT05"), QString("/srv/team/TAVREL.db"));
        QCOMPARE(userColumn("TABLE02", "TEXT06"), QString("Kind regards,\nAnn"));

        // A second reader sees them; a change made elsewhere counts after load().
        UserSettings other(Databases::user());
        QVERIFY(other.load());
        QCOMPARE(other.whoseCompanies(), QString("Dana O'Neill"));
        QVERIFY(other.isSettled());
        QCOMPARE(other.fieldShown(7), QString("0"));
        // A change written straight into the file shows in an existing reader only after it calls
        // load() again.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'Bob Marsh'"));
        QVERIFY(settings.load());
        QCOMPARE(settings.whoseCompanies(), QString("Bob Marsh"));
        // Field 8 is refused and field 0 reads as an empty string, while field 7 was accepted
        // above.
        QVERIFY(!settings.setFieldShown(8, true));
        QCOMPARE(settings.fieldShown(0), QString());
    }

    void aMissingRowIsAnError()
    {
        // With the single row of TABLE02 gone, load() fails with an error containing "missing",
        // and a setter then returns false too.
        QVERIFY(Databases::user()->exec("DELETE FROM TABLE02"));
        UserSettings settings(Databases::user());
        QVERIFY(!settings.load());
        QVERIFY(settings.lastError().contains("missing"));
        QVERIFY(!settings.setWhoseCompanies("Ann Keller"));
    }

    // The hash is fetched from the shared file on every call. An UPDATE made behind the object's
    // back is therefore seen without reloading.
    void thePasswordIsReadEachTime()
    {
        SharedSettings settings(Databases::shared());
        QString hash;
        QVERIFY(settings.passwordHash(&hash));
        QVERIFY(PasswordHash::verify(hash, "Lanterns"));
        QVERIFY(settings.setPasswordHash(PasswordHash::hash("Harbour")));
        // Nothing stays open on the shared file between questions.
        QVERIFY(RecordSet::openOn(Databases::shared()).isEmpty());
        // The new hash is bound to the placeholder, so the stored text is exactly what
        // PasswordHash::hash produced.
        QVERIFY(Databases::shared()->exec("UPDATE TABLE02 SET TEXT02 = ?", {PasswordHash::hash("Beacon")}));
        QVERIFY(settings.passwordHash(&hash));
        QVERIFY(PasswordHash::verify(hash, "Beacon"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
