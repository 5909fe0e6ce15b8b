/*
 * Reads a workbook's sheets as rows of QVariant cells, from an .xlsx package or an .xls file
 * chosen by the file's first bytes. open fills Private afresh: for .xlsx the sheet names and
 * parts, shared strings and the styles that show dates or times, for .xls an XlsCellProcess.
 * forEachRow needs a successful open; it streams one sheet, handing each non-empty row with its
 * one-based number to a callback that stops the read by returning false. readSheet and readRows
 * collect rows through forEachRow, and readTable opens, reads and checks the required headings in
 * one call.
 */
#include "office/WorkbookReader.h"

#include "office/SheetCells.h"
#include "office/XlsCellProcess.h"
#include "office/XlsFormulaValues.h"
#include "office/ZipArchive.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>
#include <QXmlStreamReader>

namespace tavrel {

using namespace sheetcells;

namespace {

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The largest sheet any spreadsheet program makes: columns A to XFD, rows
// 1 to 1,048,576. A cell beyond them is damage (or a file made to make the
// reader pad a row to millions of cells).
constexpr int kLastColumn = 16383;
constexpr int kLastRow = 1048576;

bool sameName(const QString& a, const QString& b)
{
    // Example: " Sales " matches "sales".
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Places a non-empty cell; row holds the cells placed so far. Empty cells
// are never stored: a styled row at the bottom of the sheet, or a styled
// cell far to the right, costs nothing.
void place(QVariantList& row, int column, const QVariant& cell)
{
    // Negative columns, nulls and empty strings are never stored, so a row with only such cells
    // stays empty and is not handed over.
    if (column < 0 || cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().isEmpty()))
        return;
    // A later cell for a column already placed replaces the earlier one.
    if (column < row.size()) {
        row[column] = cell;
        return;
    }
    // Gaps are padded with null QVariants: placing a cell at column 3 of an empty row gives [null,
    // null, null, cell].
    while (row.size() < column)
        row << QVariant();
    row << cell;
}

} // namespace

int SheetTable::column(const QString& heading) const
{
    // An exact heading wins over one equal only after trimming and case folding.
    const int exact = static_cast<int>(headings.indexOf(heading));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < headings.size(); ++i)
        if (sameName(headings.at(i), heading))
            return i;
    return -1;
}

struct WorkbookReader::Private
{
    QString path;
    bool xls = false;
    std::unique_ptr<XlsCellProcess> freexl; // .xls
    // .xlsx
    QStringList names;
    QHash<QString, QString> sheetParts; // sheet name -> part in the package
    QStringList sharedStrings;
    QHash<int, Shown> timeStyles; // cell style indexes that show dates or times

    bool openXlsx(QString* error);
    bool openXls(QString* error);
    int sheetIndex(const QString& name) const;
    bool readSharedStrings(QString* error);
    bool forEachXlsxRow(const QString& part, const RowFunction& row, QString* error);
    bool forEachXlsRow(int index, const RowFunction& row, QString* error);
};

WorkbookReader::WorkbookReader() : d(std::make_unique<Private>()) {}
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::open(const QString& path, QString* error)
{
    // A fresh Private on each open, so nothing of a workbook opened before remains.
    d = std::make_unique<Private>();
    d->path = path;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The workbook %1 cannot be found.").arg(shownName(path));
        return false;
    }
    QByteArray magic;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The workbook %1 cannot be read: %2").arg(shownName(path), f.errorString());
            return false;
        }
        magic = f.read(8);
    }
    // The zip local header signature marks .xlsx and the compound-file signature marks .xls; only
    // 8 bytes are read, so a shorter file matches neither.
    if (magic.startsWith("PK\x03\x04"))
        return d->openXlsx(error);
    if (magic.startsWith("\xD0\xCF\x11\xE0"))
        return d->openXls(error);
    *error = QStringLiteral("%1 is not an Excel workbook (.xlsx or .xls).").arg(shownName(path));
    return false;
}

