/*
 * Reads an .xlsx file's first worksheet, its styles part and, when present, its shared strings
 * straight from the zip, and keeps them as plain fields that tests query by cell reference such as
 * "B5". load parses the shared strings first, then the styles into per-xf number format and bold
 * lists, then the sheet. Along the way it turns shared-string indices into text and keeps each
 * cell's style index. The query methods only look up what load stored. load adds to the fields
 * without clearing them, so each object should be loaded once.
 */
#pragma once

#include "office/ZipArchive.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace tavrel::test {

// The first sheet of an .xlsx package as its XML says: cells with their
// type, value and style, columns, frozen pane, filter range, and the styles'
// number formats and bold fonts. Tests read what was written, not what a
// reader makes of it.
struct SheetXml
{
    struct Cell
    {
        QString type; // "s", "inlineStr", "n" (or empty), "b", "str"
        QString value;
        // Index into cellXfs from the cell's s attribute; a missing attribute reads as 0.
        int style = 0;
    };
    struct Column
    {
        // Inclusive 1-based column range from one col element, so min 2 and max 4 cover B to D.
        int min = 0, max = 0;
        double width = 0;
        bool hidden = false;
    };

    // Keyed by the cell's r attribute, e.g. "A1"; cells absent from the XML are absent here.
    QHash<QString, Cell> cells;
    QList<Column> columns;
    QHash<int, double> rowHeights; // rows given a height of their own, by number from 1
    // ySplit of a frozen pane; stays 0 when the sheet has no frozen pane.
    int frozenRows = 0;
    QString filterRef;
    QList<QString> xfNumberFormat; // per cellXfs index
    // Parallel to xfNumberFormat: whether the font an xf refers to has a b element.
    QList<bool> xfBold;

