// Cleaning of the scratch folder and removal of blank companies, on real
// files and a real database.
#include "Checked.h"
#include "TestHome.h"
#include "store/BlankCompanies.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/ScratchFiles.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test runs against a fresh home folder with its real scratch folder and shared database.
class TestScratchFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }

    void cleanup() { m_home.reset(); }

    // A symlink to a file and one to a folder are both deleted as links. An open document's lock
    // file and a subfolder are kept, and so is everything inside the subfolder.
    void onlyFilesDirectlyInTheFolderGo()
    {
        const QString temp = HomeFolder::tempFolder();
        const QString outside = m_home->file("precious.txt");
        QVERIFY(TestHome::writeFile(outside, "keep"));
        QVERIFY(TestHome::writeFile(temp + "/Tavrel Report 1.xlsx", "x"));
        QVERIFY(TestHome::writeFile(temp + "/TAVREL.bak", "x"));
        QVERIFY(TestHome::writeFile(temp + "/Letter.docx", "x"));
        QVERIFY(TestHome::writeFile(temp + "/.~lock.Letter.docx#", "open"));
        QVERIFY(QDir().mkpath(temp + "/sub"));
        QVERIFY(TestHome::writeFile(temp + "/sub/inner.txt", "x"));
        QVERIFY(QFile::link(outside, temp + "/link.txt"));
        QVERIFY(QFile::link(m_home->path(), temp + "/home-link"));

        const ScratchFiles::Cleaning done = ScratchFiles::clean(temp);
        // The deleted names come back sorted by character code, so uppercase "TAVREL.bak" comes
        // before "Tavrel Report 1.xlsx".
        QCOMPARE(done.deleted,
                 (QStringList{"Letter.docx", "TAVREL.bak", "Tavrel Report 1.xlsx", "home-link", "link.txt"}));
        QVERIFY(done.failed.isEmpty());
        QCOMPARE(done.kept, (QStringList{".~lock.Letter.docx#", "sub"}));
        QVERIFY(!done.wasEmpty());
        // Links go, what they point at stays.
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(m_home->file("User.db")));
        QVERIFY(QFileInfo::exists(temp + "/sub/inner.txt"));
        QVERIFY(QFileInfo::exists(temp + "/.~lock.Letter.docx#"));
    }

    void emptyFolderSaysSo()
    {
        QVERIFY(ScratchFiles::clean(HomeFolder::tempFolder()).wasEmpty());
        // A folder that does not exist also counts as empty.
        QVERIFY(ScratchFiles::clean(m_home->file("no such folder")).wasEmpty());
    }

    void blankCompaniesGoNamedOnesStay()
    {
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        // Three of the five companies have no name, either NULL or '', regardless of their state.
        // The one named with spaces only counts as named.
        QVERIFY(db.exec("INSERT INTO TABLE01 (TEXT01, TEXT20) VALUES (NULL, 'Company'), ('', 'Archive'), ('   ', "
                        "'Company'), ('Acme', 'Company'), (NULL, 'Archive')"));
        // Two rows in TABLE03 refer to the two companies with a NULL name, to show that removal
        // leaves such rows in place.
        QVERIFY(db.exec("INSERT INTO TABLE03 (NUMBER01) SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 IS NULL"));
        QCOMPARE(BlankCompanies::count(db), 3);
        qint64 removed = 0;
        QString error;
        QVERIFY2(BlankCompanies::remove(db, &removed, &error), qPrintable(error));
        QCOMPARE(removed, 3);
        QCOMPARE(db.scalar("SELECT group_concat(quote(TEXT01)) FROM TABLE01").toString(), QString("'   ','Acme'"));
        // What referred to them stays.
        QCOMPARE(db.scalar("SELECT count(*) FROM TABLE03").toInt(), 2);
        // A second run finds nothing to remove and reports 0.
        QVERIFY(BlankCompanies::remove(db, &removed, &error));
        QCOMPARE(removed, 0);
    }
};

QTEST_GUILESS_MAIN(TestScratchFiles)
#include "tst_scratchfiles.moc"