bool WorkbookReader::Private::openXlsx(QString* error)
{
    QByteArray workbook, rels;
    // Fixed part paths are used rather than the root relationships; an error from either read is
    // replaced by the not-a-workbook message.
    if (!ZipArchive::readEntry(path, QStringLiteral("xl/workbook.xml"), &workbook, error) ||
        !ZipArchive::readEntry(path, QStringLiteral("xl/_rels/workbook.xml.rels"), &rels, error)) {
        *error = QStringLiteral("%1 is not an Excel workbook (.xlsx or .xls).").arg(shownName(path));
        return false;
    }
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            QString target = r.attributes().value(QStringLiteral("Target")).toString();
            // Targets are relative to xl/ unless absolute; an absolute one loses its leading slash
            // to become a part name.
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(r.attributes().value(QStringLiteral("Id")).toString(), target);
        }
    }
    QXmlStreamReader w(workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
            const QString name = w.attributes().value(QStringLiteral("name")).toString();
            QString id;
            for (const QXmlStreamAttribute& a : w.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            names << name;
            // Names map to parts through the r:id; a duplicate name keeps the last part, and an id
            // without a relationship gives an empty part name.
            sheetParts.insert(name, targets.value(id));
        }
    }
    // styles.xml is optional: its read error goes to ignored, leaving every number shown as a
    // number.
    QString ignored;
    if (!readSharedStrings(error))
        return false;
    QByteArray styles;
    if (ZipArchive::readEntry(path, QStringLiteral("xl/styles.xml"), &styles, &ignored)) {
        QHash<int, QString> customFormats;
        QXmlStreamReader s(styles);
        bool inCellXfs = false;
        int index = 0;
        while (!s.atEnd()) {
            s.readNext();
            // Custom formats are collected as they come; the schema puts numFmts before cellXfs,
            // so each xf finds its format already known.
            if (s.isStartElement() && s.name() == QLatin1String("numFmt"))
                customFormats.insert(s.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                     s.attributes().value(QStringLiteral("formatCode")).toString());
            else if (s.isStartElement() && s.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (s.isEndElement() && s.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && s.isStartElement() && s.name() == QLatin1String("xf")) {
                // index counts only xf elements inside cellXfs, matching the s attribute of cells;
                // xf elements elsewhere are kept out by inCellXfs.
                const int id = s.attributes().value(QStringLiteral("numFmtId")).toInt();
                const Shown shown = shownAs(id, customFormats.value(id));
                if (shown != Shown::Number)
                    timeStyles.insert(index, shown);
                ++index;
            }
        }
    }
    return true;
}

