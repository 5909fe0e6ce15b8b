/*
 * Prints a screen by grabbing it as a pixmap and drawing it on a landscape page, scaled to fit
 * with its aspect ratio kept. A one-shot PDF path, held in a function-local static, sends the next
 * print call to that file with no dialog. print clears the path before rendering, so only that one
 * call uses it.
 */
#include "shell/ScreenPrinter.h"

#include "shell/ModalScope.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace tavrel {

namespace {

QString& nextPdf()
{
    static QString path;
    return path;
}

bool render(QWidget* screen, QPrinter& printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    const QPixmap image = screen->grab();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    QSize size = image.size();
    // KeepAspectRatio fits the image inside the page. For example, a 1000x500 grab on a 2000x1400
    // page becomes 2000x1000, placed at the page's top-left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    return painter.end();
}

} // namespace

bool ScreenPrinter::printToPdf(QWidget* screen, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return render(screen, printer);
}

bool ScreenPrinter::print(QWidget* screen)
{
    if (!nextPdf().isEmpty()) {
        const QString path = nextPdf();
        nextPdf().clear();
        return printToPdf(screen, path);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    const ModalScope modal;
    QPrintDialog dialog(&printer, screen);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return render(screen, printer);
}

void ScreenPrinter::setNextPdfFile(const QString& path)
{
    nextPdf() = path;
}

} // namespace tavrel
