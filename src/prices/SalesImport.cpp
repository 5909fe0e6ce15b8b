#include "SalesImport.h"

#include "Database.h"
#include "DateText.h"
#include "SheetImport.h"
#include "Transaction.h"
#include "WorkbookReader.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cmath>

namespace tavrel {

namespace {

const QString kLoadTable = QStringLiteral("SALES_LOAD");
const QString kNewTable = QStringLiteral("SALES_NEW");
const char* const kNumberText = "tavrel_sales_number_text";

enum Seen
{
    Whole = 1,
    Number = 2,
    Date = 4,
    Other = 8
};

QString quoted(const QString& name)
{
    return SheetImport::quotedName(name);
}

bool blank(const QVariant& cell)
{
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
}

QDate dateOf(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::QDate:
        return cell.toDate();
    case QMetaType::QDateTime:
        return cell.toDateTime().date();
    case QMetaType::QString: {
        const QString text = cell.toString().trimmed();
        const QDate shown = DateText::fromDisplay(text);
        return shown.isValid() ? shown : QDate::fromString(text.left(10), Qt::ISODate);
    }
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
    m_seen = QList<int>(m_names.size(), 0);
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
// type its column turns out to have: numbers as numbers, dates and any other
// value as the text a text column would hold.
bool SalesImport::load(int rowNumber, const QVariantList& cells, QString* error)
{
    m_insert.reset();
    for (int c = 0; c < m_names.size(); ++c) {
        const QVariant cell = cells.value(c);
        if (SheetTable::isError(cell)) {
            *error = QStringLiteral("Row %1, column %2: the cell holds the spreadsheet error %3")
                         .arg(rowNumber)
                         .arg(m_names.at(c), SheetTable::errorText(cell));
            return false;
        }
        QVariant value;
        if (blank(cell)) {
            // null
        } else if (c == m_dateColumn) {
            const QDate date = dateOf(cell);
            if (!date.isValid()) {
                *error = QStringLiteral("Row %1, column %2: \"%3\" is not a date")
                             .arg(rowNumber)
                             .arg(m_names.at(c), cell.toString());
                return false;
            }
            value = date.toString(Qt::ISODate);
        } else {
            const int type = cell.typeId();
            const Seen seen = type == QMetaType::LongLong                                ? Whole
                              : type == QMetaType::Double                                ? Number
                              : type == QMetaType::QDate || type == QMetaType::QDateTime ? Date
                                                                                         : Other;
            m_seen[c] |= seen;
            value = seen == Whole || seen == Number ? cell : QVariant(textOf(cell));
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
        const int seen = m_seen.at(c);
        QString type = QStringLiteral("TEXT");
        if (c == m_dateColumn || seen == Date)
            type = QStringLiteral("DATE");
        else if (c != m_accountColumn && seen == Whole)
            type = QStringLiteral("INTEGER");
        else if (c != m_accountColumn && seen && !(seen & ~(Whole | Number)))
            type = QStringLiteral("REAL");
        const QString name = quoted(m_names.at(c));
        columns << name + QLatin1Char(' ') + type +
                       (c == m_accountColumn ? QStringLiteral(" COLLATE NOCASE") : QString());
        names << name;
        // A REAL column's affinity turns whole numbers into reals; a date
        // with a time of day keeps only its date.
        if (type == QLatin1String("DATE"))
            values << QStringLiteral("substr(%1, 1, 10)").arg(name);
        else if (type == QLatin1String("TEXT") && (seen & Number))
            values << QStringLiteral("%1(%2)").arg(QLatin1String(kNumberText), name);
        else
            values << name;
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