// The shared strings are parsed as they are inflated: only the strings are
// kept, not the XML around them.
bool WorkbookReader::Private::readSharedStrings(QString* error)
{
    ZipEntryDevice device;
    QString why;
    if (!device.openEntry(path, QStringLiteral("xl/sharedStrings.xml"), &why)) {
        if (device.missing())
            return true; // a workbook without text has none
        *error = why;
        return false;
    }
    QXmlStreamReader s(&device);
    QString current;
    bool inItem = false;
    while (!s.atEnd()) {
        s.readNext();
        // Each si is one string whose position in the list is its number; rich text splits it over
        // several t elements, which are joined.
        if (s.isStartElement() && s.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (s.isStartElement() && s.name() == QLatin1String("t") && inItem) {
            current += s.readElementText();
        } else if (s.isEndElement() && s.name() == QLatin1String("si")) {
            sharedStrings << current;
            inItem = false;
        }
    }
    // A failure of the inflating device is reported before any XML error it would cause.
    if (!device.failure().isEmpty()) {
        *error = device.failure();
        return false;
    }
    if (s.hasError()) {
        *error = QStringLiteral("The workbook %1 is damaged: its part xl/sharedStrings.xml cannot be read (%2).")
                     .arg(shownName(path), s.errorString());
        return false;
    }
    return device.finish(error);
}

bool WorkbookReader::Private::openXls(QString* error)
{
    freexl = std::make_unique<XlsCellProcess>(path);
    if (!freexl->open(&names, error))
        return false;
    xls = true;
    return true;
}

QStringList WorkbookReader::sheetNames() const
{
    return d->names;
}

bool WorkbookReader::readSheet(const QString& name, SheetTable* table, QString* error)
{
    SheetTable read;
    // The first row handed over, the first non-empty one, becomes the headings; empty rows above
    // it never arrive.
    bool heading = true;
    const bool ok = forEachRow(
        name,
        [&](int number, const QVariantList& cells) {
            if (heading) {
                for (const QVariant& v : cells)
                    read.headings << v.toString().trimmed();
                read.headingRow = number;
                heading = false;
                return true;
            }
            QVariantList row = cells;
            // Rows are padded to the heading count so every heading's column indexes into them;
            // longer rows are kept whole.
            while (row.size() < read.headings.size())
                row << QVariant();
            read.rows << row;
            read.rowNumbers << number;
            return true;
        },
        error);
    // The caller's table is written only on success, so a failed read leaves it as it was.
    if (!ok)
        return false;
    *table = std::move(read);
    return true;
}

bool WorkbookReader::readRows(const QString& name, QList<QVariantList>* rows, QList<int>* rowNumbers, QString* error)
{
    QList<QVariantList> read;
    QList<int> numbers;
    const bool ok = forEachRow(
        name,
        [&](int number, const QVariantList& cells) {
            read << cells;
            numbers << number;
            return true;
        },
        error);
    if (!ok)
        return false;
    *rows = std::move(read);
    *rowNumbers = std::move(numbers);
    return true;
}

int WorkbookReader::Private::sheetIndex(const QString& name) const
{
    // Exact name first, then the first that matches after trimming and case folding; -1 when none
    // does.
    int index = static_cast<int>(names.indexOf(name));
    for (int i = 0; index < 0 && i < names.size(); ++i)
        if (sameName(names.at(i), name))
            index = i;
    return index;
}

bool WorkbookReader::forEachRow(const QString& name, const RowFunction& row, QString* error)
{
    const int index = d->sheetIndex(name);
    if (index < 0) {
        *error = QStringLiteral("The workbook %1 has no sheet named %2.").arg(shownName(d->path), name);
        return false;
    }
    return d->xls ? d->forEachXlsRow(index, row, error)
                  : d->forEachXlsxRow(d->sheetParts.value(d->names.at(index)), row, error);
}

bool WorkbookReader::Private::forEachXlsxRow(const QString& part, const RowFunction& handOver, QString* error)
{
    ZipEntryDevice device;
    if (!device.openEntry(path, part, error))
        return false;
    // The part is parsed as it inflates, so a large sheet is never held whole.
    QXmlStreamReader r(&device);
    QVariantList row;
    int rowNumber = 0;
    int nextColumn = 0;
    bool stopped = false;
    QString damage;
    auto damaged = [&](const QString& why) {
        damage = QStringLiteral("The workbook %1 is damaged: its part %2 %3.").arg(shownName(path), part, why);
        stopped = true;
    };
    while (!stopped && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            const QStringView given = r.attributes().value(QStringLiteral("r"));
            const qint64 number = given.toLongLong();
            // A missing or non-positive r takes the row after the previous one; a huge one is
            // capped at kLastRow + 1 before the int cast, so r="99999999999" becomes 1048577 and
            // is reported as past the last row.
            rowNumber = number > 0 ? static_cast<int>(qMin<qint64>(number, kLastRow + 1)) : rowNumber + 1;
            if (rowNumber > kLastRow) {
                damaged(QStringLiteral("has a row numbered %1, past the last row (1,048,576)").arg(given));
                break;
            }
            nextColumn = 0;
            row.clear();
        } else if (r.isEndElement() && r.name() == QLatin1String("row")) {
            // Rows with no stored cell are not handed over; a false from the callback stops the
            // loop.
            if (!row.isEmpty())
                stopped = !handOver(rowNumber, row);
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = r.attributes();
            const QStringView reference = a.value(QStringLiteral("r"));
            // A cell without r takes the column after the previous cell, counting from 0 again in
            // each row.
            const int column = reference.isEmpty() ? nextColumn : columnOf(reference);
            if (column > kLastColumn) {
                damaged(QStringLiteral("has a cell %1 past the last column (XFD)").arg(reference));
                break;
            }
            nextColumn = column + 1;
            const QString type = a.value(QStringLiteral("t")).toString();
            const int style = a.value(QStringLiteral("s")).toInt();
            QString value;
            QString inlineText;
            // Reads to the cell's end tag, keeping the last v and joining every t, so rich inline
            // text comes out whole.
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("v"))
                    value = r.readElementText();
                else if (r.isStartElement() && r.name() == QLatin1String("t"))
                    inlineText += r.readElementText();
            }
            QVariant cell;
            // A shared-string cell must name an index inside sharedStrings; anything else, an
            // empty v included, is damage.
            if (type == QLatin1String("s")) {
                bool isIndex = false;
                const int index = value.toInt(&isIndex);
                if (!isIndex || index < 0 || index >= sharedStrings.size()) {
                    damaged(QStringLiteral("refers to text number %1, which xl/sharedStrings.xml does not hold")
                                .arg(value.isEmpty() ? QStringLiteral("(none)") : value));
                    break;
                }
                cell = sharedStrings.at(index);
            } else if (type == QLatin1String("inlineStr"))
                cell = inlineText;
            else if (type == QLatin1String("str"))
                cell = value;
            else if (type == QLatin1String("e"))
                cell = QVariant::fromValue(CellError{value.trimmed()});
            else if (type == QLatin1String("b"))
                cell = value == QLatin1String("1");
            else if (type == QLatin1String("d"))
                cell = fromIsoText(value);
            else if (!value.isEmpty()) {
                // A number in a style found in timeStyles becomes a date or time through that
                // style's Shown; any other goes to wholeOrFraction.
                const double number = value.toDouble();
                const auto shown = timeStyles.constFind(style);
                cell = shown != timeStyles.constEnd() ? fromSerial(number, *shown) : wholeOrFraction(number);
            }
            place(row, column, cell);
        }
    }
    // Damage found in the cells takes precedence over any device or XML error.
    if (!damage.isEmpty()) {
        *error = damage;
        return false;
    }
    // A stop asked for by the callback ends the read successfully without checking the rest of the
    // part.
    if (stopped)
        return true;
    if (!device.failure().isEmpty()) {
        *error = device.failure();
        return false;
    }
    if (r.hasError()) {
        *error = QStringLiteral("The workbook %1 is damaged: %2").arg(shownName(path), r.errorString());
        return false;
    }
    return device.finish(error);
}

