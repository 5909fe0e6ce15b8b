// A call report or letter as kept in its body column, which another user or
// an older version may have written: read into a document as the report
// viewer and the composer read it, zoomed as the composer zooms, kept again,
// and made into the paragraphs of a letter.

#include "FuzzFiles.h"

#include "office/LetterDocument.h"
#include "office/ReportText.h"

#include <QGuiApplication>
#include <QTextDocument>

using namespace tavrel;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A text document measures its fonts through the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(fuzz::applicationArgc(), fuzz::applicationArgv());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QTextDocument document;
        ReportText::fromStored(&document, stored, false);
        constexpr int zoom = 4;
        if (ReportText::addToSizes(&document, zoom)) {
            const QString kept = ReportText::toStored(document, zoom);
            QTextDocument again;
            ReportText::fromStored(&again, kept, false);
        }
        (void)LetterDocument::paragraphsXml(document);
    }
    {
        QTextDocument plain;
        ReportText::fromStored(&plain, stored, true);
        (void)ReportText::toStored(plain);
    }
    return 0;
}
