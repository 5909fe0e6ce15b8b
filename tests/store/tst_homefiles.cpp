// Where the files that come with the program are taken from, and their
// delivery into the home folder.
#include "ScopedEnvironment.h"
#include "TestHome.h"
#include "store/HomeFiles.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestHomeFiles : public QObject
{
    Q_OBJECT

private slots:
    // A fake installation: <root>/bin for the program, and whatever the row
    // puts into <root>/share/tavrel.
    void chooseDataFolder_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("withProgram");
        // "file" puts an ordinary file where the folder would be.
        QTest::addColumn<QString>("shareTavrel"); // "dir", "file" or "" (absent)
        QTest::addColumn<QString>("expected");    // "environment", "installed" or "build"

        // The environment's folder is never created here, yet it is still chosen, so its existence
        // is not checked.
        QTest::newRow("the environment wins over an installation") << "ENV" << true << "dir"
                                                                   << "environment";
        QTest::newRow("an installed program") << "" << true << "dir"
                                              << "installed";
        QTest::newRow("a program in the build folder") << "" << true << ""
                                                       << "build";
        // A file named share/tavrel does not count as an installation, so the build folder is
        // used.
        QTest::newRow("share/tavrel is not a folder") << "" << true << "file"
                                                      << "build";
        // Without a program folder, an empty string, no installation is looked for even when
        // share/tavrel exists.
        QTest::newRow("no application object") << "" << false << "dir"
                                               << "build";
    }

    void chooseDataFolder()
    {
        QFETCH(QString, environment);
        QFETCH(bool, withProgram);
        QFETCH(QString, shareTavrel);
        QFETCH(QString, expected);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath("bin"));
        QVERIFY(QDir(root.path()).mkpath("share"));
        // An installed program lives in <root>/bin, and its data folder is <root>/share/tavrel
        // beside it.
        const QString installed = root.filePath("share/tavrel");
        if (shareTavrel == "dir")
            QVERIFY(QDir().mkpath(installed));
        else if (shareTavrel == "file")
            QVERIFY(TestHome::writeFile(installed, "not a folder"));
        const QString fromEnvironment = environment.isEmpty() ? QString() : root.filePath("elsewhere");
        const QString build = root.filePath("build/data");

        const QString chosen =
            HomeFiles::chooseDataFolder(fromEnvironment, withProgram ? root.filePath("bin") : QString(), build);
        // Turns the row's expected kind into the path it stands for.
        const QString want = expected == "environment" ? fromEnvironment : expected == "installed" ? installed : build;
        QCOMPARE(chosen, want);
    }

    // The folder named by $TAVREL_DATA_DIR is the one delivered from; what
    // it lacks is reported, not taken from elsewhere.
    void deliversFromTheEnvironmentsFolder()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(TestHome::writeFile(data.filePath("Letterhead.docx"), "letterhead of this test"));
        QVERIFY(TestHome::writeFile(data.filePath("Prices.xlsx"), "price list of this test"));
        ScopedEnvironment environment;
        environment.set("TAVREL_DATA_DIR", QFile::encodeName(data.path()));
        // With the variable set, dataFolder returns its folder as given.
        QCOMPARE(HomeFiles::dataFolder(), data.path());

        // An empty home, so every delivered file must come from the environment's folder.
        TestHome home(TestHome::Content::Empty);
        QVERIFY2(home.isValid(), qPrintable(home.error()));
        QString error;
        QStringList missing;
        QVERIFY2(HomeFiles::deliver(&error, &missing), qPrintable(error));
        // Sorted because deliver's order is not part of what is checked.
        missing.sort();
        QCOMPARE(missing, QStringList({"BCTelephone.xlsx", "Competition.xlsx", "Help.pdf"}));
        for (const auto& [name, content] :
             {std::pair{QString("Letterhead.docx"), QByteArray("letterhead of this test")},
              std::pair{QString("Prices.xlsx"), QByteArray("price list of this test")}}) {
            QFile delivered(HomeFolder::filePath(name));
            QVERIFY2(delivered.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(delivered.readAll(), content);
        }
        // A file missing from the data folder is reported and not delivered from anywhere else.
        QVERIFY(!QFileInfo::exists(HomeFolder::filePath("Help.pdf")));
    }
};

QTEST_GUILESS_MAIN(TestHomeFiles)
#include "tst_homefiles.moc"
