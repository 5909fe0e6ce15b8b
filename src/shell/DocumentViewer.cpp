#include "shell/DocumentViewer.h"

#include "office/Desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrel {

namespace {

// More than this is handed to the desktop rather than read into a text box.
constexpr qint64 kLargestText = 8 * 1024 * 1024;

} // namespace

QString DocumentViewer::missingText(const QString& path)
{
    return QStringLiteral("The document %1 cannot be found.").arg(path);
}

DocumentViewer::Kind DocumentViewer::kindOf(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::Pdf;
    if (type.name().startsWith(QLatin1String("image/")) &&
        QImageReader::supportedMimeTypes().contains(type.name().toLatin1()))
        return Kind::Image;
    if (type.inherits(QStringLiteral("text/plain")) && QFileInfo(path).size() <= kLargestText)
        return Kind::Text;
    return Kind::Other;
}

QWidget* DocumentViewer::show(QWidget* parent, const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        *error = missingText(path);
        return nullptr;
    }
    const Kind kind = kindOf(path);
    if (kind == Kind::Other) {
        // The desktop's own program shows it; *error only when that failed.
        QString why;
        if (!Desktop::openFile(path, &why))
            *error = why;
        return nullptr;
    }
    auto* window = new QWidget(parent, Qt::Window);
    window->setObjectName(QStringLiteral("FormWeb"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(path);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (kind == Kind::Pdf) {
        auto* document = new QPdfDocument(window);
        if (document->load(path) != QPdfDocument::Error::None) {
            *error = QStringLiteral("The document %1 cannot be read.").arg(path);
            delete window;
            return nullptr;
        }
        auto* view = new QPdfView(window);
        view->setObjectName(QStringLiteral("PdfView"));
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setDocument(document);
        layout->addWidget(view);
    } else if (kind == Kind::Image) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            *error = QStringLiteral("The document %1 cannot be read: %2").arg(path, reader.errorString());
            delete window;
            return nullptr;
        }
        auto* label = new QLabel(window);
        label->setObjectName(QStringLiteral("ImageView"));
        label->setPixmap(QPixmap::fromImage(image));
        auto* scroll = new QScrollArea(window);
        scroll->setWidget(label);
        layout->addWidget(scroll);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The document %1 cannot be read: %2").arg(path, file.errorString());
            delete window;
            return nullptr;
        }
        auto* text = new QPlainTextEdit(window);
        text->setObjectName(QStringLiteral("TextView"));
        text->setReadOnly(true);
        text->setPlainText(QString::fromUtf8(file.readAll()));
        layout->addWidget(text);
    }
    window->resize(800, 700);
    window->show();
    return window;
}

} // namespace tavrel
