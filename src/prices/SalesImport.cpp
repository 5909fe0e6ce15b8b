#include "prices/SalesImport.h"

#include "office/SheetImport.h"
#include "office/WorkbookReader.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/Transaction.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cmath>

namespace tavrel {

namespace {

const QString kLoadTable = QStringLiteral("SALES_LOAD");
const QString kNewTable = QStringLiteral("SALES_NEW");
const char* const kNumberText = "tavrel_sales_number_text";

QString quoted(const QString& name)
{
    return SheetImport::quotedName(name);
}

bool blank(const QVariant& cell)
{
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
}

// A cell of the date column: a date cell, or a date written as text; with
// its time of day, midnight when it has none.
QDateTime dateOf(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::QDate:
        return QDateTime(cell.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return cell.toDateTime();
    case QMetaType::QString:
        return DateText::fromWritten(cell.toString());
    default:
        return {};
    }
}

// A value as a text column keeps it: a whole number without decimals, dates
// as ISO text.
QString textOf(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        return QString::number(cell.toLongLong());
    case QMetaType::Double: {
        const double d = cell.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return cell.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime t = cell.toDateTime();
        return t.time() == QTime(0, 0) ? t.date().toString(Qt::ISODate)
                                       : t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case QMetaType::QTime:
        return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return cell.toString();
    }
}

// The loading table's numbers become text in a text column exactly as a
// number cell would (textOf), not in the engine's own notation ("5.0").
void numberText(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_FLOAT) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    const QByteArray text = textOf(QVariant(sqlite3_value_double(values[0]))).toUtf8();
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

SalesImport::Kind kindOf(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        return SalesImport::Whole;
    case QMetaType::Double:
        return SalesImport::Fraction;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return SalesImport::Date;
    default:
        return SalesImport::Text;
    }
}

// Dates wait in the loading table as blobs of their ISO text, so that the
// engine can tell them from text once the column's type is known.
QVariant loadedDate(const QString& iso)
{
    return iso.toUtf8();
}

// What a cell of one kind is in a column of another, for the user.
QString heldIn(const QString& text, SalesImport::Kind columnKind)
{
    return QStringLiteral("\"%1\" in a column of %2")
        .arg(text, columnKind == SalesImport::Date ? QStringLiteral("dates") : QStringLiteral("numbers"));
}

int columnOf(const QStringList& names, const QString& wanted)
{
    const QString name = wanted.trimmed();
    const int exact = static_cast<int>(names.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int c = 0; c < names.size(); ++c)
        if (names.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

bool SalesImport::run(Database& user, QString* error)
{
    m_emptied = {};
    m_emptiedColumn = -1;
    WorkbookReader reader;
    if (!reader.open(m_source.workbook, error))
        return false;
    Transaction transaction(user);
    if (!transaction.isActive()) {
        *error = user.lastError();
        return false;
    }
    bool heading = true;
    QString refused;
    const bool read = reader.forEachRow(
        m_source.sheet,
        [&](int rowNumber, const QVariantList& cells) {
            if (!heading)
                return load(rowNumber, cells, &refused);
            heading = false;
            return begin(user, cells, &refused);
        },
        error);
    if (read && heading) // an empty sheet has none of the columns
        begin(user, {}, &refused);
    if (!read || !refused.isEmpty()) {
        if (read)
            *error = refused;
        m_insert = SqliteStatement(); // gone before the transaction rolls back
        return false;
    }
    if (!finish(user, error))
        return false;
    if (!transaction.commit()) {
        *error = user.lastError();
        return false;
    }
    return true;
}

bool SalesImport::begin(Database& user, const QVariantList& headings, QString* error)
{
    QStringList texts;
    for (const QVariant& h : headings)
        texts << h.toString().trimmed();
    m_user = &user;
    m_names = SalesFigures::columnNames(texts);
    m_dateColumn = columnOf(m_names, m_source.dateColumn);
    m_accountColumn = columnOf(m_names, m_source.accountColumn);
    for (const auto& [column, heading] :
         {std::pair{m_dateColumn, m_source.dateColumn}, std::pair{m_accountColumn, m_source.accountColumn}}) {
        if (column < 0) {
            *error = QStringLiteral("The sheet %1 has no column headed \"%2\".").arg(m_source.sheet, heading);
            return false;
        }
    }
    m_columns = QList<Column>(m_names.size());
    QStringList columns, marks;
    for (const QString& name : m_names) {
        columns << quoted(name); // no type: each value is kept as it is bound
        marks << QStringLiteral("?");
    }
    if (!user.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kLoadTable)) ||
        !user.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(kLoadTable, columns.join(QStringLiteral(", "))))) {
        *error = user.lastError();
        return false;
    }
    m_insert = SqliteStatement(
        user.handle(), QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(kLoadTable, marks.join(QStringLiteral(", "))));
    if (!m_insert.isValid()) {
        *error = user.describe(m_insert.error());
        return false;
    }
    return true;
}

