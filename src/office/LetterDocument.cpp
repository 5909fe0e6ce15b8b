#include "LetterDocument.h"

#include "ZipArchive.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QXmlStreamWriter>

namespace tavrel {

namespace {

const char* const kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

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

void writeRun(QXmlStreamWriter& xml, const QTextCharFormat& format, const QString& text)
{
    xml.writeStartElement(QStringLiteral("w:r"));
    xml.writeStartElement(QStringLiteral("w:rPr"));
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
    if (format.fontUnderline()) {
        xml.writeEmptyElement(QStringLiteral("w:u"));
        xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
    }
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
        xml.writeEmptyElement(QStringLiteral("w:sz"));
        xml.writeAttribute(QStringLiteral("w:val"), QString::number(qRound(format.fontPointSize() * 2)));
    }
    xml.writeEndElement(); // rPr
    writeText(xml, text);
    xml.writeEndElement(); // r
}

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
    const qsizetype section = xml.lastIndexOf("<w:sectPr", bodyEnd);
    if (section >= 0 && section > xml.lastIndexOf("</w:p>", bodyEnd))
        at = section;
    xml.insert(at, paragraphs);
    return ZipArchive::write(path, entries, error);
}

} // namespace

QByteArray LetterDocument::paragraphsXml(const QTextDocument& content)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // A fragment: the prefix is declared by the document it joins.
    for (QTextBlock block = content.begin(); block.isValid(); block = block.next()) {
        xml.writeStartElement(QStringLiteral("w:p"));
        const QString jc = justification(block.blockFormat().alignment());
        if (!jc.isEmpty()) {
            xml.writeStartElement(QStringLiteral("w:pPr"));
            xml.writeEmptyElement(QStringLiteral("w:jc"));
            xml.writeAttribute(QStringLiteral("w:val"), jc);
            xml.writeEndElement();
        }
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
    QTextDocument document;
    document.setPlainText(text);
    return write(letterhead, document, path, error);
}

} // namespace tavrel
