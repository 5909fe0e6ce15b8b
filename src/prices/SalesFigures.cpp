#include "SalesFigures.h"

#include "Database.h"
#include "DateText.h"
#include "WorkbookReader.h"

#include <QDateTime>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace tavrel {

namespace {

const QString kNewTable = QStringLiteral("SALES_NEW");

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

QStringList SalesFigures::columnNames(const QStringList& headings)
{
    QStringList names;
    QSet<QString> seen;
    for (int c = 0; c < headings.size(); ++c) {
        QString name = headings.at(c).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        if (seen.contains(name.toCaseFolded()))
            name += QStringLiteral("_%1").arg(c + 1);
        seen.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

bool SalesFigures::read(const Source& source, ImportRows* out, QStringList* types, QString* error)
{
    *out = ImportRows();
    types->clear();
    WorkbookReader reader;
    SheetTable sheet;
    if (!reader.open(source.workbook, error) || !reader.readSheet(source.sheet, &sheet, error))
        return false;
    const QStringList names = columnNames(sheet.headings);
    const int dateColumn = columnOf(names, source.dateColumn);
    const int accountColumn = columnOf(names, source.accountColumn);
    for (const auto& [column, heading] :
         {std::pair{dateColumn, source.dateColumn}, std::pair{accountColumn, source.accountColumn}}) {
        if (column < 0) {
            *error = QStringLiteral("The sheet %1 has no column headed \"%2\".").arg(source.sheet, heading);
            return false;
        }
    }
    enum Seen
    {
        Whole = 1,
        Number = 2,
        Date = 4,
        Other = 8
    };
    QList<int> seen(names.size(), 0);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QVariantList& cells = sheet.rows.at(r);
        for (int c = 0; c < names.size(); ++c) {
            const QVariant cell = cells.value(c);
            if (SheetTable::isError(cell)) {
                *error = QStringLiteral("Row %1, column %2: the cell holds the spreadsheet error %3")
                             .arg(sheet.rowNumbers.value(r))
                             .arg(names.at(c), SheetTable::errorText(cell));
                return false;
            }
            if (blank(cell))
                continue;
            const int type = cell.typeId();
            if (c == dateColumn && !dateOf(cell).isValid()) {
                *error = QStringLiteral("Row %1, column %2: \"%3\" is not a date")
                             .arg(sheet.rowNumbers.value(r))
                             .arg(names.at(c), cell.toString());
                return false;
            }
            seen[c] |= type == QMetaType::LongLong                                ? Whole
                       : type == QMetaType::Double                                ? Number
                       : type == QMetaType::QDate || type == QMetaType::QDateTime ? Date
                                                                                  : Other;
        }
    }
    for (int c = 0; c < names.size(); ++c) {
        QString type = QStringLiteral("TEXT");
        if (c == dateColumn || seen[c] == Date)
            type = QStringLiteral("DATE");
        else if (c != accountColumn && seen[c] == Whole)
            type = QStringLiteral("INTEGER");
        else if (c != accountColumn && seen[c] && !(seen[c] & ~(Whole | Number)))
            type = QStringLiteral("REAL");
        *types << type;
        out->columns << ImportColumn{names.at(c), names.at(c), ImportColumn::Kind::Cell};
    }
    out->headings = sheet.headings;
    out->sheetName = source.sheet;
    out->rows.reserve(sheet.rows.size());
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QVariantList& cells = sheet.rows.at(r);
        QVariantList values;
        values.reserve(names.size());
        for (int c = 0; c < names.size(); ++c) {
            const QVariant cell = cells.value(c);
            if (blank(cell)) {
                values << QVariant();
                continue;
            }
            const QString& type = types->at(c);
            if (type == QLatin1String("DATE"))
                values << dateOf(cell).toString(Qt::ISODate);
            else if (type == QLatin1String("INTEGER"))
                values << cell.toLongLong();
            else if (type == QLatin1String("REAL"))
                values << cell.toDouble();
            else
                values << textOf(cell);
        }
        out->rows << values;
        out->rowNumbers << sheet.rowNumbers.value(r);
    }
    return true;
}

bool SalesFigures::store(Database& user, const Source& source, const ImportRows& rows, const QStringList& types,
                         QString* error)
{
    const int accountColumn = columnOf(columnNames(rows.headings), source.accountColumn);
    SheetImport spec;
    spec.table = kNewTable;
    spec.prepare = [&](Database& db, const ImportRows& r, const SheetImport::Stored&, QString* why) {
        QStringList columns;
        for (int c = 0; c < r.columns.size(); ++c) {
            QString column = quoted(r.columns.at(c).column) + QLatin1Char(' ') + types.at(c);
            if (c == accountColumn)
                column += QStringLiteral(" COLLATE NOCASE");
            columns << column;
        }
        if (db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kNewTable)) &&
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(kNewTable, columns.join(QStringLiteral(", ")))))
            return true;
        *why = db.lastError();
        return false;
    };
    spec.followUp = [&](Database& db, const ImportRows& r, const SheetImport::Stored&, QString* why) {
        if (db.exec(QStringLiteral("DROP TABLE IF EXISTS SALES")) &&
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO SALES").arg(kNewTable)) &&
            db.exec(QStringLiteral("CREATE INDEX SALES_ACCOUNT ON SALES (%1)")
                        .arg(quoted(r.columns.at(accountColumn).column))))
            return true;
        *why = db.lastError();
        return false;
    };
    return spec.store(user, rows, nullptr, error);
}