// Each value is stored so that its final form can still be derived whatever
// type its column turns out to have: numbers as numbers, dates as blobs of
// their ISO text, any other value as the text a text column would hold.
bool SalesImport::load(int rowNumber, const QVariantList& cells, QString* error)
{
    m_insert.reset();
    for (int c = 0; c < m_names.size(); ++c) {
        const QVariant cell = cells.value(c);
        // Without its account or date a row cannot be shown; an error
        // anywhere else costs only that figure.
        const bool keyColumn = c == m_dateColumn || c == m_accountColumn;
        if (SheetTable::isError(cell) && keyColumn) {
            *error = QStringLiteral("Row %1, column %2: the cell holds the spreadsheet error %3")
                         .arg(rowNumber)
                         .arg(m_names.at(c), SheetTable::errorText(cell));
            return false;
        }
        QVariant value;
        if (SheetTable::isError(cell)) {
            noteEmptied(1, rowNumber, c, QStringLiteral("the spreadsheet error %1").arg(SheetTable::errorText(cell)));
        } else if (blank(cell)) {
            // null
        } else if (c == m_dateColumn) {
            const QDateTime date = dateOf(cell);
            if (!date.isValid()) {
                *error = QStringLiteral("Row %1, column %2: \"%3\" is not a date")
                             .arg(rowNumber)
                             .arg(m_names.at(c), cell.toString());
                return false;
            }
            value = loadedDate(textOf(date));
        } else {
            const Kind kind = kindOf(cell);
            Column& column = m_columns[c];
            if (column.count[kind]++ == 0) {
                column.firstRow[kind] = rowNumber;
                column.firstText[kind] = textOf(cell);
            }
            if (kind == Date)
                value = loadedDate(textOf(cell));
            else
                value = kind == Text ? QVariant(textOf(cell)) : cell;
        }
        if (!m_insert.bind(c + 1, value)) {
            *error = m_user->describe(m_insert.error());
            return false;
        }
    }
    if (!m_insert.run()) {
        *error = m_user->describe(m_insert.error());
        return false;
    }
    return true;
}

void SalesImport::noteEmptied(int cells, int row, int column, const QString& held)
{
    if (cells <= 0)
        return;
    if (m_emptied.cells == 0 || row < m_emptied.row || (row == m_emptied.row && column < m_emptiedColumn)) {
        m_emptied.row = row;
        m_emptied.column = m_names.at(column);
        m_emptied.held = held;
        m_emptiedColumn = column;
    }
    m_emptied.cells += cells;
}

bool SalesImport::finish(Database& user, QString* error)
{
    m_insert = SqliteStatement();
    if (sqlite3_create_function_v2(user.handle(), kNumberText, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   numberText, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = user.describe(QString::fromUtf8(sqlite3_errmsg(user.handle())));
        return false;
    }
    QStringList columns, names, values;
    for (int c = 0; c < m_names.size(); ++c) {
        const Column& seen = m_columns.at(c);
        const int numbers = seen.count[Whole] + seen.count[Fraction];
        const int all = numbers + seen.count[Date] + seen.count[Text];
        // A column is of numbers or dates when more than half its values
        // are; the others are then stored empty. Where no kind has the
        // majority, every value is kept as text.
        Kind kind = Text;
        if (c == m_dateColumn)
            kind = Date;
        else if (c != m_accountColumn && 2 * numbers > all)
            kind = seen.count[Fraction] ? Fraction : Whole;
        else if (c != m_accountColumn && 2 * seen.count[Date] > all)
            kind = Date;
        const QString name = quoted(m_names.at(c));
        names << name;
        switch (kind) {
        case Whole:
        case Fraction:
            columns << name + (kind == Whole ? QStringLiteral(" INTEGER") : QStringLiteral(" REAL"));
            values << QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1 END").arg(name);
            break;
        case Date:
            columns << name + QStringLiteral(" DATE");
            values << QStringLiteral("CASE WHEN typeof(%1) = 'blob' THEN CAST(%1 AS TEXT) END").arg(name);
            break;
        case Text:
        case Kinds:
            columns << name + QStringLiteral(" TEXT") +
                           (c == m_accountColumn ? QStringLiteral(" COLLATE NOCASE") : QString());
            // Numbers become text as the sheet shows them, not in the
            // engine's own notation ("5.0").
            values << QStringLiteral("CASE WHEN typeof(%1) = 'blob' THEN CAST(%1 AS TEXT) ELSE %2(%1) END")
                          .arg(name, QLatin1String(kNumberText));
            break;
        }
        if (kind == Text || c == m_dateColumn)
            continue;
        for (int other = 0; other < Kinds; ++other) {
            const bool fits = other == kind || (kind != Date && other != Date && other != Text);
            if (!fits)
                noteEmptied(seen.count[other], seen.firstRow[other], c, heldIn(seen.firstText[other], kind));
        }
    }
    const QString comma = QStringLiteral(", ");
    const bool ok =
        user.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kNewTable)) &&
        user.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(kNewTable, columns.join(comma))) &&
        user.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                      .arg(kNewTable, names.join(comma), values.join(comma), kLoadTable)) &&
        user.exec(QStringLiteral("DROP TABLE %1").arg(kLoadTable)) &&
        user.exec(QStringLiteral("DROP TABLE IF EXISTS SALES")) &&
        user.exec(QStringLiteral("ALTER TABLE %1 RENAME TO SALES").arg(kNewTable)) &&
        user.exec(QStringLiteral("CREATE INDEX SALES_ACCOUNT ON SALES (%1)").arg(names.at(m_accountColumn)));
    if (!ok)
        *error = user.lastError();
    return ok;
}

} // namespace tavrel
