/*
 * Imports the rows of one workbook sheet into a database table. read opens the workbook and takes
 * the first row that forEachRow reports as the headings. It matches each configured ImportColumn,
 * or every column when wholeSheet is set, to a source index, and converts each later row with
 * convert, dropping empty and duplicate rows. store inserts the converted rows in one transaction,
 * running the prepare and followUp callbacks inside it, and reports the rowid range; run chains
 * read and store. preferredWorkbook picks between an .xlsx and an .xls copy. emptySheet clears the
 * imported rows from the workbook, using the sheet name and heading row that read recorded.
 */
#include "office/SheetImport.h"

#include "office/SheetRowsClear.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/SqliteStatement.h"
#include "store/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cmath>

namespace tavrel {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool blank(const QVariant& cell)
{
    // Only null and all-whitespace text are blank; a zero, a false or a date never is.
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
}

bool wholeNumber(double d, qint64* n)
{
    // The 9e15 bound is below 2^53, so every whole double within it is exact and fits the cast.
    // 12.0 gives 12, while 12.5, NaN and infinity give false.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    *n = static_cast<qint64>(d);
    return true;
}

QString quoted(const QVariant& cell)
{
    return QLatin1Char('"') + cell.toString() + QLatin1Char('"');
}

// A line of converted values as one text, so that identical lines are found
// by hashing. The type goes in too: the number 12 and the text "12" differ.
QString lineKey(const QVariantList& values)
{
    QString key;
    for (const QVariant& v : values) {
        // The type id comes first, so null (0) and a text never give the same key.
        key += QString::number(v.isNull() ? 0 : v.typeId());
        key += QLatin1Char('\x1e');
        if (!v.isNull())
            key += v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString();
        key += QLatin1Char('\x1f');
    }
    return key;
}

} // namespace

