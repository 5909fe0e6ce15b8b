// The letterhead (.docx) the user may replace with a template of their own:
// a letter written from it, rich and plain, as the composer and the report
// viewer write them.

#include "FuzzFiles.h"

#include "office/LetterDocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

using namespace tavrel;

namespace {

// A short letter with the formatting the composer makes.
const QTextDocument& letter()
{
    static const QTextDocument* content = [] {
        auto* made = new QTextDocument;
        made->setHtml(QStringLiteral("<p align=\"center\"><b>Visit report</b></p>"
                                     "<p>Dear <i>Ms Example</i>,<br>thank you for <u>your time</u> today.</p>"
                                     "<p style=\"margin-left:20px\"><span style=\"font-family:Arial; "
                                     "font-size:14pt; color:#336699\">Dispenser 200</span> x<sup>2</sup></p>"));
        return made;
    }();
    return *content;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A text document measures its fonts through the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(fuzz::applicationArgc(), fuzz::applicationArgv());
    letter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString letterhead = fuzz::inputFile(QStringLiteral("Letterhead.docx"), data, size);
    const QString out = fuzz::scratchFile(QStringLiteral("Letter.docx"));
    QString error;
    if (LetterDocument::write(letterhead, letter(), out, &error))
        QFile::remove(out);
    if (LetterDocument::writePlain(letterhead, QStringLiteral("Dear Sir,\n\nYours faithfully"), out, &error))
        QFile::remove(out);
    return 0;
}