bool SalesFigures::import(Database& user, const Source& source, QString* error)
{
    ImportRows rows;
    QStringList types;
    return read(source, &rows, &types, error) && store(user, source, rows, types, error);
}

QString SalesFigures::figuresSql(const QString& accountColumn, const QString& dateColumn)
{
    return QStringLiteral("SELECT * FROM SALES WHERE %1 = ? ORDER BY %2 DESC")
        .arg(quoted(accountColumn), quoted(dateColumn));
}

QString SalesFigures::queryPlan(Database& user, const QString& accountColumn, const QString& dateColumn)
{
    QSqlQuery q(user.connection());
    QStringList steps;
    if (q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + figuresSql(accountColumn, dateColumn))) {
        q.addBindValue(QString());
        if (q.exec())
            while (q.next())
                steps << q.value(3).toString();
    }
    return steps.join(QLatin1Char('\n'));
}

ReportDescription SalesFigures::exportReport(const QString& accountColumn, const QString& dateColumn,
                                             const QString& account)
{
    ReportDescription r;
    r.title = QStringLiteral("Sales");
    r.source = ReportDescription::Source::User;
    r.sql = figuresSql(accountColumn, dateColumn);
    r.params = {account};
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 11;
    r.boldHeading = false;
    r.autoFilter = true;
    r.freezeHeading = true;
    return r;
}

QStringList SalesFigures::numericColumns(Database& user, const QString& accountColumn)
{
    QStringList numeric;
    QSqlQuery q(user.connection());
    if (!q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('SALES')")))
        return numeric;
    while (q.next()) {
        const QString type = q.value(1).toString();
        const QString name = q.value(0).toString();
        if ((type == QLatin1String("INTEGER") || type == QLatin1String("REAL")) &&
            name.compare(accountColumn.trimmed(), Qt::CaseInsensitive) != 0)
            numeric << name;
    }
    return numeric;
}

QList<SalesFigures::Month> SalesFigures::monthlyTotals(const QList<Sale>& sales)
{
    QDate newest;
    for (const Sale& s : sales)
        if (s.date.isValid() && (!newest.isValid() || s.date > newest))
            newest = s.date;
    if (!newest.isValid())
        return {};
    const QDate last(newest.year(), newest.month(), 1);
    const QDate first = last.addMonths(-(chartMonths - 1));
    QList<Month> months;
    for (int m = 0; m < chartMonths; ++m)
        months << Month{first.addMonths(m), 0};
    for (const Sale& s : sales) {
        if (!s.date.isValid() || s.date < first)
            continue;
        const int index = (s.date.year() - first.year()) * 12 + s.date.month() - first.month();
        months[index].total += s.value;
    }
    return months;
}

bool SalesFigures::monthlyTotals(Database& user, const QString& accountColumn, const QString& dateColumn,
                                 const QString& valueColumn, const QString& account, QList<Month>* months,
                                 QString* error)
{
    // Summed by the engine per month; only 24 lines come back.
    const QString sql = QStringLiteral("SELECT substr(%2, 1, 7) AS month, total(%3) FROM SALES WHERE %1 = ? "
                                       "AND %2 IS NOT NULL GROUP BY month")
                            .arg(quoted(accountColumn), quoted(dateColumn), quoted(valueColumn));
    QSqlQuery q(user.connection());
    if (!user.prepare(q, sql, {account}) || !q.exec()) {
        *error = user.lastError().isEmpty() ? q.lastError().text() : user.lastError();
        return false;
    }
    QList<Sale> sales;
    while (q.next()) {
        const QDate month = QDate::fromString(q.value(0).toString() + QStringLiteral("-01"), Qt::ISODate);
        if (month.isValid())
            sales << Sale{month, q.value(1).toDouble()};
    }
    *months = monthlyTotals(sales);
    return true;
}

} // namespace tavrel
