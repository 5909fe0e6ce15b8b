// The one atomic file writer: a failure leaves the old file and nothing else.
#include "store/AtomicFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace tavrel;

// Each test works in its own QTemporaryDir, removed when the test returns, and checks both
// contents and the folder's full listing, so a left-over temporary file shows.
class TestAtomicFile : public QObject
{
    Q_OBJECT

    static QByteArray content(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as '<unreadable>', which differs from every content
        // the tests expect, empty included.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static QStringList entries(const QString& folder)
    {
        // Hidden entries are listed too and sorted by name, so the listings compare as exact
        // lists.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void goodWriteReplacesContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Prices.xlsx");
        QVERIFY(AtomicFile::write(path, "old content", nullptr));
        QCOMPARE(content(path), QByteArray("old content"));
        ::chmod(QFile::encodeName(path).constData(), 0640);

        // The file was set to mode 0640 before being replaced; afterwards group read must remain
        // and other read stay absent, so the new file takes over the old one's permissions.
        QString error;
        QVERIFY2(AtomicFile::write(path, "new", &error), qPrintable(error));
        QCOMPARE(content(path), QByteArray("new"));
        // Only the target remains: the temporary file was renamed into place, not left beside it.
        QCOMPARE(entries(dir.path()), QStringList{"Prices.xlsx"});
        // The user's permissions on the old file stay.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions(QFile::ReadGroup));
    }

    void missingFolderFailsWithReason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone/Report.xlsx");
        QString error;
        QVERIFY(!AtomicFile::write(path, "data", &error));
        // The error names the file and carries the system's reason; the folder stays empty.
        QVERIFY2(error.contains("Report.xlsx") && error.contains("No such file"), qPrintable(error));
        QVERIFY(entries(dir.path()).isEmpty());
    }

    // A rename that fails at the last step (here the name was taken by a
    // folder meanwhile) leaves that folder as it was and removes the new file.
    void failedRenameLeavesTargetAndNoTemporary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Report.xlsx");
        AtomicFile out(path);
        QString error;
        QVERIFY2(out.open(&error), qPrintable(error));
        // The temporary file lives in the target's own folder, so the final step is a rename
        // within one folder.
        QVERIFY(QFileInfo(out.temporaryPath()).absolutePath() == dir.path());
        out.file().write("half a report");
        QVERIFY(QDir(dir.path()).mkdir("Report.xlsx"));
        QVERIFY(AtomicFile::write(dir.filePath("Report.xlsx/inside"), "kept", nullptr));

        // The target name is now a non-empty folder, so the commit's rename fails.
        QVERIFY(!out.commit(&error));
        QVERIFY2(error.contains("Report.xlsx"), qPrintable(error));
        QCOMPARE(entries(dir.path()), QStringList{"Report.xlsx"});
        QCOMPARE(content(dir.filePath("Report.xlsx/inside")), QByteArray("kept"));
    }

    void abandonedWriteRemovesTemporary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Letter.docx");
        QVERIFY(AtomicFile::write(path, "old", nullptr));
        {
            AtomicFile out(path);
            QVERIFY(out.open(nullptr));
            out.file().write("never committed");
            // While the object lives, its temporary file sits beside the old file; destruction
            // without commit removes it and leaves the old content.
            QCOMPARE(entries(dir.path()).size(), 2);
        }
        QCOMPARE(entries(dir.path()), QStringList{"Letter.docx"});
        QCOMPARE(content(path), QByteArray("old"));
    }

    // Libraries that write by name (libxlsxwriter, minizip) replace the
    // temporary file themselves; the commit still moves their file in.
    void libraryWritesTemporaryByName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Book.xlsx");
        AtomicFile out(path);
        QVERIFY(out.open(nullptr));
        // The QFile is closed so the file can be replaced by path, here through stdio, before the
        // commit.
        out.file().close();
        FILE* f = std::fopen(QFile::encodeName(out.temporaryPath()).constData(), "wb");
        QVERIFY(f);
        std::fputs("written by a library", f);
        std::fclose(f);
        QString error;
        QVERIFY2(out.commit(&error), qPrintable(error));
        QCOMPARE(content(path), QByteArray("written by a library"));
        QCOMPARE(entries(dir.path()), QStringList{"Book.xlsx"});
    }

    void copyReplacesAndRefusesMissingSource()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.pdf");
        const QString target = dir.filePath("Help.pdf");
        // A source of 3 MiB and 17 bytes whose first byte differs from the rest, so a short or
        // shifted copy would not compare equal.
        QByteArray big(3 * 1024 * 1024 + 17, 'x');
        big[0] = 'A';
        QVERIFY(AtomicFile::write(source, big, nullptr));
        QVERIFY(AtomicFile::write(target, "old manual", nullptr));
        QString error;
        QVERIFY2(AtomicFile::copy(source, target, &error), qPrintable(error));
        QCOMPARE(content(target), big);

        // A missing source fails with its name in the error and leaves the target and the folder
        // as they were.
        QVERIFY(!AtomicFile::copy(dir.filePath("missing.pdf"), target, &error));
        QVERIFY2(error.contains("missing.pdf"), qPrintable(error));
        QCOMPARE(content(target), big);
        QCOMPARE(entries(dir.path()), (QStringList{"Help.pdf", "source.pdf"}));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
