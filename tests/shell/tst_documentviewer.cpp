// The one document viewer: which files are shown inside Tavrel, which go to
// the desktop and which are refused, with the desktop's launch replaced by a
// recorder so that nothing is started.
#include "TestHome.h"
#include "office/Desktop.h"
#include "shell/DocumentViewer.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Which kind of file make() writes at a path; None writes nothing, so a row can test a missing
// path or an address that is not a local file.
enum class Content
{
    None,
    Pdf,
    Png,
    Text,
    LargeText,
    Zip,
    Elf,
    Script,
    Folder
};

// What a row expects show() to do: open the viewer, hand the input to the recorded desktop, or
// refuse with one of three error texts that the test compares word for word.
enum class Outcome
{
    Shown,
    HandedOn,
    Missing,
    Program,
    WindowsDrive
};

// Writes the requested content at path and then, if executable is set, adds the execute bits. It
// returns false if any step fails, so the caller's QVERIFY stops the row. None returns true
// without touching the disk, and Folder returns early, so a folder never gets the bits.
bool make(const QString& path, Content content, bool executable)
{
    bool made = true;
    switch (content) {
    case Content::None:
        return true;
    case Content::Folder:
        return QDir().mkpath(path);
    case Content::Pdf: {
        // The PDF is complete only once the painter ends, so the result of end() decides made.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Quotation"));
        made = painter.end();
        break;
    }
    case Content::Png: {
        // An 8 by 8 blue image, saved with the PNG format named explicitly rather than taken from
        // the extension.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        made = image.save(path, "PNG");
        break;
    }
    case Content::Text:
        made = TestHome::writeFile(path, "Visit notes");
        break;
    case Content::LargeText:
        // One byte more than DocumentViewer::largestShown, so this text is just too large to be
        // shown and must be handed on.
        made = TestHome::writeFile(path, QByteArray(DocumentViewer::largestShown + 1, 'x'));
        break;
    case Content::Zip:
        // Four leading bytes plus 60 zero bytes make 64 bytes in all. The explicit length 4 keeps
        // the terminating zero of the literal out.
        made = TestHome::writeFile(path, QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0'));
        break;
    case Content::Elf:
        // The literal is split after \x7f because a hex escape would otherwise swallow the E that
        // follows, which is a hex digit. Seven bytes plus 57 zeros make 64 bytes.
        made = TestHome::writeFile(path, QByteArray("\x7f"
                                                    "ELF\x02\x01\x01",
                                                    7) +
                                             QByteArray(57, '\0'));
        break;
    case Content::Script:
        // A shell script with a #! line. Rows use it both with and without the execute bit, and
        // both must be refused as a program.
        made = TestHome::writeFile(path, "#!/bin/sh\necho hello\n");
        break;
    }
    // The execute bits for owner, user, group and others are added to whatever permissions the
    // file already has.
    if (made && executable)
        made = QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                               QFile::ExeOther | QFile::ExeUser);
    return made;
}

} // namespace

// Drives DocumentViewer::show on a fresh, visible parent for each test. Desktop launches are
// captured in m_desktop, so a hand-off can be checked without starting anything.
class TestDocumentViewer : public QObject
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    // Kept in an optional so that init can install the hand-off for each test and cleanup can
    // remove it again.
    std::optional<ScopedDesktopHandOff> m_handOff;
    // A new temporary folder for each test, so the files of one row never meet those of another.
    std::optional<QTemporaryDir> m_dir;
    // The parent that show() is given. Resetting it in cleanup also deletes any viewer created as
    // its child.
    std::unique_ptr<QWidget> m_screen;

    // Finds the viewer by its object name among the screen's children; null means that no viewer
    // exists.
    QWidget* viewer() { return m_screen->findChild<QWidget*>("FormWeb"); }

