#pragma once

#include "office/RowShift.h"
#include "office/XmlRewrite.h"

#include <QHash>
#include <QVariantList>

#include <functional>

// The rewrites of the parts of an .xlsx package that inserting rows at the
// top of one sheet changes; SheetRowInsert puts them together.
namespace tavrel::sheetparts {

// A relationship between parts of a package: the last word of its type
// ("worksheet", "styles", "table", "calcChain") and the part it targets.
struct Relationship
{
    QString type;
    QString target;
};

// The relationships part that belongs to a part ("xl/_rels/workbook.xml.rels";
// "_rels/.rels" for the package itself, given an empty part).
QString relsOf(const QString& part);
// A relationship's target as a part name, from the part that holds the relationship.
QString resolvePart(const QString& from, const QString& target);
// The internal relationships of a relationships part, by their ids.
QHash<QString, Relationship> readRelationships(const QByteArray& rels, const QString& from);

// The parts that belong to the shifted sheet (tables, comments): every
// ref and sqref is an area of that sheet, every formula is on it.
class AreasRewrite : public XmlRewrite
{
public:
    explicit AreasRewrite(const RowShift& shift) : m_shift(shift) {}

protected:
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override;
    bool rewritesText(QStringView name) const override;
    QString text(QStringView name, const QString& text) override;

    void shiftAreas(QXmlStreamAttributes& attributes, QStringView name);

    const RowShift& m_shift;
};

// The shifted sheet itself, with the new row written first.
class SheetRewrite : public AreasRewrite
{
public:
    // The new row's cells from column A: QDateTime, QString or a number;
    // styles holds the cell style of each column (-1 for none).
    SheetRewrite(const RowShift& shift, const QVariantList& cells, const QList<int>& styles)
        : AreasRewrite(shift), m_cells(cells), m_styles(styles)
    {
    }
    // The sheet had a row at its very bottom, which nothing may push off it.
    bool full() const { return m_full; }

protected:
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override;
    void afterStart(QStringView name) override;

private:
    void writeRow();

    QVariantList m_cells;
    QList<int> m_styles;
    bool m_full = false;
};

// Any other part that may hold formulas naming the shifted sheet: other
// sheets, charts, pivot caches, the workbook's defined names.
class FormulasRewrite : public XmlRewrite
{
public:
    explicit FormulasRewrite(const RowShift& shift) : m_shift(shift) {}

protected:
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override;
    bool rewritesText(QStringView name) const override;
    QString text(QStringView name, const QString& text) override;

    const RowShift& m_shift;
};

// The workbook: defined names, and a full recalculation when it is next opened.
class WorkbookRewrite : public FormulasRewrite
{
public:
    using FormulasRewrite::FormulasRewrite;

protected:
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override;
    void beforeEnd(QStringView name) override;

private:
    void writeCalcPr();
    bool m_calcPr = false;
};

// Drawings of the shifted sheet: objects anchored to cells move with them.
class AnchorsRewrite : public XmlRewrite
{
public:
    explicit AnchorsRewrite(const RowShift& shift) : m_shift(shift) {}

protected:
    bool rewritesText(QStringView name) const override;
    QString text(QStringView name, const QString& text) override;

private:
    const RowShift& m_shift;
};

// Leaves out the elements the predicate picks (content types, relationships).
class DropRewrite : public XmlRewrite
{
public:
    using Pick = std::function<bool(QStringView name, const QXmlStreamAttributes& attributes)>;
    explicit DropRewrite(Pick pick) : m_pick(std::move(pick)) {}

protected:
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override;

private:
    Pick m_pick;
};

// The cell styles of a workbook, as far as a date and time needs them.
struct Styles
{
    struct Xf
    {
        int numFmt = 0;
        int font = 0;
        int fill = 0;
        int border = 0;
    };
    QList<Xf> cellXfs;
    QHash<int, QString> numFmts; // the workbook's own number formats

    static Styles read(const QByteArray& part);
    bool showsDateTime(int xf) const;
    // A plain style showing dates and times, or -1.
    int plainDateTime() const;
    // The number format of the first style showing dates and times, or -1.
    int dateTimeFormat() const;
};

// Adds a cell style showing the number format: a copy of the cell style
// `like` (its font, fill, border, alignment) or, with -1, a plain one. The
// number format is the workbook's numFmt, or format, added when the workbook
// has none with its code; index() is the new style's number.
class StylesRewrite : public XmlRewrite
{
public:
    StylesRewrite(const Styles& styles, int numFmt, const QString& format, int like);
    int index() const { return static_cast<int>(m_styles.cellXfs.size()); }

protected:
    bool startElement(QStringView name, QXmlStreamAttributes& attributes) override;
    void beforeEnd(QStringView name) override;

private:
    void writeNumFmt();
    void writeXf();

    struct Element
    {
        QString name;
        QXmlStreamAttributes attributes;
    };

    Styles m_styles;
    QString m_format;
    int m_like;
    int m_numFmt = -1;
    bool m_newNumFmt = false;
    bool m_numFmtWritten = false;
    int m_xf = -1;         // the cell style being read
    int m_copyDepth = 0;   // inside the style copied
    QList<Element> m_copy; // the style copied and its direct children
};

} // namespace tavrel::sheetparts
