/*
 * Restricts a QTextEdit to the formats stored text and the word processor can hold: family, size,
 * bold, italic, underline and paragraph alignment. Toggles and alignment act on the cursor's
 * selection and on the format typed next. Every paste or drop goes through insertFromMimeData(),
 * which reads HTML in preference to plain text into a scratch document. cleanInto() rebuilds that
 * document with only the kept formats, and losesFormatting() judges the original so
 * formattingDropped() can be emitted after the insert. Stored text is converted by ReportText in
 * both directions.
 */
#include "compose/RichTextEditor.h"

#include "office/ReportText.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

namespace tavrel {

namespace {

// Paragraphs as the stored text and the word processor show them: no space
// between them beyond the line itself.
const QString kParagraphs = QStringLiteral("p { margin-top: 0px; margin-bottom: 0px; }");

// Bold means a weight of at least QFont::Bold, so a DemiBold fragment counts as not bold.
bool has(const QTextCharFormat& format, RichTextEditor::Attribute attribute)
{
    switch (attribute) {
    case RichTextEditor::Attribute::Bold:
        return format.fontWeight() >= QFont::Bold;
    case RichTextEditor::Attribute::Italic:
        return format.fontItalic();
    case RichTextEditor::Attribute::Underline:
        return format.fontUnderline();
    }
    return false;
}

// Only the one property is set, so merging this format leaves every other attribute of the text as
// it is.
QTextCharFormat with(RichTextEditor::Attribute attribute, bool on)
{
    QTextCharFormat format;
    switch (attribute) {
    case RichTextEditor::Attribute::Bold:
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case RichTextEditor::Attribute::Italic:
        format.setFontItalic(on);
        break;
    case RichTextEditor::Attribute::Underline:
        format.setFontUnderline(on);
        break;
    }
    return format;
}

// Only the first font family survives. A point size is kept only when it is set and positive.
// Underline is dropped on anchors, and because no href is copied a pasted link becomes plain text.
QTextCharFormat keptFormat(const QTextCharFormat& source)
{
    QTextCharFormat kept;
    if (source.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = source.fontFamilies().toStringList();
        if (!families.isEmpty())
            kept.setFontFamilies({families.first()});
    }
    if (source.hasProperty(QTextFormat::FontPointSize) && source.fontPointSize() > 0)
        kept.setFontPointSize(source.fontPointSize());
    if (source.fontWeight() >= QFont::Bold)
        kept.setFontWeight(QFont::Bold);
    if (source.fontItalic())
        kept.setFontItalic(true);
    if (source.fontUnderline() && !source.isAnchor())
        kept.setFontUnderline(true);
    return kept;
}

// Centre wins over right, and anything else, justify included, becomes left. For example,
// AlignRight|AlignAbsolute from HTML gives AlignRight, and AlignJustify gives AlignLeft.
Qt::Alignment keptAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    // HTML's "right" reads as absolute right: still right.
    if (alignment & Qt::AlignRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

} // namespace

RichTextEditor::RichTextEditor(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    // The default style sheet applies to HTML loaded later, so paragraphs set from stored or
    // pasted text get no extra spacing.
    document()->setDefaultStyleSheet(kParagraphs);
}

bool RichTextEditor::hasAnywhere(Attribute attribute) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return has(currentCharFormat(), attribute);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Only blocks that start before the selection's end can hold selected characters.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const int from = fragment.position();
            const int to = from + fragment.length();
            // Overlap test: with a selection from 5 to 10, a fragment from 0 to 6 counts, while
            // one from 10 to 12 does not.
            if (to > start && from < end && has(fragment.charFormat(), attribute))
                return true;
        }
    }
    return false;
}

void RichTextEditor::toggle(Attribute attribute)
{
    // The new state is the opposite of "any selected character has it", so a partly bold selection
    // is made wholly not bold.
    const bool on = !hasAnywhere(attribute);
    QTextCursor cursor = textCursor();
    const QTextCharFormat format = with(attribute, on);
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    // Also sets the format typed next, so typing after the toggle continues in the new state.
    mergeCurrentCharFormat(format);
}

