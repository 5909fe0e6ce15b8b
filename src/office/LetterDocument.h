#pragma once

#include <QString>

class QTextDocument;

namespace tavrel {

// A word-processor document (.docx) made from the letterhead template: its
// headers, footers, styles and page set-up are kept, and the content is
// appended to its body.
class LetterDocument
{
public:
    // Rich text: paragraphs with their alignment, indents and spacing (always
    // written, so the letterhead's paragraph spacing never applies), and runs
    // with bold, italic, underline, strike-out, colour, super- and subscript,
    // font family and size; line breaks within a paragraph stay line breaks.
    [[nodiscard]] static bool write(const QString& letterhead, const QTextDocument& content, const QString& path,
                                    QString* error);
    // Plain text, one paragraph per line.
    [[nodiscard]] static bool writePlain(const QString& letterhead, const QString& text, const QString& path,
                                         QString* error);
    // A free name for a new document in the folder, "Tavrel Document nnnnnn.docx".
    static QString newDocumentPath(const QString& folder);

    // The body paragraphs of a document as WordprocessingML (for the two above).
    static QByteArray paragraphsXml(const QTextDocument& content);
};

} // namespace tavrel
