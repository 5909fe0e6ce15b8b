/*
 * Decides what to do with a stored attachment text and does it: it shows PDFs, images and plain
 * text in one viewer window, hands network addresses, folders and other files to the desktop, and
 * refuses programs and Windows drive paths with a message. show runs targetOf on the text, then
 * checks existence, folders, program content and kindOf, and for a file handed on the executable
 * bit, in that order; pageFor builds the page of a shown file. Each refusal returns nullptr with
 * *error set; a hand-off returns nullptr too, with *error empty when the desktop took it.
 */
#include "shell/DocumentViewer.h"

#include "office/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrel {

namespace {

// Name that marks the viewer window, so the next show finds it among the parent's direct children
// and replaces it.
const QString kWindowName = QStringLiteral("FormWeb");

// Kinds of file the desktop runs rather than shows, whatever their name or
// permissions say: Windows programs (run by an emulator where one is set
// up), Java archives, scripts and launchers.
const char* const kProgramTypes[] = {
    "application/x-executable",        "application/x-sharedlib",         "application/x-pie-executable",
    "application/x-ms-dos-executable", "application/x-msdownload",        "application/x-msi",
    "application/x-java-archive",      "application/x-desktop",           "application/x-shellscript",
    "application/x-ms-shortcut",       "application/x-executable-script",
};

bool isLauncherName(const QFileInfo& info)
{
    // Compared without case: "App.DESKTOP" counts as a launcher too.
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

// The content of a page of the viewer, or nullptr with *error.
QWidget* pageFor(DocumentViewer::Kind kind, const QString& path, QWidget* window, QString* error)
{
    if (kind == DocumentViewer::Kind::Pdf) {
        // Made before its view, the document is deleted before it too: as it
        // closes it tells the view, which must still be there.
        auto* document = new QPdfDocument(window);
        if (document->load(path) != QPdfDocument::Error::None) {
            *error = QStringLiteral("The document %1 cannot be read.").arg(path);
            delete document;
            return nullptr;
        }
        auto* view = new QPdfView(window);
        view->setObjectName(QStringLiteral("PdfView"));
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setDocument(document);
        return view;
    }
    if (kind == DocumentViewer::Kind::Image) {
        QImageReader reader(path);
        // Applies the image's own orientation, so a photo taken on its side shows upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            *error = QStringLiteral("The document %1 cannot be read: %2").arg(path, reader.errorString());
            return nullptr;
        }
        auto* scroll = new QScrollArea(window);
        auto* label = new QLabel(scroll);
        label->setObjectName(QStringLiteral("ImageView"));
        label->setPixmap(QPixmap::fromImage(image));
        scroll->setWidget(label);
        return scroll;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The document %1 cannot be read: %2").arg(path, file.errorString());
        return nullptr;
    }
    auto* text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("TextView"));
    text->setReadOnly(true);
    // Read whole into memory and decoded as UTF-8; kindOf lets through only files of at most
    // largestShown bytes.
    text->setPlainText(QString::fromUtf8(file.readAll()));
    return text;
}

// A hand-off that failed says why; one that was taken leaves *error empty.
QWidget* handOff(const QUrl& url, QString* error)
{
    QString why;
    if (!Desktop::openUrl(url, &why))
        *error = why;
    // Always nullptr: nothing opens inside Tavrel, and the caller tells a taken hand-off from a
    // failed one by whether *error is empty.
    return nullptr;
}

} // namespace

QString DocumentViewer::missingText(const QString& path)
{
    return QStringLiteral("The document %1 cannot be found.").arg(path);
}

QString DocumentViewer::programText(const QString& path)
{
    return QStringLiteral("%1 is a program or a desktop launcher. Tavrel opens documents only and does not start "
                          "programs.")
        .arg(path);
}

QString DocumentViewer::windowsDriveText(const QString& path)
{
    // The drive is the first two characters, upper-cased: "d:\docs\a.pdf" names "D:".
    return QStringLiteral("The document %1 is on a Windows drive (%2), which this computer does not have. Attach the "
                          "file again from where it lies on this computer.")
        .arg(path, path.left(2).toUpper());
}

DocumentViewer::Kind DocumentViewer::kindOf(const QString& path)
{
    const QFileInfo info(path);
    // A file larger than largestShown is never shown inside, whatever its type.
    if (info.size() > largestShown)
        return Kind::Other;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::Pdf;
    // An image type counts only if this Qt has a reader for it; one without a reader becomes Other
    // and goes to the desktop.
    if (type.name().startsWith(QLatin1String("image/")) &&
        QImageReader::supportedMimeTypes().contains(type.name().toLatin1()))
        return Kind::Image;
    // inherits also matches types derived from text/plain; a .desktop file is text as well but is
    // a launcher and is not shown.
    if (type.inherits(QStringLiteral("text/plain")) && !isLauncherName(info))
        return Kind::Text;
    return Kind::Other;
}

