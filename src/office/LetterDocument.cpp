/*
 * Makes a .docx letter by putting WordprocessingML paragraphs into a copy of a letterhead package.
 * paragraphsXml turns each block of the QTextDocument into one paragraph, with its properties and
 * one run per fragment. writeWithBody reads every entry of the letterhead archive, inserts those
 * bytes into word/document.xml and writes the edited list to the target path, leaving the
 * letterhead file as it was.
 */
#include "office/LetterDocument.h"

#include "office/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QXmlStreamWriter>

namespace tavrel {

namespace {

const char* const kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Centre is tested first; left or unset alignment gives an empty string, so no w:jc is written and
// the style's alignment applies.
QString justification(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("both");
    return {};
}

// Builds the children of one run: for "a\tb" it writes w:t "a", w:tab, w:t "b"; each w:t keeps
// xml:space="preserve" so leading and trailing spaces survive.
void writeText(QXmlStreamWriter& xml, const QString& text)
{
    // Line breaks and tabs inside a run are elements of their own.
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        xml.writeStartElement(QStringLiteral("w:t"));
        xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        xml.writeCharacters(pending);
        xml.writeEndElement();
        pending.clear();
    };
    for (const QChar c : text) {
        // QTextDocument holds a line break within a paragraph as QChar::LineSeparator, so both it
        // and a plain newline become w:br rather than a new paragraph.
        if (c == QChar::LineSeparator || c == QLatin1Char('\n')) {
            flush();
            xml.writeEmptyElement(QStringLiteral("w:br"));
        } else if (c == QLatin1Char('\t')) {
            flush();
            xml.writeEmptyElement(QStringLiteral("w:tab"));
        } else {
            pending += c;
        }
    }
    flush();
}

// w:rPr is always written first, even when empty, and lists only the properties the fragment sets,
// so anything unset falls back to the letterhead's styles.
void writeRun(QXmlStreamWriter& xml, const QTextCharFormat& format, const QString& text)
{
    xml.writeStartElement(QStringLiteral("w:r"));
    xml.writeStartElement(QStringLiteral("w:rPr"));
    // Only the first family is kept, for ASCII, high-ANSI and complex-script text alike.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) {
        xml.writeEmptyElement(QStringLiteral("w:rFonts"));
        xml.writeAttribute(QStringLiteral("w:ascii"), families.first());
        xml.writeAttribute(QStringLiteral("w:hAnsi"), families.first());
        xml.writeAttribute(QStringLiteral("w:cs"), families.first());
    }
    if (format.fontWeight() >= QFont::Bold)
        xml.writeEmptyElement(QStringLiteral("w:b"));
    if (format.fontItalic())
        xml.writeEmptyElement(QStringLiteral("w:i"));
    if (format.fontStrikeOut())
        xml.writeEmptyElement(QStringLiteral("w:strike"));
    // Written only when the fragment sets a visible brush; the colour name loses its leading "#"
    // and is upper-cased, so #1a2b3c becomes 1A2B3C.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        xml.writeEmptyElement(QStringLiteral("w:color"));
        xml.writeAttribute(QStringLiteral("w:val"), format.foreground().color().name().mid(1).toUpper());
    }
    // For example 10.5 pt gives 21; a size of zero or an unset size writes no w:sz, so the style's
    // size applies.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
        // Half-points, for Latin and for complex scripts alike.
        const QString halfPoints = QString::number(qRound(format.fontPointSize() * 2));
        xml.writeEmptyElement(QStringLiteral("w:sz"));
        xml.writeAttribute(QStringLiteral("w:val"), halfPoints);
        xml.writeEmptyElement(QStringLiteral("w:szCs"));
        xml.writeAttribute(QStringLiteral("w:val"), halfPoints);
    }
    if (format.fontUnderline()) {
        xml.writeEmptyElement(QStringLiteral("w:u"));
        xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
    }
    const auto vertical = format.verticalAlignment();
    if (vertical == QTextCharFormat::AlignSuperScript || vertical == QTextCharFormat::AlignSubScript) {
        xml.writeEmptyElement(QStringLiteral("w:vertAlign"));
        xml.writeAttribute(QStringLiteral("w:val"), vertical == QTextCharFormat::AlignSuperScript
                                                        ? QStringLiteral("superscript")
                                                        : QStringLiteral("subscript"));
    }
    xml.writeEndElement(); // rPr
    writeText(xml, text);
    xml.writeEndElement(); // r
}

// Twips (1/1440 inch) from the editor's pixels at 96 dots per inch.
QString twips(double pixels)
{
    // 1440 twips per inch over 96 pixels per inch is 15 twips a pixel, so a 10-pixel margin
    // becomes 150.
    return QString::number(qRound(pixels * 15));
}