bool SheetImport::convert(const QVariant& cell, ImportColumn::Kind kind, QVariant* value, QString* why)
{
    *value = QVariant();
    // Spreadsheet errors are refused before the blank test, in every kind.
    if (SheetTable::isError(cell)) {
        *why = QStringLiteral("the cell holds the spreadsheet error %1").arg(SheetTable::errorText(cell));
        return false;
    }
    if (blank(cell))
        return true;
    const int type = cell.typeId();
    switch (kind) {
    case ImportColumn::Kind::Cell:
        // For Cell, only booleans, date-times and times are turned into numbers or text; the rest
        // is bound as read.
        switch (type) {
        case QMetaType::Bool:
            *value = qint64(cell.toBool() ? 1 : 0);
            break;
        case QMetaType::QDateTime:
            *value = cell.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            break;
        case QMetaType::QTime:
            *value = cell.toTime().toString(QStringLiteral("HH:mm:ss"));
            break;
        default:
            *value = cell; // whole numbers, numbers, text and dates bind as they are
        }
        return true;
    case ImportColumn::Kind::Text:
        switch (type) {
        case QMetaType::LongLong:
            *value = QString::number(cell.toLongLong());
            break;
        case QMetaType::Double:
            *value = QString::number(cell.toDouble(), 'g', 15);
            break;
        case QMetaType::Bool:
            *value = cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            break;
        case QMetaType::QDate:
            *value = DateText::toDisplay(cell.toDate());
            break;
        case QMetaType::QDateTime: {
            const QDateTime t = cell.toDateTime();
            *value = DateText::toDisplay(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
            break;
        }
        case QMetaType::QTime:
            *value = cell.toTime().toString(QStringLiteral("HH:mm:ss"));
            break;
        default:
            *value = cell.toString();
        }
        return true;
    case ImportColumn::Kind::Number:
    case ImportColumn::Kind::Decimal: {
        double d = 0;
        bool ok = false;
        if (type == QMetaType::LongLong) {
            if (kind == ImportColumn::Kind::Number) {
                *value = cell.toLongLong();
                return true;
            }
            d = static_cast<double>(cell.toLongLong());
            ok = true;
        } else if (type == QMetaType::Double) {
            d = cell.toDouble();
            ok = true;
        } else if (type == QMetaType::QString) {
            const QString text = cell.toString().trimmed();
            // The C locale is tried first ("1.5"), then the user's locale, so "1,5" also parses
            // where a comma is the decimal sign. Other types, such as a boolean, fall through with
            // ok false.
            d = QLocale::c().toDouble(text, &ok);
            if (!ok)
                d = QLocale().toDouble(text, &ok);
        }
        if (!ok) {
            *why = QStringLiteral("%1 is not a number").arg(quoted(cell));
            return false;
        }
        if (kind == ImportColumn::Kind::Decimal) {
            *value = d;
            return true;
        }
        // Number requires a whole value: "3.0" gives 3, while "3.5" is refused with the cell
        // quoted.
        qint64 n = 0;
        if (!wholeNumber(d, &n)) {
            *why = QStringLiteral("%1 is not a whole number").arg(quoted(cell));
            return false;
        }
        *value = n;
        return true;
    }
    case ImportColumn::Kind::Date: {
        QDate date;
        if (type == QMetaType::QDate)
            date = cell.toDate();
        else if (type == QMetaType::QDateTime)
            date = cell.toDateTime().date();
        else if (type == QMetaType::QString) {
            const QString text = cell.toString().trimmed();
            // The display format is tried before ISO; numbers and other types are refused.
            date = DateText::fromDisplay(text);
            if (!date.isValid())
                date = QDate::fromString(text, Qt::ISODate);
        }
        if (!date.isValid()) {
            *why = QStringLiteral("%1 is not a date").arg(quoted(cell));
            return false;
        }
        *value = date;
        return true;
    }
    }
    return true;
}

bool SheetImport::read(ImportRows* out, QString* error) const
{
    *out = ImportRows();
    WorkbookReader reader;
    if (!reader.open(workbookPath, error))
        return false;
    // The sheet's rows are converted as they arrive: only the converted ones
    // are kept, never a copy of the sheet besides them.
    QList<int> sources;
    // Fills out->columns and sources in step, so sources.at(c) is the sheet column for output
    // column c. With wholeSheet, every heading cell becomes a Cell column, and a blank heading is
    // named by its column letter name. Otherwise a configured heading that the sheet lacks fails
    // the read.
    auto takeHeadings = [&](const QVariantList& cells, QString* refused) {
        for (const QVariant& v : cells)
            out->headings << v.toString().trimmed();
        if (wholeSheet) {
            for (int c = 0; c < out->headings.size(); ++c) {
                const QString heading = out->headings.at(c);
                const QString name = heading.isEmpty() ? WorkbookReader::columnName(c) : heading;
                out->columns << ImportColumn{name, name, ImportColumn::Kind::Cell};
                sources << c;
            }
            return true;
        }
        SheetTable headings;
        headings.headings = out->headings;
        for (const ImportColumn& c : columns) {
            const int source = headings.column(c.heading);
            if (source < 0) {
                *refused = QStringLiteral("The sheet %1 of %2 has no column headed \"%3\".")
                               .arg(sheet, shown(workbookPath), c.heading);
                return false;
            }
            out->columns << c;
            sources << source;
        }
        return true;
    };
    QSet<QString> seen;
    auto takeRow = [&](int rowNumber, const QVariantList& cells, QString* refused) {
        QVariantList values;
        values.reserve(out->columns.size());
        bool empty = true;
        for (qsizetype c = 0; c < out->columns.size(); ++c) {
            const int source = sources.at(c);
            // A row shorter than the headings gives null for the missing cells.
            const QVariant cell = source < cells.size() ? cells.at(source) : QVariant();
            QVariant value;
            QString why;
            // The first cell that fails to convert ends the whole read, naming the row and the
            // heading.
            if (!convert(cell, out->columns.at(c).kind, &value, &why)) {
                *refused = QStringLiteral("Row %1, column %2: %3").arg(rowNumber).arg(out->headings.at(source), why);
                return false;
            }
            empty = empty && value.isNull();
            values << value;
        }
        // Rows that convert to all null are counted but not kept. After them, rows whose key was
        // seen before are counted as duplicates, and the first one is kept with its sheet row
        // number.
        if (empty) {
            ++out->emptyRows;
            return true;
        }
        const QString key = lineKey(values);
        if (seen.contains(key)) {
            ++out->duplicateRows;
            return true;
        }
        seen.insert(key);
        out->rows << values;
        out->rowNumbers << rowNumber;
        return true;
    };
    bool heading = true;
    QString refused;
    const bool read = reader.forEachRow(
        sheet,
        [&](int rowNumber, const QVariantList& cells) {
            if (!heading)
                return takeRow(rowNumber, cells, &refused);
            heading = false;
            // The heading row's number is kept for emptySheet, which clears below it.
            out->headingRow = rowNumber;
            return takeHeadings(cells, &refused);
        },
        error);
    if (!read)
        return false;
    // A sheet with no rows still goes through takeHeadings. With wholeSheet this gives no columns;
    // otherwise any configured column is refused.
    if (heading) // an empty sheet: no headings at all
        takeHeadings({}, &refused);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    out->sheetName = sheet;
    // The sheet's own spelling is looked up: a trimmed, case-insensitive match is taken, and an
    // exact match ends the search. For "log " and a sheet "Log", sheetName becomes "Log".
    for (const QString& name : reader.sheetNames()) {
        if (name.trimmed().compare(sheet.trimmed(), Qt::CaseInsensitive) == 0) {
            out->sheetName = name;
            if (name == sheet)
                break;
        }
    }
    return true;
}

bool SheetImport::store(Database& db, const ImportRows& rows, Stored* stored, QString* error) const
{
    Stored result;
    auto failed = [&](const QString& why) {
        *error = why;
        return false;
    };
    Transaction transaction(db);
    if (!transaction.isActive())
        return failed(db.lastError());
    // prepare runs inside the transaction before any insert and writes its own error.
    if (prepare && !prepare(db, rows, result, error))
        return false;
    QStringList names, marks;
    for (const ImportColumn& c : rows.columns) {
        names << quotedName(c.column);
        // Parameters are numbered ?1 to ?n in column order, matching the order of each row's
        // values. Derived columns follow with their expression as written.
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    for (const Derived& d : derived) {
        names << d.column;
        marks << d.expression;
    }
    if (!rows.rows.isEmpty()) {
        SqliteStatement insert(db.handle(),
                               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        if (!insert.isValid())
            return failed(db.describe(insert.error()));
        for (const QVariantList& values : rows.rows) {
            if (!insert.bindAll(values) || !insert.run())
                return failed(db.describe(insert.error()));
            // Resetting after each row lets the same statement be bound again for the next row.
            insert.reset();
            const qint64 id = sqlite3_last_insert_rowid(db.handle());
            // The ids are tracked as a minimum and a maximum, so the range still covers every row
            // if rowids are not given in rising order.
            result.firstRowId = result.inserted == 0 ? id : qMin(result.firstRowId, id);
            result.lastRowId = qMax(result.lastRowId, id);
            ++result.inserted;
        }
    }
    // followUp sees result with the inserted count and rowid range, inside the same transaction.
    if (followUp && !followUp(db, rows, result, error))
        return false;
    if (!transaction.commit())
        return failed(db.lastError());
    // *stored is written only after a successful commit.
    if (stored)
        *stored = result;
    return true;
}

bool SheetImport::run(Database& db, Stored* stored, QString* error) const
{
    ImportRows rows;
    return read(&rows, error) && store(db, rows, stored, error);
}

QString SheetImport::quotedName(const QString& name)
{
    // Inner double quotes are doubled: my"col gives "my""col".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString SheetImport::lockFileOf(const QString& workbookPath)
{
    const QFileInfo info(workbookPath);
    const QDir dir = info.absoluteDir();
    // Two lock-file name patterns are looked for beside the workbook. The path of the first one
    // that exists is returned, or an empty text if none does.
    for (const QString& name :
         {QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'), QStringLiteral("~$") + info.fileName()}) {
        if (QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
    return {};
}

namespace {

// Whether the sheet has a row below its headings; a workbook that cannot be
// read counts as one with rows, so that the import says what is wrong with it.
bool holdsRows(const QString& path, const QString& sheet)
{
    WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error))
        return true;
    int rows = 0;
    // The callback stops after the second row, so rows of 2 or more means a heading row plus at
    // least one data row.
    if (!reader.forEachRow(
            sheet, [&rows](int, const QVariantList&) { return ++rows < 2; }, &error))
        return true;
    return rows >= 2;
}

} // namespace

QString SheetImport::preferredWorkbook(const QString& xlsxPath, const QString& xlsPath, const QString& sheet)
{
    const QFileInfo xlsx(xlsxPath);
    const QFileInfo xls(xlsPath);
    // If only one file exists, it is taken. When neither exists, the xlsx path is returned.
    if (!xls.exists())
        return xlsxPath;
    if (!xlsx.exists())
        return xlsPath;
    const bool xlsxRows = holdsRows(xlsxPath, sheet);
    const bool xlsRows = holdsRows(xlsPath, sheet);
    // If only one workbook holds data rows, it wins. Otherwise the more recently modified one
    // wins, and a tie goes to the xlsx.
    if (xlsxRows != xlsRows)
        return xlsRows ? xlsPath : xlsxPath;
    return xls.lastModified() > xlsx.lastModified() ? xlsPath : xlsxPath;
}

bool SheetImport::emptySheet(const QString& workbookPath, const ImportRows& rows, QString* error)
{
    const QFileInfo info(workbookPath);
    if (info.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        *error = QStringLiteral("Workbooks in the Excel 97-2003 format (.xls) are read but never written; delete the "
                                "imported rows of %1 in the spreadsheet program.")
                     .arg(shown(workbookPath));
        return false;
    }
    // The owner's write permission is the file's read-only mark, also for a
    // user the system would let write anyway.
    if (AtomicFile::markedReadOnly(workbookPath)) {
        *error = QStringLiteral("The workbook %1 is read-only.").arg(shown(workbookPath));
        return false;
    }
    if (!lockFileOf(workbookPath).isEmpty()) {
        *error = QStringLiteral("The workbook %1 is open in another program.").arg(shown(workbookPath));
        return false;
    }
    // rows must come from read, since the clear uses the resolved sheetName and the recorded
    // headingRow.
    return SheetRowsClear::clearBelow(workbookPath, rows.sheetName, rows.headingRow, error);
}

} // namespace tavrel