    // Returns false with error set when the sheet or styles entry cannot be read, or when the
    // sheet XML is malformed.
    bool load(const QString& path, QString* error)
    {
        QByteArray sheet, styles, strings;
        if (!ZipArchive::readEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &sheet, error) ||
            !ZipArchive::readEntry(path, QStringLiteral("xl/styles.xml"), &styles, error))
            return false;
        // A workbook without text has no shared strings.
        QString ignored;
        // A separate error string keeps a missing sharedStrings.xml from overwriting or failing
        // the caller's error.
        if (!ZipArchive::readEntry(path, QStringLiteral("xl/sharedStrings.xml"), &strings, &ignored))
            strings.clear();
        QStringList shared;
        {
            QXmlStreamReader x(strings);
            while (!x.atEnd())
                if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                    shared << x.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        {
            // Built-in format ids have no numFmt element, so 0 and 14 are seeded here. Any other
            // undeclared id reads as an empty string through value().
            QHash<int, QString> formats = {{0, QString()}, {14, QStringLiteral("builtin14")}};
            QList<bool> fontBold;
            QXmlStreamReader x(styles);
            // inFont keeps b elements outside a font from counting. inXfs limits xf entries to
            // cellXfs, so cellStyleXfs entries do not shift the indices. Both rely on numFmts and
            // fonts coming before cellXfs, as the styles schema orders them.
            bool inFont = false, inXfs = false;
            while (!x.atEnd()) {
                const auto token = x.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    const auto n = x.name();
                    if (n == QLatin1String("numFmt"))
                        formats.insert(x.attributes().value("numFmtId").toInt(),
                                       x.attributes().value("formatCode").toString());
                    else if (n == QLatin1String("font")) {
                        inFont = true;
                        fontBold << false;
                    } else if (n == QLatin1String("b") && inFont)
                        fontBold.last() = true;
                    else if (n == QLatin1String("cellXfs"))
                        inXfs = true;
                    else if (n == QLatin1String("xf") && inXfs) {
                        xfNumberFormat << formats.value(x.attributes().value("numFmtId").toInt());
                        // A fontId outside the list reads as not bold.
                        xfBold << fontBold.value(x.attributes().value("fontId").toInt());
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    if (x.name() == QLatin1String("font"))
                        inFont = false;
                    else if (x.name() == QLatin1String("cellXfs"))
                        inXfs = false;
                }
            }
        }
        // ref and cell carry one c element's data from its start tag to its end tag.
        QXmlStreamReader x(sheet);
        QString ref;
        Cell cell;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == QLatin1String("c")) {
                    ref = a.value("r").toString();
                    cell = Cell{a.value("t").toString(), QString(), a.value("s").toInt()};
                } else if (n == QLatin1String("v") || n == QLatin1String("is")) {
                    // IncludeChildElements flattens an inline string's is/t (and rich-text runs)
                    // into one text.
                    cell.value = x.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (cell.type == QLatin1String("s"))
                        cell.value = shared.value(cell.value.toInt());
                } else if (n == QLatin1String("row") && a.hasAttribute("ht")) {
                    // Only rows with an ht attribute are recorded, so rowHeights holds just the
                    // rows given their own height.
                    rowHeights.insert(a.value("r").toInt(), a.value("ht").toDouble());
                } else if (n == QLatin1String("col")) {
                    columns << Column{a.value("min").toInt(), a.value("max").toInt(), a.value("width").toDouble(),
                                      a.value("hidden") == QLatin1String("1")};
                } else if (n == QLatin1String("pane") && a.value("state") == QLatin1String("frozen")) {
                    frozenRows = a.value("ySplit").toInt();
                } else if (n == QLatin1String("autoFilter")) {
                    filterRef = a.value("ref").toString();
                }
            } else if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) {
                // Stored at the end tag, so a cell with no v or is element is kept with an empty
                // value.
                cells.insert(ref, cell);
            }
        }
        // Only the sheet reader's error is reported here.
        if (x.hasError()) {
            *error = x.errorString();
            return false;
        }
        return true;
    }

    // An unknown reference gives an empty string.
    QString text(const QString& ref) const { return cells.value(ref).value; }
    bool isNumber(const QString& ref) const
    {
        const auto it = cells.constFind(ref);
        // A missing t attribute counts as a number, matching the spreadsheet default.
        return it != cells.constEnd() && (it->type.isEmpty() || it->type == QLatin1String("n"));
    }
    bool isText(const QString& ref) const
    {
        const auto it = cells.constFind(ref);
        return it != cells.constEnd() && (it->type == QLatin1String("s") || it->type == QLatin1String("inlineStr") ||
                                          it->type == QLatin1String("str"));
    }
    // A missing cell falls back to style 0, whose boldness comes from font 0.
    bool isBold(const QString& ref) const { return xfBold.value(cells.value(ref).style); }
    QString numberFormat(const QString& ref) const { return xfNumberFormat.value(cells.value(ref).style); }

    // Column letters (from 1) that are hidden.
    QStringList hiddenColumns() const
    {
        QStringList out;
        // Each hidden range is expanded letter by letter, so min 2, max 4 hidden gives B, C, D in
        // file order.
        for (const Column& c : columns)
            for (int i = c.min; i <= c.max; ++i)
                if (c.hidden)
                    out << letter(i);
        return out;
    }
    double width(int column) const
    {
        // The first range containing the column wins; 0 when no col element covers it.
        for (const Column& c : columns)
            if (column >= c.min && column <= c.max)
                return c.width;
        return 0;
    }
    static QString letter(int column)
    {
        QString s;
        // Bijective base 26. For 28: (28-1)%26 = 1 gives 'B', then n = 27/26 = 1 gives 'A', so
        // "AB". For 26: 25%26 gives 'Z', then n = 0, so "Z".
        for (int n = column; n > 0; n = (n - 1) / 26)
            s.prepend(QChar('A' + (n - 1) % 26));
        return s;
    }
};

} // namespace tavrel::test
