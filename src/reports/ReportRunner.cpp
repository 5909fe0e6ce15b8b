/*
 * Runs a report's SQLite query and turns each row's cells into typed values, either as QVariants
 * for a visitor (forEachRow, used by the printer) or written straight into a WorkbookStream sheet
 * (write). Cursor prepares and binds the statement, fills in or checks the column descriptions,
 * and records which columns are written and which one groups. Both paths then step through it with
 * next() and check isValid() afterwards to tell the end of the rows from an engine failure. Stored
 * text becomes a date or a number by each column's kind, using parseStoredDate and parseNumber.
 * run() and writeFromFile() choose a database and a file around write().
 */
#include "reports/ReportRunner.h"

#include "office/Desktop.h"
#include "office/WorkbookStream.h"
#include "office/WorkbookWriter.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QUrl>

#define SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include <cstdlib>

namespace tavrel {

namespace {

// Reads exactly count ASCII digits as a decimal value, or returns -1 at any other byte: "2026"
// gives 2026, "20a6" gives -1.
int digits(const unsigned char* s, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// "2026-03-04", "2026-03-04T09:30" or "2026-03-04 09:30:15", as stored;
// false for anything else.
bool parseStoredDate(const unsigned char* s, int bytes, QDate* date, QTime* time)
{
    // The length test runs first, so s[4] and s[7] are read only when at least 10 bytes exist.
    if (bytes < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
    // QDate::isValid rejects impossible days such as 2026-02-30.
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return false;
    *date = QDate(y, m, d);
    *time = QTime();
    // Exactly 10 bytes means a date alone, and the time stays invalid; lengths 11 to 15 fail at
    // the next test.
    if (bytes == 10)
        return true;
    // "2026-03-04T09:30" is 16 bytes, with the separator at index 10 and the colon at 13.
    if (bytes < 16 || (s[10] != 'T' && s[10] != ' ') || s[13] != ':')
        return false;
    const int h = digits(s + 11, 2), min = digits(s + 14, 2);
    int sec = 0;
    // Seconds are read only when 19 or more bytes exist and index 16 is a colon; otherwise they
    // count as 0. Bytes after the parsed fields are not examined.
    if (bytes >= 19 && s[16] == ':')
        sec = digits(s + 17, 2);
    if (h < 0 || min < 0 || sec < 0 || !QTime::isValid(h, min, sec))
        return false;
    *time = QTime(h, min, sec);
    return true;
}

// A number stored as text in a number column ("12", "3.5").
bool parseNumber(const unsigned char* s, int bytes, double* value)
{
    if (bytes <= 0)
        return false;
    const char* begin = reinterpret_cast<const char*>(s);
    char* end = nullptr;
    *value = std::strtod(begin, &end);
    // The text counts as a number only if strtod used every byte: "12" and "3.5" pass, while "12
    // kg" stays text.
    return end == begin + bytes;
}

// The report's query, prepared and checked against its description.
class Cursor
{
public:
    // Each failure below sets m_error and stops construction, which makes isValid() false.
    Cursor(const ReportDescription& report, Database& db) : m_statement(db.handle(), report.sql)
    {
        if (!m_statement.isValid()) {
            m_error = ReportRunner::queryError(m_statement.error());
            return;
        }
        if (!m_statement.bindAll(report.params)) {
            m_error = ReportRunner::queryError(m_statement.error());
            return;
        }
        const int count = m_statement.columnCount();
        m_columns = report.columns;
        // With no described columns, they are made from the query's own column names and declared
        // types.
        if (m_columns.isEmpty()) {
            for (int c = 0; c < count; ++c) {
                ReportColumn column;
                column.heading = m_statement.columnName(c);
                // A table made at run time still says what its columns hold.
                const QString declared = m_statement.columnDeclaredType(c).toUpper();
                // A declared type starting with DATE, such as DATE or DATETIME, makes a Date
                // column; any other type gives Stored.
                column.kind = declared.startsWith(QLatin1String("DATE")) ? ReportKind::Date : ReportKind::Stored;
                m_columns << column;
            }
        } else if (m_columns.size() != count) {
            m_error = ReportRunner::queryError(
                QStringLiteral("the query gives %1 columns where the report has %2.").arg(count).arg(m_columns.size()));
            return;
        }
        // m_written holds query column indexes and m_headings their headings, in the same order.
        for (int c = 0; c < count; ++c)
            if (m_columns.at(c).inWorkbook) {
                m_written << c;
                m_headings << m_columns.at(c).heading;
            }
        // A case-insensitive match where a later column wins; m_group stays -1 if no column
        // matches.
        if (!report.groupHeading.isEmpty())
            for (int c = 0; c < count; ++c)
                if (m_columns.at(c).heading.compare(report.groupHeading, Qt::CaseInsensitive) == 0)
                    m_group = c;
    }

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const QList<ReportColumn>& columns() const { return m_columns; }
    const QList<int>& written() const { return m_written; }
    const QStringList& headings() const { return m_headings; }
    int groupColumn() const { return m_group; }
    sqlite3_stmt* handle() const { return m_statement.handle(); }

    // False at the end; then error() tells whether the engine failed.
    bool next()
    {
        if (m_statement.next())
            return true;
        // An error text after a false step means the engine failed, not that the rows ran out.
        if (!m_statement.error().isEmpty())
            m_error = ReportRunner::queryError(m_statement.error());
        return false;
    }

    QByteArray groupValue() const
    {
        if (m_group < 0)
            return {};
        // Compares raw text bytes, so numbers are compared in their text form; a NULL gives an
        // empty array.
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(handle(), m_group)),
                          sqlite3_column_bytes(handle(), m_group));
    }

    // The cell as the workbook gets it.
    QVariant typed(int c) const
    {
        sqlite3_stmt* st = handle();
        // The storage type is read before any text is fetched, so it reflects the value as stored.
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_NULL)
            return {};
        const ReportKind kind = m_columns.at(c).kind;
        // Any kind except Text keeps numeric storage as a number, and a Text column shows numbers
        // as their text.
        if (kind != ReportKind::Text && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
            // Integers keep full 64-bit precision here; write() sends every number as a double.
            if (type == SQLITE_INTEGER)
                return static_cast<qint64>(sqlite3_column_int64(st, c));
            return sqlite3_column_double(st, c);
        }
        const auto* text = sqlite3_column_text(st, c);
        const int bytes = sqlite3_column_bytes(st, c);
        if (kind == ReportKind::Date) {
            QDate date;
            QTime time;
            if (parseStoredDate(text, bytes, &date, &time))
                return time.isValid() && time != QTime(0, 0) ? QVariant(QDateTime(date, time)) : QVariant(date);
        } else if (kind == ReportKind::Number) {
            double number = 0;
            if (parseNumber(text, bytes, &number))
                return number;
        }
        // Stored columns, text that does not parse, and blobs all come back as UTF-8 text.
        return QString::fromUtf8(reinterpret_cast<const char*>(text), bytes);
    }