DocumentViewer::Target DocumentViewer::targetOf(const QString& stored)
{
    Target target;
    const QString text = stored.trimmed();
    // An empty or blank text returns with only an error set, naming the empty path.
    if (text.isEmpty()) {
        target.error = missingText(text);
        return target;
    }
    // A share of a Windows network: the desktop reaches it over SMB.
    if (text.startsWith(QLatin1String("\\\\"))) {
        // "\\server\share\dir\a.pdf" gives host "server" and path "/share/dir/a.pdf".
        const QStringList parts = text.mid(2).split(QLatin1Char('\\'));
        QUrl url;
        url.setScheme(QStringLiteral("smb"));
        url.setHost(parts.first());
        url.setPath(QLatin1Char('/') + parts.mid(1).join(QLatin1Char('/')));
        if (!url.isValid() || url.host().isEmpty()) {
            target.error = missingText(text);
            return target;
        }
        target.where = Target::Desktop;
        target.url = url;
        return target;
    }
    // A drive letter was stored on Windows; no such drive exists here.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Tested before the URL is parsed, where "C:/x.pdf" would read as a URL with the scheme "c".
    if (drive.match(text).hasMatch()) {
        target.error = windowsDriveText(text);
        return target;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only these four schemes go to the desktop; any other text, a relative path included, is
    // taken as a local file.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto"))) {
        target.where = Target::Desktop;
        target.url = url;
        return target;
    }
    target.where = Target::LocalFile;
    // A file URL becomes its local path; any other text is used as it was stored, trimmed.
    target.path = url.isValid() && scheme == QLatin1String("file") ? url.toLocalFile() : text;
    return target;
}

bool DocumentViewer::isProgram(const QString& path)
{
    // Either test alone makes the file a program.
    return isProgramByContent(path) || hasExecutableBit(path);
}

bool DocumentViewer::isProgramByContent(const QString& path)
{
    const QFileInfo info(path);
    // Both the name and the file a link resolves to are checked, so a link under another name to a
    // launcher counts too.
    if (isLauncherName(info) || isLauncherName(QFileInfo(info.canonicalFilePath())))
        return true;
    if (!info.isFile())
        return false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(4);
        // The first bytes of an ELF binary, or a script's interpreter line.
        if (head.startsWith("\x7f"
                            "ELF") ||
            head.startsWith("#!"))
            return true;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char* program : kProgramTypes)
        if (type.inherits(QLatin1String(program)))
            return true;
    return false;
}

bool DocumentViewer::hasExecutableBit(const QString& path)
{
    const QFileInfo info(path);
    // Any one of the execute permissions is enough.
    return info.isFile() &&
           (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser));
}

QWidget* DocumentViewer::show(QWidget* parent, const QString& stored, const QString& caption, QString* error)
{
    // Cleared first, so an empty *error after a nullptr return means the desktop took the
    // hand-off.
    error->clear();
    const Target target = targetOf(stored);
    if (target.where == Target::Refused) {
        *error = target.error;
        return nullptr;
    }
    if (target.where == Target::Desktop)
        return handOff(target.url, error);

    const QFileInfo info(target.path);
    if (!info.exists()) {
        *error = missingText(target.path);
        return nullptr;
    }
    // A folder goes to the desktop without the program, size or type checks.
    if (info.isDir())
        return handOff(QUrl::fromLocalFile(target.path), error);
    // A program is refused even where its text could be shown: whoever
    // attached it meant it to run.
    if (isProgramByContent(target.path)) {
        *error = programText(target.path);
        return nullptr;
    }
    const Kind kind = kindOf(target.path);
    if (kind == Kind::Other) {
        // Handed on, a file with an executable bit is run by the desktop.
        // Shown inside Tavrel the bit does no harm: network shares often set
        // it on every file.
        if (hasExecutableBit(target.path)) {
            *error = programText(target.path);
            return nullptr;
        }
        return handOff(QUrl::fromLocalFile(target.path), error);
    }

    // One viewer window: the next document takes the place of the last.
    QWidget* previous = parent ? parent->findChild<QWidget*>(kWindowName, Qt::FindDirectChildrenOnly) : nullptr;
    // Made before the page so the page's widgets are its children; deleting it after a failed read
    // takes them with it.
    auto* window = new QWidget(parent, Qt::Window);
    QWidget* page = pageFor(kind, target.path, window, error);
    if (!page) {
        delete window;
        return nullptr;
    }
    window->setObjectName(kWindowName);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // The new window takes the old one's place and size; the old one is deleted only after the new
    // page was built, so a document that fails to read leaves the last one open.
    if (previous) {
        window->setGeometry(previous->geometry());
        delete previous;
    } else {
        // With no earlier window: the parent window's size, at least 640 by 480, or 800 by 700
        // without a parent.
        window->resize(parent ? parent->window()->size().expandedTo(QSize(640, 480)) : QSize(800, 700));
    }
    window->show();
    return window;
}

} // namespace tavrel
