/*
 * Locates and resolves the parts of a spreadsheet package through their relationship files, then
 * supplies the rewriters that pass those parts' XML through and change it on the way.
 * SheetRewrite, FormulasRewrite, WorkbookRewrite and AnchorsRewrite share a row shift, m_shift,
 * that moves row numbers, areas and formulas. A result of 0 from m_shift.row marks a row pushed
 * past the sheet's end. SheetRewrite also writes a new row 1 from m_cells and m_styles, and
 * WorkbookRewrite makes the workbook recalculate on load. Styles reads the number formats and cell
 * styles, so that a date-time style can be found or added by StylesRewrite.
 */
#include "office/SheetParts.h"

#include "office/SheetCells.h"
#include "office/WorkbookReader.h"

#include <QDateTime>
#include <QDir>
#include <QXmlStreamReader>

namespace tavrel::sheetparts {

// The relationship part sits in a _rels folder beside the part, so "xl/worksheets/sheet1.xml"
// gives "xl/worksheets/_rels/sheet1.xml.rels"; a part with no slash gives "_rels/NAME.rels".
QString relsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A target starting with a slash is taken from the package root without that slash. Any other
// target is joined to the folder of from, and cleanPath folds "..", so "../drawings/drawing1.xml"
// from "xl/worksheets/sheet1.xml" becomes "xl/drawings/drawing1.xml".
QString resolvePart(const QString& from, const QString& target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = from.lastIndexOf(u'/');
    return QDir::cleanPath(from.left(slash + 1) + target);
}

// Maps each relationship Id to its type, cut to its last path segment, and its resolved target.
// External targets are skipped, and a repeated Id keeps the later entry.
QHash<QString, Relationship> readRelationships(const QByteArray& rels, const QString& from)
{
    QHash<QString, Relationship> found;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != u"Relationship" ||
            r.attributes().value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QString type = r.attributes().value(QLatin1String("Type")).toString();
        found.insert(r.attributes().value(QLatin1String("Id")).toString(),
                     Relationship{type.mid(type.lastIndexOf(u'/') + 1),
                                  resolvePart(from, r.attributes().value(QLatin1String("Target")).toString())});
    }
    return found;
}

