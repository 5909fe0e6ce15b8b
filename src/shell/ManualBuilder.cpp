/*
 * Turns chapter HTML files into one PDF. readChapters takes each chapter's first page from its
 * file name, sorts the chapters and rejects bad names, unreadable files and shared start pages.
 * write lays each chapter into a QTextDocument sized to the page body and fills any gap before it
 * with note pages. PageWriter draws the document page by page with a numbered footer. The PDF goes
 * through a QSaveFile, which replaces the target only when commit succeeds.
 */
#include "shell/ManualBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

#include <algorithm>

namespace tavrel {

namespace {

class PageWriter
{
public:
    PageWriter(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_painter(painter)
    {
        // The printable area in device pixels at the writer's resolution. Only its size is kept,
        // because drawing coordinates start at 0,0.
        m_area = writer.pageLayout().paintRectPixels(writer.resolution());
        m_area.moveTo(0, 0);
        // The footer is a third of an inch high: at 150 dpi that is 50 pixels, taken off the
        // body's height.
        m_footerHeight = writer.resolution() / 3;
        m_bodyHeight = m_area.height() - m_footerHeight;
    }

    int pagesWritten() const { return m_pages; }
    int bodyWidth() const { return m_area.width(); }
    int bodyHeight() const { return m_bodyHeight; }

    void beginPage()
    {
        // The writer already has a first page when painting starts, so a new page is added only
        // from the second page on.
        if (m_pages > 0)
            m_writer.newPage();
        ++m_pages;
    }

    // Drawn last, so the page's text reads from its heading down.
    void footer()
    {
        QFont footer(QStringLiteral("DejaVu Sans"));
        footer.setPointSizeF(8);
        m_painter.setFont(footer);
        m_painter.setPen(Qt::darkGray);
        m_painter.drawText(QRect(0, m_bodyHeight, m_area.width(), m_footerHeight), Qt::AlignRight | Qt::AlignBottom,
                           QStringLiteral("Tavrel User Manual  —  page %1").arg(m_pages));
        m_painter.setPen(Qt::black);
    }

    void notesPage()
    {
        beginPage();
        QFont heading(QStringLiteral("DejaVu Sans"));
        heading.setPointSizeF(14);
        m_painter.setFont(heading);
        m_painter.drawText(QRect(0, 0, m_area.width(), m_bodyHeight / 10), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("Notes"));
        m_painter.setPen(QPen(Qt::lightGray, 2));
        // Ruled lines start at an eighth of the body height and are spaced a twenty-fourth apart.
        // For a body of 1500 pixels, they start at 187 and are 62 apart.
        for (int y = m_bodyHeight / 8; y < m_bodyHeight; y += m_bodyHeight / 24)
            m_painter.drawLine(0, y, m_area.width(), y);
        m_painter.setPen(Qt::black);
        footer();
    }

    void chapter(QTextDocument& document)
    {
        const int pages = document.pageCount();
        for (int i = 0; i < pages; ++i) {
            beginPage();
            m_painter.save();
            m_painter.setClipRect(QRect(0, 0, m_area.width(), m_bodyHeight));
            // Page i shows the document's band from i times the body height to (i+1) times it. The
            // painter clip stays in page coordinates, while context.clip is given in document
            // coordinates.
            m_painter.translate(0, -i * m_bodyHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * m_bodyHeight, m_area.width(), m_bodyHeight);
            document.documentLayout()->draw(&m_painter, context);
            m_painter.restore();
            footer();
        }
    }

private:
    QPdfWriter& m_writer;
    QPainter& m_painter;
    QRect m_area;
    int m_footerHeight;
    int m_bodyHeight;
    int m_pages = 0;
};

} // namespace

bool ManualBuilder::readChapters(const QStringList& files, QList<Chapter>* chapters, QString* error)
{
    // Three digits, a dash, and an .html ending. "018-companies.html" captures "018", which toInt
    // reads as 18.
    static const QRegularExpression name(QStringLiteral("^(\\d{3})-.*\\.html$"));
    for (const QString& path : files) {
        const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
        if (!m.hasMatch()) {
            *error =
                QStringLiteral("%1: a chapter file is named after its first page, as in 018-companies.html").arg(path);
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
            return false;
        }
        Chapter c;
        c.firstPage = m.captured(1).toInt();
        c.html = QString::fromUtf8(file.readAll());
        // The base name, such as "018-companies", serves as the title used in error messages.
        c.title = QFileInfo(path).completeBaseName();
        chapters->append(c);
    }
    // Sorting makes the order of the files irrelevant, and it lets the loop below find duplicate
    // start pages by comparing neighbours.
    std::sort(chapters->begin(), chapters->end(),
              [](const Chapter& a, const Chapter& b) { return a.firstPage < b.firstPage; });
    for (int i = 1; i < chapters->size(); ++i) {
        if (chapters->at(i).firstPage == chapters->at(i - 1).firstPage) {
            *error = QStringLiteral("Two chapters start on page %1.").arg(chapters->at(i).firstPage);
            return false;
        }
    }
    return true;
}

bool ManualBuilder::write(const QList<Chapter>& chapters, const QString& pdfPath, QString* error)
{
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(pdfPath, out.errorString());
        return false;
    }
    {
        QPdfWriter writer(&out);
        writer.setTitle(QStringLiteral("Tavrel User Manual"));
        writer.setCreator(QStringLiteral("Tavrel"));
        writer.setResolution(150);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter);
        QPainter painter(&writer);
        PageWriter pages(writer, painter);
        for (const Chapter& c : chapters) {
            // With 18 pages already written, a chapter that starts on page 18 is refused, because
            // its first page is already taken.
            if (pages.pagesWritten() >= c.firstPage) {
                *error =
                    QStringLiteral("The chapter before %1 runs into its first page, %2.").arg(c.title).arg(c.firstPage);
                return false;
            }
            // With 12 pages written and a chapter starting on page 18, note pages 13 to 17 are
            // added first.
            while (pages.pagesWritten() < c.firstPage - 1)
                pages.notesPage();
            QTextDocument document;
            // The layout uses the writer's resolution, so its sizes are in the same pixels as
            // bodyWidth and bodyHeight.
            document.documentLayout()->setPaintDevice(&writer);
            QFont body(QStringLiteral("DejaVu Sans"));
            body.setPointSizeF(10.5);
            document.setDefaultFont(body);
            document.setDefaultStyleSheet(
                QStringLiteral("h1 { font-size: 20pt; color: #0e3d6b; } h2 { font-size: 13pt; color: #1f6fb2; } "
                               "p, li { line-height: 130%; } td, th { padding: 4px; } .key { font-weight: bold; }"));
            document.setDocumentMargin(0);
            // Setting the page size to the body is what makes pageCount and the bands in chapter
            // break at the body height.
            document.setPageSize(QSizeF(pages.bodyWidth(), pages.bodyHeight()));
            document.setHtml(c.html);
            pages.chapter(document);
        }
        // The painter is ended and the writer destroyed, at the end of this block, before commit,
        // so the PDF is complete in out when it is committed.
        painter.end();
    }
    if (!out.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(pdfPath, out.errorString());
        return false;
    }
    return true;
}

} // namespace tavrel