    // The same decision, written straight to the sheet without a QVariant.
    void write(WorkbookStream& out, int target, int c) const
    {
        sqlite3_stmt* st = handle();
        const int type = sqlite3_column_type(st, c);
        // NULL and blob cells are left empty in the sheet.
        if (type == SQLITE_NULL || type == SQLITE_BLOB)
            return;
        const ReportKind kind = m_columns.at(c).kind;
        if (kind != ReportKind::Text && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
            // Integers above 2^53 lose precision as doubles.
            out.writeNumber(target, sqlite3_column_double(st, c));
            return;
        }
        const auto* text = sqlite3_column_text(st, c);
        const int bytes = sqlite3_column_bytes(st, c);
        if (kind == ReportKind::Date) {
            QDate date;
            QTime time;
            if (parseStoredDate(text, bytes, &date, &time)) {
                if (time.isValid() && time != QTime(0, 0))
                    out.writeDateTime(target, QDateTime(date, time));
                else
                    out.writeDate(target, date);
                return;
            }
        } else if (kind == ReportKind::Number) {
            double number = 0;
            if (parseNumber(text, bytes, &number)) {
                out.writeNumber(target, number);
                return;
            }
        }
        out.writeUtf8(target, reinterpret_cast<const char*>(text), bytes);
    }

private:
    SqliteStatement m_statement;
    QString m_error;
    QList<ReportColumn> m_columns;
    QList<int> m_written;
    QStringList m_headings;
    int m_group = -1;
};

QString savingError(const QString& why)
{
    return QStringLiteral("The report could not be saved: %1").arg(why);
}

void step(const ReportRunner::Progress& progress)
{
    // Progress is optional; an empty function is skipped.
    if (progress)
        progress();
}

} // namespace

QString ReportRunner::queryError(const QString& engineText)
{
    return QStringLiteral("The report could not be made: %1").arg(engineText);
}

Database* ReportRunner::databaseFor(const ReportDescription& report, QString* error)
{
    // The User source reads the user database; any other source reads the shared one.
    return report.source == ReportDescription::Source::User ? Databases::user(error) : Databases::shared(error);
}

bool ReportRunner::forEachRow(const ReportDescription& report, Database& db, QStringList* headings,
                              const RowVisitor& row, QString* error)
{
    Cursor cursor(report, db);
    if (!cursor.isValid()) {
        *error = cursor.error();
        return false;
    }
    // headings may be null when the caller does not need them.
    if (headings)
        *headings = cursor.headings();
    // One list is reused for every row, so the visitor must copy any cells it keeps past its call.
    QVariantList cells;
    while (cursor.next()) {
        cells.clear();
        for (int c : cursor.written())
            cells << cursor.typed(c);
        if (!row(cells))
            return true;
    }
    // Only a failed next() can make the cursor invalid at this point.
    if (!cursor.isValid()) {
        *error = cursor.error();
        return false;
    }
    return true;
}

