/*
 * Copies an XML part token by token from a QXmlStreamReader into a QXmlStreamWriter, with subclass
 * hooks at each element's start, after its start tag, before its end and over its text. run()
 * keeps a stack of local names and prefixes that the protected helpers read, and it records
 * whether any output differs from the input. The copy stops at the first error, whether it comes
 * from fail() or from the reader. Each call to run() starts with a fresh writer and cleared state,
 * so one object can rewrite several parts in turn.
 */
#include "office/XmlRewrite.h"

#include <QXmlStreamReader>

namespace tavrel {

void XmlRewrite::writeText(QXmlStreamWriter& writer, const QString& text)
{
    // Text without a carriage return is written in a single call.
    if (!text.contains(u'\r')) {
        writer.writeCharacters(text);
        return;
    }
    // Each carriage return between pieces becomes &#13;, so "a\rb" is written as a, &#13;, b.
    // Empty pieces, as from "\r\r", write only the references.
    const QStringList pieces = text.split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        if (!pieces.at(i).isEmpty())
            writer.writeCharacters(pieces.at(i));
    }
}

bool XmlRewrite::startElement(QStringView, QXmlStreamAttributes&)
{
    return true;
}

void XmlRewrite::afterStart(QStringView) {}

void XmlRewrite::beforeEnd(QStringView) {}

bool XmlRewrite::rewritesText(QStringView) const
{
    return false;
}

QString XmlRewrite::text(QStringView, const QString& text)
{
    return text;
}

// The qualified name is compared with the given name, so an attribute written with a prefix never
// matches.
QString XmlRewrite::attribute(const QXmlStreamAttributes& attributes, QStringView name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name)
            return a.value().toString();
    return {};
}

void XmlRewrite::setAttribute(QXmlStreamAttributes& attributes, QStringView name, const QString& value)
{
    for (QXmlStreamAttribute& a : attributes) {
        if (a.qualifiedName() == name) {
            // An equal value leaves both the attribute and the changed flag alone, so setting what
            // is already there is no change.
            if (a.value() != value) {
                a = QXmlStreamAttribute(name.toString(), value);
                m_changed = true;
            }
            return;
        }
    }
    attributes.append(name.toString(), value);
    m_changed = true;
}

void XmlRewrite::fail(const QString& error)
{
    // Only the first reason is kept; failures reported while the copy winds down do not replace
    // it.
    if (m_error.isEmpty())
        m_error = error;
}

bool XmlRewrite::run(const QByteArray& in, QByteArray* out, QString* error)
{
    out->clear();
    // Room for the copy and some additions, so the output rarely reallocates.
    out->reserve(in.size() + 4096);
    m_writer = std::make_unique<QXmlStreamWriter>(out);
    m_names.clear();
    m_prefixes.clear();
    m_error.clear();
    m_changed = false;
    QXmlStreamReader reader(in);
    reader.setNamespaceProcessing(false);
    QString buffered; // the text of an element whose text is rewritten
    bool buffering = false;
    // A fail() from any hook ends the loop before the next token.
    while (!reader.atEnd() && m_error.isEmpty()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // A part without a declaration gets none.
            if (reader.documentVersion().isEmpty())
                break;
            if (reader.isStandaloneDocument())
                m_writer->writeStartDocument(reader.documentVersion().toString(), true);
            else
                m_writer->writeStartDocument(reader.documentVersion().toString());
            break;
        case QXmlStreamReader::StartElement: {
            const QString qualified = reader.qualifiedName().toString();
            const QString prefix = reader.prefix().isEmpty() ? QString() : reader.prefix().toString() + u':';
            m_names.append(reader.name().toString());
            m_prefixes.append(prefix);
            QXmlStreamAttributes attributes = reader.attributes();
            // The name and prefix are pushed before the hook, so that prefix() and parentName()
            // describe this element inside startElement.
            if (!startElement(m_names.last(), attributes)) {
                // Skipping reads past the element's whole subtree, and no EndElement arrives for
                // it, so its stack entries are popped here.
                m_names.removeLast();
                m_prefixes.removeLast();
                m_changed = true;
                reader.skipCurrentElement();
                break;
            }
            m_writer->writeStartElement(qualified);
            for (const QXmlStreamAttribute& a : std::as_const(attributes))
                m_writer->writeAttribute(a.qualifiedName().toString(), a.value().toString());
            afterStart(m_names.last());
            buffering = rewritesText(m_names.last());
            buffered.clear();
            break;
        }
        case QXmlStreamReader::EndElement:
            if (buffering) {
                // The whole collected text goes to text() at once; an empty result writes no text
                // node.
                const QString changed = text(m_names.last(), buffered);
                if (changed != buffered)
                    m_changed = true;
                if (!changed.isEmpty())
                    writeText(*m_writer, changed);
                buffering = false;
            }
            // beforeEnd still sees this element on the stack, so a subclass can write the
            // element's last children here.
            beforeEnd(m_names.last());
            m_writer->writeEndElement();
            m_names.removeLast();
            m_prefixes.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (buffering)
                buffered += reader.text();
            else if (reader.isCDATA())
                m_writer->writeCDATA(reader.text().toString());
            else
                writeText(*m_writer, reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            m_writer->writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            m_writer->writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                 reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::DTD:
            m_writer->writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            m_writer->writeEntityReference(reader.name().toString());
            break;
        default:
            break;
        }
    }
    if (m_error.isEmpty() && reader.hasError())
        m_error = reader.errorString();
    if (!m_error.isEmpty()) {
        *error = m_error;
        return false;
    }
    // Closes any elements still open.
    m_writer->writeEndDocument();
    return true;
}

} // namespace tavrel
