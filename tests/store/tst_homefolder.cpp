// The home folder on the command line: chosen, created, refused when unusable.
#include "store/HomeFolder.h"
#include "store/HomeLock.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;

namespace {
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program built as TAVREL_EXECUTABLE with the given arguments and environment, waits at
// most 60 seconds, and decodes both output streams with the local 8-bit encoding.
Run runTavrel(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TAVREL_EXECUTABLE, arguments);
    Run r;
    // A timeout or a start that fails both end here: the default Run keeps exitCode -1 and empty
    // output, so every check on the code or the text then fails.
    if (!p.waitForFinished(60000))
        return r;
    // A crash becomes -2, so it cannot pass for a real exit code or be mistaken for the -1 of a
    // timeout.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
} // namespace

class TestHomeFolder : public QObject
{
    Q_OBJECT

private slots:
    void version()
    {
        const Run r = runTavrel({"--version"});
        QCOMPARE(r.exitCode, 0);
        // trimmed() drops the line end, so the version line must be the only output.
        QCOMPARE(r.out.trimmed(), QString("Tavrel 7.2.0"));
    }

    // The first prepare creates the home, so the lock below is taken on a folder that already
    // exists.
    void oneProcessPerHomeFolder()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath("Home");
        QCOMPARE(runTavrel({"--prepare", "--home", home}).exitCode, 0);
        {
            // While this process holds the lock, a child started on the same home must stop with
            // code 5 and say why on stderr.
            HomeLock running;
            QString error;
            QVERIFY2(running.acquire(home, &error), qPrintable(error));
            const Run second = runTavrel({"--prepare", "--home", home});
            QCOMPARE(second.exitCode, 5);
            QVERIFY2(second.err.contains("already running"), qPrintable(second.err));
            // A second lock in the same process is refused as well.
            HomeLock again;
            QVERIFY(!again.acquire(home, &error));
        }
        // Released with its holder.
        QCOMPARE(runTavrel({"--prepare", "--home", home}).exitCode, 0);
    }

    void preparesGivenFolder()
    {
        QTemporaryDir dir;
        // The nested path makes the program create the missing parent folder as well as the home
        // itself.
        const QString home = dir.filePath("nested/Home");
        const Run r = runTavrel({"--prepare", "--home", home});
        QCOMPARE(r.exitCode, 0);
        // The program prints the home it prepared, so the full path must appear on stdout.
        QVERIFY(r.out.contains(home));
        QVERIFY(QFileInfo(home + "/Temp").isDir());
        QVERIFY(QFileInfo(home + "/Temp.db").isFile());
        QVERIFY(QFileInfo(home + "/User.db").isFile());
        // A second start keeps what is there.
        const QDateTime written = QFileInfo(home + "/User.db").lastModified();
        // Taking the modification time before and after shows that User.db was left alone, not
        // written again.
        QCOMPARE(runTavrel({"--prepare", "--home", home}).exitCode, 0);
        QCOMPARE(QFileInfo(home + "/User.db").lastModified(), written);
    }

    // The program says which data folder it delivered from, and what that
    // folder lacks, so that an installation can be checked from outside.
    void prepareNamesItsDataFolder()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath("data");
        // The data folder holds only Letterhead.docx, so Help.pdf is reported missing while the
        // letterhead is copied into the home.
        QVERIFY(QDir().mkpath(data));
        QFile letterhead(data + "/Letterhead.docx");
        QVERIFY(letterhead.open(QIODevice::WriteOnly));
        QVERIFY(letterhead.write("letterhead of this test") > 0);
        letterhead.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TAVREL_DATA_DIR makes the child take its delivered files from this folder.
        env.insert("TAVREL_DATA_DIR", data);
        const QString home = dir.filePath("Home");

        const Run r = runTavrel({"--prepare", "--home", home}, env);
        QCOMPARE(r.exitCode, 0);
        // The newline right after the path makes the match end there, so a longer path that merely
        // starts the same way does not pass.
        QVERIFY2(r.out.contains("Files that come with the program are taken from " + data + "\n"), qPrintable(r.out));
        QVERIFY2(r.err.contains("Help.pdf is missing from " + data), qPrintable(r.err));
        QFile delivered(home + "/Letterhead.docx");
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        // Comparing the bytes proves the home got a copy of the letterhead and not an empty file
        // of that name.
        QCOMPARE(delivered.readAll(), QByteArray("letterhead of this test"));
    }

    void defaultFolderFollowsXdg()
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no --home the program uses Tavrel below XDG_DATA_HOME; pointing that at a temporary
        // folder keeps the run out of the user's real data.
        env.insert("XDG_DATA_HOME", dir.path());
        const Run r = runTavrel({"--prepare"}, env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo(dir.filePath("Tavrel/Temp")).isDir());
        QVERIFY(r.out.contains(dir.filePath("Tavrel")));
    }

    void badHomeIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file") << "file";
        QTest::newRow("a read-only folder") << "readonly";
        QTest::newRow("Temp is a file") << "tempfile";
        // In this row nothing is added after "--home", so the option is the last argument.
        QTest::newRow("missing argument") << "missing";
    }

    // Every bad home must end with a positive code and a message on stderr that starts with
    // "tavrel: ".
    void badHomeIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QStringList args{"--prepare", "--home"};
        if (kind == "file") {
            QFile f(dir.filePath("afile"));
            // Opening for writing creates the file, so the argument names a file where a folder is
            // needed.
            QVERIFY(f.open(QIODevice::WriteOnly));
            args << f.fileName();
        } else if (kind == "readonly") {
            const QString ro = dir.filePath("ro");
            QVERIFY(QDir().mkpath(ro));
            // The owner may read and enter the folder but not write in it, so creating "home"
            // below it must fail.
            QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            if (QFileInfo(ro).isWritable() && getuid() == 0) {
                // root writes anywhere; a folder below a file is never writable.
                QFile f(dir.filePath("plain"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                args << f.fileName() + "/below";
            } else {
                args << ro + "/home";
            }
        } else if (kind == "tempfile") {
            // The home itself is a usable folder here, but a plain file already sits where the
            // program needs its Temp folder.
            QFile f(dir.filePath("Temp"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            args << dir.path();
        }
        const Run r = runTavrel(args);
        // A code above zero also rules out the -1 of a timeout and the -2 of a crash.
        QVERIFY2(r.exitCode > 0, qPrintable(QString::number(r.exitCode)));
        QVERIFY(!r.err.trimmed().isEmpty());
        QVERIFY(r.err.startsWith("tavrel: "));
    }
};

QTEST_GUILESS_MAIN(TestHomeFolder)
#include "tst_homefolder.moc"