bool ReportRunner::write(const ReportDescription& report, Database& db, const QString& path, QString* error,
                         qint64* rows, const Progress& progress)
{
    Cursor cursor(report, db);
    if (!cursor.isValid()) {
        *error = cursor.error();
        return false;
    }
    step(progress);
    // One look per written column, in the order of the sheet columns.
    QList<StreamColumn> looks;
    for (int c : cursor.written()) {
        const ReportColumn& column = cursor.columns().at(c);
        StreamColumn look;
        look.numberFormat = column.numberFormat;
        look.alignment = column.alignment;
        look.wrap = column.wrap;
        look.width = column.width;
        look.hidden = column.hidden;
        looks << look;
    }
    WorkbookStream out;
    QString why;
    if (!out.open(path, report.title, &why) ||
        !out.addSheet(report.sheetName, report.fontName, report.fontSize, looks, &why)) {
        *error = savingError(why);
        return false;
    }
    for (const QString& title : report.titleRows) {
        out.writeText(0, title, WorkbookStream::Look::Title);
        out.nextRow();
    }
    // Kept for the autofilter range and the frozen rows.
    const qint64 headingRow = out.row();
    const QStringList& headings = cursor.headings();
    // Heading c goes into sheet column c, the same target that cursor.write uses for that column's
    // cells.
    for (int c = 0; c < headings.size(); ++c)
        out.writeText(c, headings.at(c),
                      report.boldHeading ? WorkbookStream::Look::Bold : WorkbookStream::Look::Column);
    out.nextRow();
    if (!report.rowBelowHeading.isEmpty()) {
        for (int c = 0; c < report.rowBelowHeading.size(); ++c)
            out.writeText(c, report.rowBelowHeading.at(c));
        out.nextRow();
    }

    const bool separated = cursor.groupColumn() >= 0 && report.separatorColumn >= 0;
    auto separate = [&] {
        out.writeText(report.separatorColumn, report.separatorText);
        out.nextRow();
    };
    QByteArray group;
    qint64 count = 0;
    const QList<int>& written = cursor.written();
    while (cursor.next()) {
        // The limit is checked before each data row, so an oversized report ends with an error
        // rather than being cut short; the stream is not closed.
        if (out.row() >= WorkbookStream::maxRows - 1) {
            *error = QStringLiteral("The report needs more than %L1 rows, which is all a workbook sheet holds. "
                                    "Nothing was written.")
                         .arg(WorkbookStream::maxRows);
            return false;
        }
        if (separated) {
            const QByteArray value = cursor.groupValue();
            // Groups are compared as raw bytes; a separator starts each new group except the
            // first.
            if (count > 0 && value != group)
                separate();
            group = value;
        }
        for (int i = 0; i < written.size(); ++i)
            cursor.write(out, i, written.at(i));
        out.nextRow();
        ++count;
    }
    if (!cursor.isValid()) {
        *error = cursor.error();
        return false;
    }
    if (separated && count > 0)
        separate();
    step(progress);
    if (report.autoFilter) {
        // filterColumns above 0 limits the filter to that many columns, no more than the heading
        // count: 3 with 5 headings filters columns 0 to 2. qMax keeps the range at least one row
        // tall when there are no data rows.
        const int last = report.filterColumns > 0 ? qMin<int>(report.filterColumns, headings.size()) : headings.size();
        out.setAutoFilter(headingRow, 0, qMax(headingRow, out.row() - 1), last - 1);
    }
    if (report.freezeHeading)
        out.freezeRows(static_cast<int>(headingRow + 1));
    if (!out.close(&why)) {
        *error = savingError(why);
        return false;
    }
    // The count covers only data rows, not titles, heading or separators.
    if (rows)
        *rows = count;
    step(progress);
    return true;
}

bool ReportRunner::run(const ReportDescription& report, QString* path, QString* error, const Progress& progress)
{
    Database* db = databaseFor(report, error);
    if (!db)
        return false;
    // Each run writes under a new file name.
    const QString file = WorkbookWriter::newReportPath();
    if (!write(report, *db, file, error, nullptr, progress))
        return false;
    // The path is set before the hand-off, so the caller has it even when only the hand-off fails.
    if (path)
        *path = file;
    return handOff(file, error);
}

bool ReportRunner::writeFromFile(const ReportDescription& report, const QString& dbPath, const QString& path,
                                 QString* error, const Progress& progress)
{
    // A connection of its own, opened here rather than taken from databaseFor().
    Database db;
    if (!db.open(dbPath)) {
        *error = db.lastError();
        return false;
    }
    return write(report, db, path, error, nullptr, progress);
}

bool ReportRunner::handOff(const QString& path, QString* error)
{
    QString why;
    if (Desktop::openFile(path, &why))
        return true;
    // The hand-off's own text names the file.
    *error = QStringLiteral("The report was saved. %1").arg(why);
    return false;
}

} // namespace tavrel