private slots:
    // The recorder is installed and emptied before any show() call. The screen is shown so that a
    // viewer created on it can become visible.
    void init()
    {
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(700, 500);
        m_screen->show();
    }
    // The screen goes first, together with any viewer on it, before the hand-off and the folder
    // holding the viewed files are removed.
    void cleanup()
    {
        m_screen.reset();
        m_handOff.reset();
        m_dir.reset();
    }

    // One row for each kind of input. Rows with an empty file and a stored value test inputs that
    // are not local paths at all.
    void eachKindGoesWhereItBelongs_data()
    {
        QTest::addColumn<QString>("file");     // in a fresh folder, made unless its content is None
        QTest::addColumn<int>("content");      // Content
        QTest::addColumn<bool>("executable");  // executable bits set
        QTest::addColumn<QString>("stored");   // what is stored; empty for the file's path
        QTest::addColumn<int>("outcome");      // Outcome
        QTest::addColumn<QString>("view");     // the viewer's page when shown
        QTest::addColumn<QString>("handedOn"); // the address handed on; empty for the file's own

        // view and handedOn default to empty, so only the shown rows name a page and only the
        // address rows name an expected URL.
        auto row = [](const char* name, const QString& file, Content content, bool executable, const QString& stored,
                      Outcome outcome, const QString& view = {}, const QString& handedOn = {}) {
            QTest::newRow(name) << file << int(content) << executable << stored << int(outcome) << view << handedOn;
        };
        row("pdf shown", "offer.pdf", Content::Pdf, false, {}, Outcome::Shown, "PdfView");
        row("image shown", "plan.png", Content::Png, false, {}, Outcome::Shown, "ImageView");
        row("text shown", "notes.txt", Content::Text, false, {}, Outcome::Shown, "TextView");
        // Shown inside, an executable bit does no harm (shares often set it).
        row("pdf on a share with the bit set", "drawing.pdf", Content::Pdf, true, {}, Outcome::Shown, "PdfView");
        row("word document to the desktop", "contract.docx", Content::Zip, false, {}, Outcome::HandedOn);
        row("large text to the desktop", "log.txt", Content::LargeText, false, {}, Outcome::HandedOn);
        // Characters such as #, ? and %20 would change the result if the path were parsed as a
        // URL. The hand-off check therefore compares the local file exactly.
        row("odd name to the desktop", "a#b?c%20d e ü.docx", Content::Zip, false, {}, Outcome::HandedOn);
        row("odd name shown", "Offer #2? 100% für.pdf", Content::Pdf, false, {}, Outcome::Shown, "PdfView");
        // A folder is handed on as well; make() creates it and sets no bits on it.
        row("folder to the desktop", "Drawings", Content::Folder, false, {}, Outcome::HandedOn);
        // The Elf content is refused as a program even without the execute bit and without any
        // extension.
        row("program", "tool", Content::Elf, false, {}, Outcome::Program);
        // A .docx with the execute bit set is refused, while the same bit on a PDF or a text file
        // still lets it be shown.
        row("executable bit", "run.docx", Content::Zip, true, {}, Outcome::Program);
        row("script with the bit set", "setup.run", Content::Script, true, {}, Outcome::Program);
        // A script is refused even under a .txt name and without the execute bit, so its content
        // decides, not its name.
        row("script without the bit", "setup.txt", Content::Script, false, {}, Outcome::Program);
        row("text with the bit shown", "readme.txt", Content::Text, true, {}, Outcome::Shown, "TextView");
        // A .desktop file holding plain text is still refused as a launcher.
        row("launcher", "start.desktop", Content::Text, false, {}, Outcome::Program);
        // Content None leaves the path absent, which leads to the "cannot be found" error.
        row("missing file", "gone.pdf", Content::None, false, {}, Outcome::Missing);
        // No file is made. The stored drive path alone must lead to the Windows-drive error.
        row("windows drive", {}, Content::None, false, "C:\\x", Outcome::WindowsDrive);
        // A backslash share path is expected to reach the desktop as the smb URL given in the last
        // column.
        row("network share", {}, Content::None, false, "\\\\server\\share\\a.pdf", Outcome::HandedOn, {},
            "smb://server/share/a.pdf");
        // Web, mail and ftp addresses are expected to pass through to the desktop unchanged.
        row("web page", {}, Content::None, false, "https://example.com/price?list=1", Outcome::HandedOn, {},
            "https://example.com/price?list=1");
        row("mail address", {}, Content::None, false, "mailto:ann@example.com", Outcome::HandedOn, {},
            "mailto:ann@example.com");
        row("ftp", {}, Content::None, false, "ftp://files.example.com/a.zip", Outcome::HandedOn, {},
            "ftp://files.example.com/a.zip");
    }

    // Builds the row's file, calls show() with the stored value or the path, and checks the
    // outcome. The two checks after the switch hold for every row, so a refusal can never also
    // show a viewer or hand the input on.
    void eachKindGoesWhereItBelongs()
    {
        QFETCH(QString, file);
        QFETCH(int, content);
        QFETCH(bool, executable);
        QFETCH(QString, stored);
        QFETCH(int, outcome);
        QFETCH(QString, view);
        QFETCH(QString, handedOn);
        // For address rows file is empty and make() with None writes nothing; the stored value is
        // given instead of the path.
        const QString path = m_dir->filePath(file);
        QVERIFY(make(path, Content(content), executable));
        // An empty stored column means that the local path itself is the value passed to show().
        const QString given = stored.isEmpty() ? path : stored;

        QString error;
        // The caption becomes the viewer's window title. error is expected to stay empty for the
        // shown and handed-on rows.
        QWidget* shown = DocumentViewer::show(m_screen.get(), given, "Caption", &error);

        switch (Outcome(outcome)) {
        case Outcome::Shown:
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // The returned widget must be the single viewer under the screen, and it must already
            // be visible.
            QVERIFY(shown && shown == viewer() && shown->isVisible());
            QCOMPARE(shown->windowTitle(), QString("Caption"));
            // The page named in the view column must be a child of the viewer; for offer.pdf that
            // is PdfView.
            QVERIFY2(shown->findChild<QWidget*>(view), qPrintable(view));
            QVERIFY(m_desktop.opened.isEmpty());
            break;
        case Outcome::HandedOn: {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(shown, nullptr);
            QCOMPARE(viewer(), nullptr);
            const QUrl expected = handedOn.isEmpty() ? QUrl::fromLocalFile(path) : QUrl(handedOn);
            QCOMPARE(m_desktop.opened, QList<QUrl>{expected});
            // Exactly this file: no character of its name read as part of an address.
            if (handedOn.isEmpty())
                QCOMPARE(m_desktop.opened.first().toLocalFile(), path);
            break;
        }
        case Outcome::Missing:
            // The error names the input exactly as it was given.
            QCOMPARE(error, QString("The document %1 cannot be found.").arg(given));
            break;
        case Outcome::Program:
            // One refusal text covers binaries, scripts, executable documents and launchers alike.
            QCOMPARE(error, QString("%1 is a program or a desktop launcher. Tavrel opens documents only and does not "
                                    "start programs.")
                                .arg(given));
            break;
        case Outcome::WindowsDrive:
            // Only the windows drive row reaches this case, so the text holding C:\x can be
            // written out literally.
            QCOMPARE(error, QString("The document C:\\x is on a Windows drive (C:), which this computer does not have. "
                                    "Attach the file again from where it lies on this computer."));
            break;
        }
        // Whether the input was refused or handed on, no viewer may have been created.
        if (Outcome(outcome) != Outcome::Shown) {
            QCOMPARE(shown, nullptr);
            QCOMPARE(viewer(), nullptr);
        }
        // Only the hand-off rows may have reached the recorder.
        if (Outcome(outcome) != Outcome::HandedOn)
            QVERIFY(m_desktop.opened.isEmpty());
    }

    // The viewer is one window: the next document replaces the last.
    void theNextDocumentTakesTheWindowsPlace()
    {
        // Each title below is the document's own path, so the title check shows which document
        // ended up holding the window.
        const QString text = m_dir->filePath("notes.txt");
        const QString picture = m_dir->filePath("plan.png");
        QVERIFY(make(text, Content::Text, false));
        QVERIFY(make(picture, Content::Png, false));
        QString error;
        // The second show() must reuse the viewer: one FormWeb child, now titled with the picture,
        // with the text page gone.
        QVERIFY(DocumentViewer::show(m_screen.get(), text, text, &error));
        QVERIFY(DocumentViewer::show(m_screen.get(), picture, picture, &error));
        const QList<QWidget*> windows = m_screen->findChildren<QWidget*>("FormWeb");
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->windowTitle(), picture);
        QVERIFY(windows.first()->findChild<QLabel*>("ImageView"));
        QVERIFY(!windows.first()->findChild<QPlainTextEdit*>("TextView"));
    }

    // A hand-off the desktop refuses is said, not swallowed.
    void aFailedHandOffSaysWhy()
    {
        // A .docx is used because it would otherwise be handed on without error.
        const QString document = m_dir->filePath("contract.docx");
        QVERIFY(make(document, Content::Zip, false));
        // With failure set, the recorder refuses the launch. Its text must reach error unchanged,
        // and show() must return null.
        m_desktop.failure = "no application is set up for it";
        QString error;
        QCOMPARE(DocumentViewer::show(m_screen.get(), document, document, &error), nullptr);
        QCOMPARE(error, QString("no application is set up for it"));
        // init empties opened but not failure, so failure is cleared here to keep later tests from
        // being refused.
        m_desktop.failure.clear();
    }
};

QTEST_MAIN(TestDocumentViewer)
#include "tst_documentviewer.moc"
