#pragma once

#include <QString>

class QTextDocument;

namespace tavrel {

// How a call report or letter is kept in its body column: compact HTML holding only
// what the composer can make (font family and size, bold, italic,
// underline, alignment, line breaks), without Qt's head and style block;
// a text whose blanks would otherwise be folded is wrapped once in a body
// that keeps them.
// E-mails are kept as plain text.
class ReportText
{
public:
    // The document as stored; sizes shown zoomed by sizeOffset points are
    // written without it, so zooming never changes what is kept.
    static QString toStored(const QTextDocument& document, int sizeOffset = 0);
    // Fills the document from a stored memo: rich text when it is markup,
    // otherwise plain text with its line breaks.
    static void fromStored(QTextDocument* document, const QString& stored, bool plain);
    // Adds points to every size in the document (its default font and each
    // run with a size of its own). False, with nothing changed, when a size
    // would leave the range a view can show.
    [[nodiscard]] static bool addToSizes(QTextDocument* document, int points);

    static constexpr double kSmallest = 1.0;
    static constexpr double kLargest = 1638.0;
};

} // namespace tavrel
