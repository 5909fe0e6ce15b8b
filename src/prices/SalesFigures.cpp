/*
 * Reads and describes the SALES table of the user database. It provides the column names for an
 * import, hands the import itself to SalesImport, and builds the query for one account's rows
 * together with its plan and its export. It also lists the numeric columns and computes 24-month
 * totals for the chart. Column names pass through SheetImport::quotedName before they enter SQL,
 * and the account is always bound to a placeholder rather than written into the statement. The
 * database version of monthlyTotals() lets the engine sum per month, then passes those sums to the
 * list version, which fixes the 24-month window.
 */
#include "prices/SalesFigures.h"

#include "office/SheetImport.h"
#include "prices/SalesImport.h"
#include "store/Database.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tavrel {

namespace {

QString quoted(const QString& name)
{
    return SheetImport::quotedName(name);
}

} // namespace

QStringList SalesFigures::columnNames(const QStringList& headings)
{
    QStringList names;
    QSet<QString> seen;
    for (int c = 0; c < headings.size(); ++c) {
        QString name = headings.at(c).trimmed();
        // Example: the headings "Date", "", "date" and " Amount " give "Date", "F2", "date_3" and
        // "Amount"; the third repeats the first once case is folded.
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        if (seen.contains(name.toCaseFolded()))
            name += QStringLiteral("_%1").arg(c + 1);
        seen.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

bool SalesFigures::import(Database& user, const Source& source, QString* error, Emptied* emptied)
{
    SalesImport import(source);
    if (!import.run(user, error))
        return false;
    // *emptied is written only after a successful run.
    if (emptied)
        *emptied = import.emptied();
    return true;
}

QString SalesFigures::Emptied::sentence() const
{
    if (cells == 1)
        return QStringLiteral("1 cell was imported empty: row %1, column %2 holds %3.").arg(row).arg(column, held);
    if (cells > 1)
        return QStringLiteral("%1 cells were imported empty, the first in row %2, column %3, which holds %4.")
            .arg(cells)
            .arg(row)
            .arg(column, held);
    // When no cell was emptied the result is an empty string, which callers can test.
    return {};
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
    // The plan does not depend on the account, so an empty string is bound to the single
    // placeholder.
    if (!user.prepare(q, QStringLiteral("EXPLAIN QUERY PLAN ") + figuresSql(accountColumn, dateColumn), {QString()}))
        return QStringLiteral("No plan: ") + user.lastError();
    if (!q.exec())
        return QStringLiteral("No plan: ") + user.describe(q.lastError().text());
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(QLatin1Char('\n'));
}

ReportDescription SalesFigures::exportReport(const QString& accountColumn, const QString& dateColumn,
                                             const QString& account)
{
    ReportDescription r;
    r.title = QStringLiteral("Sales");
    // The rows are read from the user database for the bound account, under a plain heading row
    // that stays frozen and carries filter buttons.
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

bool SalesFigures::numericColumns(Database& user, const QString& accountColumn, QStringList* numeric, QString* error)
{
    numeric->clear();
    QSqlQuery q(user.connection());
    if (!user.prepare(q, QStringLiteral("SELECT name, type FROM pragma_table_info('SALES')"))) {
        *error = user.lastError();
        return false;
    }
    if (!q.exec()) {
        *error = user.describe(q.lastError().text());
        return false;
    }
    while (q.next()) {
        const QString type = q.value(1).toString();
        const QString name = q.value(0).toString();
        // Only the declared types INTEGER and REAL count, and these are the types the import gives
        // numeric columns; the account column is left out by a case-insensitive match with its
        // trimmed name.
        if ((type == QLatin1String("INTEGER") || type == QLatin1String("REAL")) &&
            name.compare(accountColumn.trimmed(), Qt::CaseInsensitive) != 0)
            *numeric << name;
    }
    return true;
}

QList<SalesFigures::Month> SalesFigures::monthlyTotals(const QList<Sale>& sales)
{
    QDate newest;
    for (const Sale& s : sales)
        if (s.date.isValid() && (!newest.isValid() || s.date > newest))
            newest = s.date;
    // When no sale has a valid date the result is an empty list, not 24 zero months.
    if (!newest.isValid())
        return {};
    const QDate last(newest.year(), newest.month(), 1);
    // Example: a newest sale in March of year Y gives a last month of 1 March Y and a first month
    // of 1 April Y-2; a sale in January Y-1 then lands at index (1)*12 + 1 - 4 = 9.
    const QDate first = last.addMonths(-(chartMonths - 1));
    QList<Month> months;
    for (int m = 0; m < chartMonths; ++m)
        months << Month{first.addMonths(m), 0};
    for (const Sale& s : sales) {
        if (!s.date.isValid() || s.date < first)
            continue;
        // Every date kept lies between the first month and the newest sale, so the index runs from
        // 0 to 23.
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
    if (!user.prepare(q, sql, {account})) {
        *error = user.lastError();
        return false;
    }
    if (!q.exec()) {
        *error = user.describe(q.lastError().text());
        return false;
    }
    QList<Sale> sales;
    while (q.next()) {
        // substr() keeps the "yyyy-MM" prefix of the stored ISO text, and "-01" makes it the
        // month's first day; a prefix that does not parse is dropped, and total() yields 0.0 for a
        // month whose values are all null.
        const QDate month = QDate::fromString(q.value(0).toString() + QStringLiteral("-01"), Qt::ISODate);
        if (month.isValid())
            sales << Sale{month, q.value(1).toDouble()};
    }
    *months = monthlyTotals(sales);
    return true;
}

} // namespace tavrel
