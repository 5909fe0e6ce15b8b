/*
 * Empties the cells below a heading row of a named sheet by loading the whole package into memory,
 * rewriting the sheet part with ClearRowsRewrite and writing the package back through ZipArchive.
 * The workbook part is found through the root relationships and the sheet through the workbook's
 * relationships. A lookup table keyed by lower-case name lets parts be replaced in place. When the
 * rewrite changes nothing the file is not written at all; otherwise the calculation chain, its
 * content-type override and its workbook relationship are removed first.
 */
#include "office/SheetRowsClear.h"

#include "office/SheetParts.h"
#include "office/XmlRewrite.h"
#include "office/ZipArchive.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

namespace tavrel {

using namespace sheetparts;

namespace {

// The sheet with the rows below the heading row emptied: their cells lose
// value, formula, inline text and type, and keep their place and style.
class ClearRowsRewrite : public XmlRewrite
{
public:
    explicit ClearRowsRewrite(int headingRow) : m_headingRow(headingRow) {}

protected:
    // A row without a readable r is numbered one past the previous row, so numbering continues
    // from the last row that gave one.
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override
    {
        if (name == u"row") {
            bool ok = false;
            const int number = attribute(attributes, u"r").toInt(&ok);
            m_row = ok ? number : m_row + 1;
            return true;
        }
        // Rows up to and including the heading row pass as they are.
        if (m_row <= m_headingRow)
            return true;
        if (name == u"c" && parentName() == u"row") {
            // The type and the cm and vm attributes are dropped so an emptied cell reads as blank;
            // r and s stay, keeping the cell's place and style.
            QXmlStreamAttributes kept;
            for (const QXmlStreamAttribute& a : attributes)
                if (a.name() != u"t" && a.name() != u"cm" && a.name() != u"vm")
                    kept.append(a);
            if (kept.size() != attributes.size())
                setChanged();
            attributes = kept;
            return true;
        }
        // Returning false leaves out the value, formula and inline text elements of a cell below
        // the heading.
        if (parentName() == u"c" && (name == u"v" || name == u"f" || name == u"is")) {
            setChanged();
            return false;
        }
        return true;
    }

private:
    int m_headingRow;
    int m_row = 0;
};

} // namespace

bool SheetRowsClear::clearBelow(const QString& path, const QString& sheetName, int headingRow, QString* error)
{
    QList<ZipArchive::Entry> entries;
    if (!ZipArchive::read(path, &entries, error))
        return false;
    // With the lower-case key, part() finds "XL/Worksheets/Sheet1.xml" when asked for
    // "xl/worksheets/sheet1.xml".
    QHash<QString, int> index; // part names are compared without case
    for (int i = 0; i < entries.size(); ++i)
        index.insert(entries.at(i).first.toLower(), i);
    auto part = [&](const QString& name) -> QByteArray* {
        const auto it = index.constFind(name.toLower());
        return it == index.constEnd() ? nullptr : &entries[*it].second;
    };

    QString workbook;
    if (const QByteArray* rootRels = part(QStringLiteral("_rels/.rels")))
        for (const Relationship& rel : readRelationships(*rootRels, QString()))
            if (rel.type == u"officeDocument")
                workbook = rel.target;
    // A workbook that the root relationships name but whose part or relationships part is absent
    // counts as damage.
    QByteArray* workbookXml = workbook.isEmpty() ? nullptr : part(workbook);
    QByteArray* workbookRels = workbook.isEmpty() ? nullptr : part(relsOf(workbook));
    if (!workbookXml || !workbookRels) {
        *error = ZipArchive::damaged(path);
        return false;
    }
    const QHash<QString, Relationship> rels = readRelationships(*workbookRels, workbook);

    // The sheet by its name, an exact match before one that differs in case.
    QString sheetPart;
    QXmlStreamReader r(*workbookXml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != u"sheet")
            continue;
        const QString name = r.attributes().value(QLatin1String("name")).toString();
        if (name.trimmed().compare(sheetName.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        QString id;
        for (const QXmlStreamAttribute& a : r.attributes())
            if (a.name() == u"id")
                id = a.value().toString();
        // The first match without case is kept unless an exact match follows, which replaces it.
        if (sheetPart.isEmpty() || name == sheetName)
            sheetPart = rels.value(id).target;
    }
    QByteArray* sheet = sheetPart.isEmpty() ? nullptr : part(sheetPart);
    if (!sheet) {
        *error =
            QStringLiteral("The workbook %1 has no sheet named %2.").arg(QDir::toNativeSeparators(path), sheetName);
        return false;
    }
    ClearRowsRewrite clear(headingRow);
    QByteArray cleared;
    if (!clear.run(*sheet, &cleared, error)) {
        *error = ZipArchive::damaged(path);
        return false;
    }
    // Nothing below the heading held a value, formula or type, so the file is left untouched.
    if (!clear.changed())
        return true;
    *sheet = cleared;

    QString calcChain;
    for (const Relationship& rel : rels)
        if (rel.type == u"calcChain")
            calcChain = rel.target;
    if (!calcChain.isEmpty()) {
        const QString partName = QLatin1Char('/') + calcChain;
        DropRewrite contentTypes([&partName](QStringView name, const QXmlStreamAttributes& a) {
            return name == u"Override" &&
                   a.value(QLatin1String("PartName")).compare(partName, Qt::CaseInsensitive) == 0;
        });
        DropRewrite dropRel([](QStringView name, const QXmlStreamAttributes& a) {
            return name == u"Relationship" && a.value(QLatin1String("Type")).endsWith(u"/calcChain");
        });
        QByteArray* types = part(QStringLiteral("[Content_Types].xml"));
        QByteArray typesOut, relsOut;
        // Both rewrites must succeed before either result is stored, so on failure entries stay as
        // read and nothing is written.
        if ((types && !contentTypes.run(*types, &typesOut, error)) || !dropRel.run(*workbookRels, &relsOut, error)) {
            *error = ZipArchive::damaged(path);
            return false;
        }
        if (types)
            *types = typesOut;
        *workbookRels = relsOut;
        // index was built before any removal, so its position still holds here.
        const int at = index.value(calcChain.toLower(), -1);
        if (at >= 0)
            entries.removeAt(at);
    }
    return ZipArchive::write(path, entries, error);
}

} // namespace tavrel