void RichTextEditor::align(Qt::Alignment alignment)
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format;
    // Plain AlignLeft in right-to-left text would mean the leading side; AlignAbsolute pins it to
    // the left.
    format.setAlignment(alignment | (alignment == Qt::AlignLeft ? Qt::AlignAbsolute : Qt::Alignment()));
    cursor.mergeBlockFormat(format);
}

void RichTextEditor::setWholeFont(const QFont& font)
{
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    // Weight is always set, so a non-bold font removes bold from the whole text; underline is left
    // untouched.
    format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic());
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void RichTextEditor::insertPlain(const QString& text)
{
    QTextCursor cursor = textCursor();
    QString lines = text;
    // Windows line ends would otherwise leave a carriage return before each new paragraph.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cursor.insertText(lines, cursor.charFormat());
    setTextCursor(cursor);
}

void RichTextEditor::moveToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

QString RichTextEditor::storedText() const
{
    return ReportText::toStored(*document());
}

void RichTextEditor::setStoredText(const QString& stored)
{
    ReportText::fromStored(document(), stored, false);
}

void RichTextEditor::cleanInto(const QTextDocument& source, QTextDocument* clean)
{
    clean->clear();
    clean->setDefaultStyleSheet(kParagraphs);
    QTextCursor out(clean);
    bool first = true;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat paragraph;
        paragraph.setAlignment(keptAlignment(block.blockFormat().alignment()));
        if (first) {
            // A cleared document still has one empty block, which takes the first paragraph's
            // format instead of a new block being inserted.
            out.setBlockFormat(paragraph);
            first = false;
        } else {
            out.insertBlock(paragraph, QTextCharFormat());
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                continue;
            QString text = fragment.text();
            // Object placeholders such as inline images are removed even when the fragment is not
            // an image format.
            text.remove(QChar::ObjectReplacementCharacter);
            if (!text.isEmpty())
                out.insertText(text, keptFormat(fragment.charFormat()));
        }
    }
}

bool RichTextEditor::losesFormatting(const QTextDocument& source)
{
    // A colour as plain as the text's own (black, white paper) is no loss.
    auto coloured = [](const QBrush& brush, const QColor& plain) {
        return brush.style() != Qt::NoBrush && brush.color().alpha() > 0 && brush.color() != plain;
    };
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        // Lists and tables are flattened by cleanInto(), which counts as a loss.
        if (block.textList())
            return true;
        QTextCursor at(block);
        if (at.currentTable())
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || format.fontStrikeOut() || coloured(format.foreground(), Qt::black) ||
                coloured(format.background(), Qt::white))
                return true;
        }
    }
    return false;
}

bool RichTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    // Data with neither HTML nor text, such as an image alone, is refused outright.
    return source->hasHtml() || source->hasText();
}

void RichTextEditor::insertFromMimeData(const QMimeData* source)
{
    QTextDocument incoming;
    if (source->hasHtml())
        incoming.setHtml(source->html());
    else if (source->hasText())
        incoming.setPlainText(source->text());
    else
        return;
    QTextDocument clean;
    cleanInto(incoming, &clean);
    // Judged on the original document, since the cleaned one no longer has what was dropped.
    const bool lost = losesFormatting(incoming);
    QTextCursor cursor = textCursor();
    // Pasted into an empty paragraph, the first pasted paragraph keeps its
    // alignment (a fragment's first paragraph otherwise takes the one it
    // joins).
    if (!cursor.hasSelection() && cursor.block().length() <= 1)
        cursor.setBlockFormat(clean.firstBlock().blockFormat());
    cursor.insertFragment(QTextDocumentFragment(&clean));
    setTextCursor(cursor);
    ensureCursorVisible();
    if (lost)
        emit formattingDropped();
}

} // namespace tavrel