// The spacing is always written: the letterhead's Normal style spaces its
// paragraphs, which would pull an address block's lines apart.
void writeParagraphProperties(QXmlStreamWriter& xml, const QTextBlockFormat& format, double indentWidth)
{
    xml.writeStartElement(QStringLiteral("w:pPr"));
    xml.writeEmptyElement(QStringLiteral("w:spacing"));
    xml.writeAttribute(QStringLiteral("w:before"), twips(qMax(0.0, format.topMargin())));
    xml.writeAttribute(QStringLiteral("w:after"), twips(qMax(0.0, format.bottomMargin())));
    // A w:line of 240 with lineRule auto is single spacing, so the style's line spacing is
    // overridden as well.
    xml.writeAttribute(QStringLiteral("w:line"), QStringLiteral("240"));
    xml.writeAttribute(QStringLiteral("w:lineRule"), QStringLiteral("auto"));
    // Qt keeps indent levels apart from the margin; leftMargin 0, indent 2 and indentWidth 40 give
    // 80 pixels, written as 1200 twips.
    const double left = format.leftMargin() + format.indent() * indentWidth;
    const double right = format.rightMargin();
    const double first = format.textIndent();
    // w:ind is left out when nothing is indented; negative left or right margins are dropped, and
    // a negative first-line indent is written as a positive hanging value.
    if (left > 0 || right > 0 || first != 0) {
        xml.writeEmptyElement(QStringLiteral("w:ind"));
        if (left > 0)
            xml.writeAttribute(QStringLiteral("w:left"), twips(left));
        if (right > 0)
            xml.writeAttribute(QStringLiteral("w:right"), twips(right));
        if (first > 0)
            xml.writeAttribute(QStringLiteral("w:firstLine"), twips(first));
        else if (first < 0)
            xml.writeAttribute(QStringLiteral("w:hanging"), twips(-first));
    }
    const QString jc = justification(format.alignment());
    if (!jc.isEmpty()) {
        xml.writeEmptyElement(QStringLiteral("w:jc"));
        xml.writeAttribute(QStringLiteral("w:val"), jc);
    }
    xml.writeEndElement();
}

// error must not be null: every failure here writes to it. The whole archive is read into memory,
// and the document entry is edited in place through a reference before the list is written.
bool writeWithBody(const QString& letterhead, const QByteArray& paragraphs, const QString& path, QString* error)
{
    QList<ZipArchive::Entry> entries;
    if (!ZipArchive::read(letterhead, &entries, error)) {
        *error = QStringLiteral("The letterhead cannot be used: ") + *error;
        return false;
    }
    const QString part = QStringLiteral("word/document.xml");
    auto document = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == part; });
    if (document == entries.end() || !document->second.contains(kWordNamespace)) {
        *error = QStringLiteral("The letterhead %1 is not a word-processor document.")
                     .arg(QDir::toNativeSeparators(letterhead));
        return false;
    }
    QByteArray& xml = document->second;
    const qsizetype bodyEnd = xml.lastIndexOf("</w:body>");
    if (bodyEnd < 0) {
        *error =
            QStringLiteral("The letterhead %1 is damaged: it has no body.").arg(QDir::toNativeSeparators(letterhead));
        return false;
    }
    // The section properties (page set-up, header and footer) close the body;
    // the content goes in front of them.
    qsizetype at = bodyEnd;
    // A sectPr after the last </w:p> belongs to the body; one before it sits inside a paragraph's
    // properties, and the content then goes right before </w:body>. In
    // ...</w:p><w:sectPr>...</w:sectPr></w:body>, the paragraphs land between </w:p> and
    // <w:sectPr.
    const qsizetype section = xml.lastIndexOf("<w:sectPr", bodyEnd);
    if (section >= 0 && section > xml.lastIndexOf("</w:p>", bodyEnd))
        at = section;
    xml.insert(at, paragraphs);
    return ZipArchive::write(path, entries, error);
}

} // namespace

// An empty block still becomes a w:p, so blank lines stay blank paragraphs; writeStartDocument is
// never called, so no XML declaration enters the body.
QByteArray LetterDocument::paragraphsXml(const QTextDocument& content)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // A fragment: the prefix is declared by the document it joins.
    for (QTextBlock block = content.begin(); block.isValid(); block = block.next()) {
        xml.writeStartElement(QStringLiteral("w:p"));
        writeParagraphProperties(xml, block.blockFormat(), content.indentWidth());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                writeRun(xml, fragment.charFormat(), fragment.text());
        }
        xml.writeEndElement();
    }
    return out;
}

bool LetterDocument::write(const QString& letterhead, const QTextDocument& content, const QString& path, QString* error)
{
    return writeWithBody(letterhead, paragraphsXml(content), path, error);
}

bool LetterDocument::writePlain(const QString& letterhead, const QString& text, const QString& path, QString* error)
{
    // setPlainText makes one block per line, with default formats, so the runs carry empty
    // properties and tabs still become w:tab.
    QTextDocument document;
    document.setPlainText(text);
    return write(letterhead, document, path, error);
}

QString LetterDocument::newDocumentPath(const QString& folder)
{
    for (;;) {
        // Six-digit numbers are drawn until a name is free and has no ".~lock.<name>#" file beside
        // it; the loop has no other exit.
        const int number = QRandomGenerator::global()->bounded(100000, 1000000);
        const QString name = QStringLiteral("Tavrel Document %1.docx").arg(number);
        const QDir dir(folder);
        // A document of that name may still be open in the word processor.
        if (!QFileInfo::exists(dir.filePath(name)) &&
            !QFileInfo::exists(dir.filePath(QStringLiteral(".~lock.") + name + QLatin1Char('#'))))
            return dir.filePath(name);
    }
}

} // namespace tavrel
