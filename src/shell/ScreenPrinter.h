#pragma once

#include <QString>

class QWidget;

namespace tavrel {

// Prints a screen's image in landscape through the print dialog. Tests name
// a PDF file instead, and no dialog is shown.
class ScreenPrinter
{
public:
    static bool print(QWidget* screen);
    static bool printToPdf(QWidget* screen, const QString& path);

    static void setNextPdfFile(const QString& path);
};

} // namespace tavrel