namespace {

// Element names whose text is a formula, which the rewriters pass through the shift.
bool isFormula(QStringView name)
{
    return name == u"f" || name == u"formula" || name == u"formula1" || name == u"formula2";
}

// A cell or an area as column and row bounds, from 1.
struct Area
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Splits the reference at its first digit. The letters, with any $ removed, give the column as
// columnOf's result plus 1, and the digits give the row, so "$B$12" reads as column letters "B"
// and row 12. A reference without a row number, or with a column that comes out at 0 or below,
// fails.
bool parseCell(QStringView ref, int* column, int* row)
{
    qsizetype i = 0;
    while (i < ref.size() && !ref[i].isDigit())
        ++i;
    bool ok = false;
    *row = ref.mid(i).toInt(&ok);
    *column = sheetcells::columnOf(ref.left(i).toString().remove(u'$')) + 1;
    return ok && *column > 0;
}

// A single cell gives the same bounds for both corners; "A1:C5" gives left 1, top 1, right 3,
// bottom 5.
bool parseArea(QStringView text, Area* area)
{
    const qsizetype colon = text.indexOf(u':');
    const QStringView first = colon < 0 ? text : text.left(colon);
    const QStringView last = colon < 0 ? text : text.mid(colon + 1);
    return parseCell(first, &area->left, &area->top) && parseCell(last, &area->right, &area->bottom);
}

// Text a sheet can hold: no control characters XML refuses, no more than a cell takes.
QString cellText(const QString& text)
{
    // Keeps tab, newline and carriage return but drops every other character below 0x20, then cuts
    // the text to 32767 characters.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            clean += c;
    return clean.left(32767);
}

// A spreadsheet serial number counts whole days from the 1899-12-30 base and adds the time as a
// fraction of a day, so noon on the day after the base gives 1.5.
double serialOf(const QDateTime& when)
{
    return double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// Every element has its ref and sqref attributes moved, and every element is kept.
bool AreasRewrite::startElement(QStringView, QXmlStreamAttributes& attributes)
{
    shiftAreas(attributes, u"ref");
    shiftAreas(attributes, u"sqref");
    return true;
}

// An absent or empty attribute is left untouched.
void AreasRewrite::shiftAreas(QXmlStreamAttributes& attributes, QStringView name)
{
    const QString value = attribute(attributes, name);
    if (!value.isEmpty())
        setAttribute(attributes, name, m_shift.areas(value));
}

bool AreasRewrite::rewritesText(QStringView name) const
{
    return isFormula(name) || name == u"sqref" || name == u"calculatedColumnFormula" || name == u"totalsRowFormula";
}

QString AreasRewrite::text(QStringView name, const QString& text)
{
    // An sqref holds a list of areas, while the other texts chosen by rewritesText are formulas.
    return name == u"sqref" ? m_shift.areas(text) : m_shift.formula(text, true);
}

// Row numbers move with the shift. A row pushed off the sheet records m_full and fails the
// rewrite, and the element itself is still kept.
bool SheetRewrite::startElement(QStringView name, QXmlStreamAttributes& attributes)
{
    if (name == u"row") {
        const QString r = attribute(attributes, u"r");
        if (!r.isEmpty()) {
            const int moved = m_shift.row(r.toInt());
            if (moved == 0) {
                m_full = true;
                fail(QStringLiteral("The sheet is full."));
                return true;
            }
            setAttribute(attributes, u"r", QString::number(moved));
        }
        return true;
    }
    if (name == u"c") {
        shiftAreas(attributes, u"r");
        return true;
    }
    // Example: if the shifted ref is B3:D10 and m_cells holds 5 values, right becomes max(4, 5) =
    // 5 and the new ref is A1:E10.
    if (name == u"dimension") {
        // The used area now begins with the new row.
        Area area;
        const QString ref = attribute(attributes, u"ref");
        if (parseArea(m_shift.areas(ref), &area)) {
            area.left = 1;
            area.top = 1;
            area.right = qMax(area.right, static_cast<int>(m_cells.size()));
            setAttribute(attributes, u"ref",
                         QStringLiteral("A1:%1%2").arg(WorkbookReader::columnName(area.right - 1)).arg(area.bottom));
        }
        return true;
    }
    if (name == u"selection") {
        // The log opens on its newest call, in the pane that shows the top row.
        const QString pane = attribute(attributes, u"pane");
        if (pane.isEmpty() || pane == u"topLeft") {
            setAttribute(attributes, u"activeCell", QStringLiteral("A1"));
            setAttribute(attributes, u"sqref", QStringLiteral("A1"));
        } else {
            shiftAreas(attributes, u"activeCell");
            shiftAreas(attributes, u"sqref");
        }
        return true;
    }
    // A page break shifted off the sheet is pinned to RowShift::maxRow and not dropped.
    if (name == u"brk" && parentName() == u"rowBreaks") {
        const QString id = attribute(attributes, u"id");
        if (!id.isEmpty()) {
            const int moved = m_shift.row(id.toInt());
            setAttribute(attributes, u"id", QString::number(moved == 0 ? RowShift::maxRow : moved));
        }
        return true;
    }
    // An f element's r1 and r2 cell references are moved here, and its ref is moved by the base
    // call below. A hyperlink's location is shifted as a formula reference.
    if (name == u"f") {
        shiftAreas(attributes, u"r1");
        shiftAreas(attributes, u"r2");
    } else if (name == u"hyperlink") {
        const QString location = attribute(attributes, u"location");
        if (!location.isEmpty())
            setAttribute(attributes, u"location", m_shift.formula(location, true));
    } else if (name == u"pane") {
        // A frozen pane keeps its rows: the same number of rows stays frozen.
        return true;
    }
    // Elements not handled above, including f and hyperlink, still get their ref and sqref moved.
    return AreasRewrite::startElement(name, attributes);
}

// The new row is written as soon as sheetData opens, so it comes before every shifted row and the
// rows stay in ascending order.
void SheetRewrite::afterStart(QStringView name)
{
    if (name == u"sheetData")
        writeRow();
}

// Writes each value of m_cells as a cell of row 1, with index 0 in column A. A number is written
// as its value with 17 significant digits. A date-time is written as its serial number, and
// anything else as an inline string. A style index from m_styles is written only when it is above
// 0.
void SheetRewrite::writeRow()
{
    QXmlStreamWriter& w = writer();
    const QString p = prefix();
    w.writeStartElement(p + QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("r"), QStringLiteral("1"));
    for (int i = 0; i < m_cells.size(); ++i) {
        const QVariant& cell = m_cells.at(i);
        const QString ref = WorkbookReader::columnName(i) + u'1';
        const int style = m_styles.value(i, -1);
        const int type = cell.typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
        const QString text = type == QMetaType::QDateTime || number ? QString() : cellText(cell.toString());
        // A null value or an empty text makes no cell at all, leaving a gap in the row.
        if (type != QMetaType::QDateTime && !number && text.isEmpty())
            continue;
        w.writeStartElement(p + QStringLiteral("c"));
        w.writeAttribute(QStringLiteral("r"), ref);
        if (style > 0)
            w.writeAttribute(QStringLiteral("s"), QString::number(style));
        if (type == QMetaType::QDateTime || number) {
            const double value = number ? cell.toDouble() : serialOf(cell.toDateTime());
            w.writeTextElement(p + QStringLiteral("v"), QString::number(value, 'g', 17));
        } else {
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            w.writeStartElement(p + QStringLiteral("is"));
            w.writeStartElement(p + QStringLiteral("t"));
            // Preserving space keeps leading and trailing blanks of the text.
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            writeText(w, text);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    setChanged();
}

// For parts other than the sheet, a hyperlink location is shifted as a reference. A pivot source's
// ref is moved only when its sheet attribute names the shifted sheet.
bool FormulasRewrite::startElement(QStringView name, QXmlStreamAttributes& attributes)
{
    if (name == u"hyperlink") {
        const QString location = attribute(attributes, u"location");
        if (!location.isEmpty())
            setAttribute(attributes, u"location", m_shift.formula(location, false));
    } else if (name == u"worksheetSource" && m_shift.isSheet(attribute(attributes, u"sheet"))) {
        const QString ref = attribute(attributes, u"ref");
        if (!ref.isEmpty())
            setAttribute(attributes, u"ref", m_shift.areas(ref));
    }
    return true;
}

bool FormulasRewrite::rewritesText(QStringView name) const
{
    // Formula texts and defined names are shifted with the false flag, unlike the sheet's own
    // formulas.
    return isFormula(name) || name == u"definedName";
}

QString FormulasRewrite::text(QStringView, const QString& text)
{
    return m_shift.formula(text, false);
}

// Ensures the workbook part has exactly one calcPr with fullCalcOnLoad. A present calcPr gets the
// attribute. Otherwise, the first top-level element in afterCalcPr has a new calcPr written ahead
// of it, keeping the schema's element order. m_calcPr stops any second write.
bool WorkbookRewrite::startElement(QStringView name, QXmlStreamAttributes& attributes)
{
    static const QStringList afterCalcPr{
        QStringLiteral("oleSize"),        QStringLiteral("customWorkbookViews"), QStringLiteral("pivotCaches"),
        QStringLiteral("smartTagPr"),     QStringLiteral("smartTagTypes"),       QStringLiteral("webPublishing"),
        QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),   QStringLiteral("extLst")};
    if (depth() == 2 && name == u"calcPr") {
        // The cached values of moved formulas are recalculated when the workbook is next opened.
        setAttribute(attributes, u"fullCalcOnLoad", QStringLiteral("1"));
        m_calcPr = true;
    } else if (depth() == 2 && !m_calcPr && afterCalcPr.contains(name)) {
        writeCalcPr();
    }
    return FormulasRewrite::startElement(name, attributes);
}

// A workbook with neither calcPr nor any element that follows it gets calcPr just before its
// closing tag.
void WorkbookRewrite::beforeEnd(QStringView name)
{
    if (depth() == 1 && name == u"workbook" && !m_calcPr)
        writeCalcPr();
}

void WorkbookRewrite::writeCalcPr()
{
    writer().writeEmptyElement(prefix() + QStringLiteral("calcPr"));
    writer().writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
    m_calcPr = true;
    setChanged();
}

bool AnchorsRewrite::rewritesText(QStringView name) const
{
    // DrawingML anchors count rows from 0 in xdr:from and xdr:to; a note's
    // VML shape gives x:Row from 0 and x:Anchor as column, offset, row, offset twice.
    const QString parent = parentName();
    return (name == u"row" && (parent == u"from" || parent == u"to")) || name == u"Row" || name == u"Anchor";
}

// Anchor rows count from 0, so each row is made 1-based for the shift and 0-based again after it.
// A text that is not a number is returned unchanged, and a row pushed off the sheet becomes maxRow
// - 1.
QString AnchorsRewrite::text(QStringView name, const QString& text)
{
    const auto moved = [this](const QString& zeroBased) {
        bool ok = false;
        const int row = zeroBased.trimmed().toInt(&ok);
        if (!ok)
            return zeroBased;
        const int shifted = m_shift.row(row + 1);
        return QString::number((shifted == 0 ? RowShift::maxRow : shifted) - 1);
    };
    if (name != u"Anchor")
        return moved(text);
    // An Anchor such as "1, 15, 0, 10, 3, 15, 4, 4" has its rows at parts 2 and 6. The blank after
    // each comma is put back after the trimmed number is moved, and any other count of parts is
    // left unchanged.
    QStringList parts = text.split(u',');
    if (parts.size() != 8)
        return text;
    parts[2] = u' ' + moved(parts.at(2));
    parts[6] = u' ' + moved(parts.at(6));
    return parts.join(u',');
}

bool DropRewrite::startElement(QStringView name, QXmlStreamAttributes& attributes)
{
    // Returns false for the elements m_pick chooses and true for all others.
    return !m_pick(name, attributes);
}

// Number formats map their id to their code. Only xf elements inside cellXfs are listed, in order,
// so a list index is the style number a cell's s attribute names. A missing attribute reads as 0.
Styles Styles::read(const QByteArray& part)
{
    Styles styles;
    QXmlStreamReader r(part);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"numFmt") {
            styles.numFmts.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  r.attributes().value(QLatin1String("formatCode")).toString());
        } else if (r.isStartElement() && r.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (r.isEndElement() && r.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (inCellXfs && r.isStartElement() && r.name() == u"xf") {
            const QXmlStreamAttributes a = r.attributes();
            styles.cellXfs.append(Xf{a.value(QLatin1String("numFmtId")).toInt(),
                                     a.value(QLatin1String("fontId")).toInt(), a.value(QLatin1String("fillId")).toInt(),
                                     a.value(QLatin1String("borderId")).toInt()});
        }
    }
    return styles;
}

// Built-in format 22 counts directly. Any other id needs its own code in numFmts that shownAs
// takes for a date, plus an h outside quotes and brackets. So "yyyy-mm-dd hh:mm" counts, while
// "[h]:mm" and a built-in id absent from numFmts do not.
bool Styles::showsDateTime(int xf) const
{
    if (xf < 0 || xf >= cellXfs.size())
        return false;
    const int id = cellXfs.at(xf).numFmt;
    if (id == 22) // m/d/yy h:mm
        return true;
    const QString code = numFmts.value(id);
    if (code.isEmpty() || sheetcells::shownAs(id, code) != sheetcells::Shown::Date)
        return false;
    // Hours outside quoted text and [colour] brackets.
    bool quoted = false;
    int bracket = 0;
    for (const QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            --bracket;
        else if (!quoted && bracket == 0 && (c == u'h' || c == u'H'))
            return true;
    }
    return false;
}

// Returns the first date-time style with font, fill and border all 0, or -1 when there is none.
int Styles::plainDateTime() const
{
    for (int i = 0; i < cellXfs.size(); ++i) {
        const Xf& xf = cellXfs.at(i);
        if (xf.font == 0 && xf.fill == 0 && xf.border == 0 && showsDateTime(i))
            return i;
    }
    return -1;
}

// Returns the number-format id of the first date-time style, or -1 when there is none.
int Styles::dateTimeFormat() const
{
    for (int i = 0; i < cellXfs.size(); ++i)
        if (showsDateTime(i))
            return cellXfs.at(i).numFmt;
    return -1;
}

// A numFmt of 0 or above is used as given. Otherwise a workbook format with the same code is
// reused, or the next id above the highest is made, never below 164. So formats 164 and 170 give
// 171, and no formats gives 164.
StylesRewrite::StylesRewrite(const Styles& styles, int numFmt, const QString& format, int like)
    : m_styles(styles), m_format(format), m_like(like), m_numFmt(numFmt)
{
    if (m_numFmt >= 0)
        return;
    int highest = 163; // the workbook's own formats are numbered from 164
    for (auto it = styles.numFmts.cbegin(); it != styles.numFmts.cend(); ++it) {
        if (it.value() == format)
            m_numFmt = it.key();
        highest = qMax(highest, it.key());
    }
    if (m_numFmt < 0) {
        m_numFmt = highest + 1;
        m_newNumFmt = true;
    }
}

// The xf of cellXfs whose running count m_xf reaches m_like is copied, with its direct children,
// for writeXf. At the style sheet's top level, the counts of numFmts and cellXfs are raised by one
// for the entries added. A missing numFmts is written just before the first top-level element.
bool StylesRewrite::startElement(QStringView name, QXmlStreamAttributes& attributes)
{
    if (name == u"xf" && parentName() == u"cellXfs" && ++m_xf == m_like) {
        m_copyDepth = depth();
        m_copy.append(Element{prefix() + name.toString(), attributes});
    } else if (m_copyDepth > 0 && depth() == m_copyDepth + 1) {
        m_copy.append(Element{prefix() + name.toString(), attributes});
    }
    if (depth() != 2)
        return true;
    if (name == u"numFmts" && m_newNumFmt) {
        setAttribute(attributes, u"count", QString::number(m_styles.numFmts.size() + 1));
    } else if (m_newNumFmt && !m_numFmtWritten) {
        // The number formats come first in a style sheet.
        writer().writeStartElement(prefix() + QStringLiteral("numFmts"));
        writer().writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        writeNumFmt();
        writer().writeEndElement();
    }
    if (name == u"cellXfs")
        setAttribute(attributes, u"count", QString::number(m_styles.cellXfs.size() + 1));
    return true;
}

// The new number format goes at the end of the existing numFmts. The new xf goes at the end of
// cellXfs, so its style number equals the old cellXfs count.
void StylesRewrite::beforeEnd(QStringView name)
{
    if (name == u"xf" && depth() == m_copyDepth)
        m_copyDepth = 0;
    if (name == u"numFmts" && depth() == 2 && m_newNumFmt && !m_numFmtWritten)
        writeNumFmt();
    else if (name == u"cellXfs" && depth() == 2)
        writeXf();
}

// Without a copied style, a minimal xf with default font, fill and border is written. With one,
// the first element gets the new numFmtId and stays open until its children are written. Each
// child is written and closed at once.
void StylesRewrite::writeXf()
{
    QXmlStreamWriter& w = writer();
    if (m_copy.isEmpty()) {
        w.writeEmptyElement(prefix() + QStringLiteral("xf"));
        w.writeAttribute(QStringLiteral("numFmtId"), QString::number(m_numFmt));
        w.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    } else {
        // Children below the copied style's own (extension lists' insides) are left out.
        for (int i = 0; i < m_copy.size(); ++i) {
            Element& e = m_copy[i];
            if (i == 0) {
                setAttribute(e.attributes, u"numFmtId", QString::number(m_numFmt));
                setAttribute(e.attributes, u"applyNumberFormat", QStringLiteral("1"));
            }
            if (e.name.endsWith(QLatin1String("extLst")))
                continue;
            w.writeStartElement(e.name);
            for (const QXmlStreamAttribute& a : std::as_const(e.attributes))
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            if (i > 0)
                w.writeEndElement();
        }
        w.writeEndElement();
    }
    setChanged();
}

// m_numFmtWritten makes sure the format is written only once, whether inside an existing numFmts
// or in a new one.
void StylesRewrite::writeNumFmt()
{
    writer().writeEmptyElement(prefix() + QStringLiteral("numFmt"));
    writer().writeAttribute(QStringLiteral("numFmtId"), QString::number(m_numFmt));
    writer().writeAttribute(QStringLiteral("formatCode"), m_format);
    m_numFmtWritten = true;
    setChanged();
}

} // namespace tavrel::sheetparts
