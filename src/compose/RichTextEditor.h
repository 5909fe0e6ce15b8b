#pragma once

#include <QTextEdit>

class QTextDocument;

namespace tavrel {

// The rich-text area correspondence is written in: it makes only what can be
// stored and written to the word processor (font family and size, bold,
// italic, underline, paragraph alignment). Whatever is pasted or dropped
// into it is cleaned to that first, so no image, table or link (and nothing
// that points at a file on this computer) ever reaches a stored text.
class RichTextEditor : public QTextEdit
{
    Q_OBJECT

public:
    enum class Attribute
    {
        Bold,
        Italic,
        Underline
    };

    explicit RichTextEditor(QWidget* parent = nullptr);

    // Makes the selection bold (italic, underlined) when none of it is, and
    // takes the attribute away otherwise, also from a partly bold selection.
    // Without a selection it applies to what is typed next.
    void toggle(Attribute attribute);
    // Whether any character of the selection (or the format typed next) has it.
    bool hasAnywhere(Attribute attribute) const;
    // The alignment of every paragraph the selection touches.
    void align(Qt::Alignment alignment);
    // The family, size, bold and italic of the whole text and of what is typed next.
    void setWholeFont(const QFont& font);
    // Plain text at the cursor, replacing the selection, in the format at the
    // cursor; line breaks start new paragraphs.
    void insertPlain(const QString& text);
    // The cursor at the very end (what Ctrl+End does).
    void moveToEnd();

    // The text as it is kept in the stored body column, and back.
    QString storedText() const;
    void setStoredText(const QString& stored);

    // The part of a document the editor keeps: its paragraphs with their
    // alignment, and their text with only the formats the editor makes.
    // Images and other objects go; tables and lists become plain paragraphs.
    static void cleanInto(const QTextDocument& source, QTextDocument* clean);
    // Whether cleaning the document drops formatting a reader would miss:
    // colours, highlighting, strike-through, lists, tables or images.
    static bool losesFormatting(const QTextDocument& source);

signals:
    // A paste or drop that lost formatting (see losesFormatting()).
    void formattingDropped();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace tavrel
