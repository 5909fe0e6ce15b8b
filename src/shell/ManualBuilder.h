#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

// Builds the user manual, Help.pdf, from chapter files named after the page
// each chapter starts on ("018-companies.html" starts on page 18). The help
// screen opens the manual at those pages, so a chapter that would run into
// the next chapter's first page is an error, not a shifted manual. Pages
// between chapters are note pages.
class ManualBuilder
{
public:
    struct Chapter
    {
        int firstPage = 0;
        QString title;
        QString html;
    };

    static bool readChapters(const QStringList& files, QList<Chapter>* chapters, QString* error);
    static bool write(const QList<Chapter>& chapters, const QString& pdfPath, QString* error);
};

} // namespace tavrel