bool WorkbookReader::Private::forEachXlsRow(int index, const RowFunction& handOver, QString* error)
{
    int sheetRows = 0;
    int columns = 0;
    if (!freexl->startSheet(index, &sheetRows, &columns, error))
        return false;
    // FreeXL gives formulas as empty cells and TRUE, FALSE and errors as
    // numbers; the workbook's own records say what they hold.
    XlsFormulaValues own;
    if (!own.read(path, index, error))
        return false;
    // The sheet's extent is the larger of what FreeXL and the formula records report, so formulas
    // past FreeXL's range are still read.
    const int lastRow = qMax(sheetRows, own.rowCount());
    const int lastColumn = qMax(columns, own.columnCount());
    XlsCellStream::Cell next;
    bool haveNext = false;
    bool ended = false;
    // Takes the next cell FreeXL read, unless one is waiting or all came.
    const auto pull = [&] {
        if (haveNext || ended)
            return true;
        switch (freexl->next(&next)) {
        case XlsCellStream::Next::Cell:
            haveNext = true;
            return true;
        case XlsCellStream::Next::End:
            ended = true;
            return true;
        case XlsCellStream::Next::Broken:
            break;
        }
        *error = freexl->error();
        return false;
    };
    QVarLengthArray<QVariant, 64> read;
    QVariantList row;
    // Cells are taken in row order: each pass takes the waiting cells of row r and leaves the
    // first cell of a later row waiting for its own pass.
    for (int r = 0; r < lastRow; ++r) {
        read.clear();
        while (true) {
            if (!pull())
                return false;
            if (!haveNext || next.row != r)
                break;
            read.resize(next.column + 1);
            read[next.column] = std::move(next.value);
            haveNext = false;
        }
        row.clear();
        for (int c = 0; c < lastColumn; ++c) {
            QVariant cell;
            // The workbook's own formula values take precedence over FreeXL's cell; a formula with
            // no known value stops the whole read, naming that cell.
            switch (own.cell(r, c, &cell)) {
            case XlsFormulaValues::Found::Value:
                place(row, c, cell);
                continue;
            case XlsFormulaValues::Found::Unknown:
                *error = QStringLiteral("Row %1, column %2 of the sheet %3 holds a formula whose value the workbook %4 "
                                        "does not hold. Open the workbook in the spreadsheet program and save it as "
                                        "an Excel workbook (.xlsx), then import that.")
                             .arg(r + 1)
                             .arg(WorkbookReader::columnName(c), names.at(index), shownName(path));
                return false;
            case XlsFormulaValues::Found::None:
                break;
            }
            if (c < read.size())
                place(row, c, read.at(c));
        }
        // Row numbers are handed over one-based; a false from the callback ends the read
        // successfully without draining FreeXL.
        if (!row.isEmpty() && !handOver(r + 1, row))
            return true;
    }
    // The whole sheet counts only when the reader got to its end.
    while (!ended) {
        if (!pull())
            return false;
        // A cell still waiting after the last row lies outside the sheet's extent, and the read
        // fails with the reader's error.
        if (haveNext) {
            *error = freexl->error();
            return false;
        }
    }
    return true;
}

bool WorkbookReader::readTable(const QString& path, const QString& sheet, const QStringList& requiredHeadings,
                               SheetTable* table, QString* error)
{
    WorkbookReader reader;
    if (!reader.open(path, error) || !reader.readSheet(sheet, table, error))
        return false;
    for (const QString& heading : requiredHeadings) {
        // Headings are checked the way column() matches them, so "amount" finds a heading "Amount
        // ".
        if (table->column(heading) < 0) {
            *error =
                QStringLiteral("The sheet %1 of %2 has no column headed \"%3\".").arg(sheet, shownName(path), heading);
            return false;
        }
    }
    return true;
}

QString WorkbookReader::columnName(int column)
{
    QString name;
    // Bijective base 26 from a zero-based column: 27 gives n = 28, letter B, then n = 1, letter A,
    // so AB; 0 gives A.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace tavrel
