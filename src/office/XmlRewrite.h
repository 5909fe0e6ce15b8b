#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <memory>

namespace tavrel {

// Copies a part of an Office package token by token and lets a subclass
// change only what it is about. Names, prefixes and namespace declarations
// are copied as they are written (no namespace processing), so markup of
// extensions (mc:AlternateContent, x14 lists) passes through untouched.
// Elements are told apart by their local names; attributes by their names
// without a prefix, which is how a part's own attributes are written.
class XmlRewrite
{
public:
    virtual ~XmlRewrite() = default;

    [[nodiscard]] bool run(const QByteArray& in, QByteArray* out, QString* error);
    // Whether anything differs from the part read.
    bool changed() const { return m_changed; }

    // Text, with carriage returns escaped: written as themselves they would be read back as line feeds.
    static void writeText(QXmlStreamWriter& writer, const QString& text);

protected:
    // Before an element's start tag is written: may write elements in front
    // of it and change its attributes. False leaves the element out with
    // everything inside it.
    virtual bool startElement(QStringView name, QXmlStreamAttributes& attributes);
    // After its start tag, before its content.
    virtual void afterStart(QStringView name);
    // After its content, before its end tag.
    virtual void beforeEnd(QStringView name);
    // Whether the whole text of an element so named goes through text().
    virtual bool rewritesText(QStringView name) const;
    virtual QString text(QStringView name, const QString& text);

    QXmlStreamWriter& writer() { return *m_writer; }
    // The prefix ("x:" or empty) of the element being handled, for the elements written beside it.
    QString prefix() const { return m_prefixes.isEmpty() ? QString() : m_prefixes.last(); }
    // The local name of the enclosing element; empty at the root.
    QString parentName() const { return m_names.size() < 2 ? QString() : m_names.at(m_names.size() - 2); }
    int depth() const { return static_cast<int>(m_names.size()); }

    // An attribute without a prefix; empty when it is not there.
    static QString attribute(const QXmlStreamAttributes& attributes, QStringView name);
    // Sets or adds an attribute without a prefix.
    void setAttribute(QXmlStreamAttributes& attributes, QStringView name, const QString& value);
    void setChanged() { m_changed = true; }
    // Stops the copy with this reason.
    void fail(const QString& error);

private:
    std::unique_ptr<QXmlStreamWriter> m_writer;
    QList<QString> m_names;
    QList<QString> m_prefixes;
    QString m_error;
    bool m_changed = false;
};

} // namespace tavrel
