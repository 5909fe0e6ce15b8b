/*
 * Builds the SQL that lists, searches and exports the price table, and carries out its import from
 * the workbook and the deletion of chosen rows. Column names come from PriceListColumns and are
 * aliased to the names PriceList exposes, so the screen binds to those aliases whatever the
 * table's own names are. The import reads the PRICES sheet through SheetImport, rewrites each
 * price with formatPrice() and then stores the rows. Deletion runs a single statement inside a
 * Transaction. Every failure returns false with the message in the QString out-parameter.
 */
#include "prices/PriceList.h"

#include "office/SheetImport.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"
#include "store/UnicodeLike.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace tavrel {

namespace {

namespace P = PriceListColumns;

// The list's columns under the names the screen binds, and the document.
QString listColumns()
{
    // The price alias is double-quoted because its name, PRICE PER UNIT, holds spaces; the
    // document column is selected under its own name, without an alias.
    return QStringLiteral("SELECT %1 AS %2, %3 AS %4, %5 AS \"%6\", %7 AS %8, ")
               .arg(P::Product, PriceList::Product, P::Currency, PriceList::Currency, P::Price, PriceList::Price,
                    P::Notes, PriceList::Notes) +
           QStringLiteral("%1 FROM %2").arg(P::Document, P::Table);
}

} // namespace

QString PriceList::listSql()
{
    // COLLATE NOCASE ignores ASCII case in the ordering, so "apple" sorts beside "Apple".
    return listColumns() + QStringLiteral(" ORDER BY %1 COLLATE NOCASE").arg(P::Product);
}

QString PriceList::searchSql()
{
    // The single placeholder takes the pattern from searchParameters(), and the SQL literal '\'
    // makes the backslash the escape character of LIKE.
    return listColumns() + QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\' ORDER BY %1 COLLATE NOCASE").arg(P::Product);
}

QVariantList PriceList::searchParameters(const QString& text)
{
    return {containsPattern(text)};
}

QVariant PriceList::formatPrice(const QVariant& price)
{
    // A null, a bool or any other type, a text that does not parse, and NaN or infinity all come
    // back unchanged; only a finite parsed value is rewritten.
    if (price.isNull())
        return price;
    double value = 0;
    bool ok = false;
    switch (price.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        value = price.toDouble(&ok);
        break;
    case QMetaType::QString:
        // The C locale reads "." as the decimal point whatever the user's locale, so " 12.5 "
        // gives 12.5 once trimmed.
        value = QLocale::c().toDouble(price.toString().trimmed(), &ok);
        break;
    default:
        break;
    }
    if (!ok || !std::isfinite(value))
        return price;
    // Fixed notation with two decimals: 12.5 becomes "12.50", and 3 becomes "3.00".
    return QString::number(value, 'f', 2);
}

QString PriceList::workbookPath()
{
    const QString xlsx = HomeFolder::filePath(QStringLiteral("Prices.xlsx"));
    const QString xls = HomeFolder::filePath(QStringLiteral("Prices.xls"));
    return SheetImport::preferredWorkbook(xlsx, xls, sheetName());
}

QStringList PriceList::headings()
{
    return {QStringLiteral("PRODUCT"), QStringLiteral("CURRENCY"), QStringLiteral("PRICE"), QStringLiteral("NOTES")};
}

bool PriceList::import(Database& db, const QString& workbookPath, int* inserted, QString* error)
{
    SheetImport spec;
    spec.workbookPath = workbookPath;
    spec.sheet = sheetName();
    spec.table = P::Table;
    const QStringList h = headings();
    // The price is taken as the cell holds it, so that a number is formatted
    // from its value and a text is left to formatPrice().
    spec.columns = {{h.at(0), P::Product},
                    {h.at(1), P::Currency},
                    {h.at(2), P::Price, ImportColumn::Kind::Cell},
                    {h.at(3), P::Notes}};
    ImportRows rows;
    if (!spec.read(&rows, error))
        return false;
    // Formatted before the insert: the rows go in once, already as shown.
    for (QVariantList& values : rows.rows) {
        // Index 2 is the price, following the order of spec.columns; the step below turns any
        // remaining non-text value into text, so every non-null price reaches the table as text.
        QVariant& price = values[2];
        price = formatPrice(price);
        if (!price.isNull() && price.typeId() != QMetaType::QString)
            price = price.toString();
    }
    SheetImport::Stored stored;
    if (!spec.store(db, rows, &stored, error))
        return false;
    if (inserted)
        *inserted = stored.inserted;
    return true;
}

bool PriceList::deleteRows(Database& db, const std::vector<qint64>& rowIds, QString* error)
{
    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = db.lastError();
        return false;
    }
    // One statement for all rows: the ids travel as one bound JSON array.
    QJsonArray ids;
    // An empty rowIds gives "[]", for which json_each yields no rows; nothing is deleted and the
    // transaction still commits.
    for (const qint64 id : rowIds)
        ids.append(id);
    const QString list = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    if (!db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT value FROM json_each(?))").arg(P::Table),
                 {list}) ||
        !transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

ReportDescription PriceList::exportReport()
{
    ReportDescription r;
    r.title = QStringLiteral("Price List");
    r.sql = QStringLiteral("SELECT %2 AS PRODUCT, %3 AS CURRENCY, %4 AS PRICE, %5 AS NOTES "
                           "FROM %1 ORDER BY %2 COLLATE NOCASE")
                .arg(P::Table, P::Product, P::Currency, P::Price, P::Notes);
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 9;
    r.autoFilter = true;
    for (const QString& heading : headings()) {
        ReportColumn c;
        c.heading = heading;
        // CURRENCY gets the narrower width; every other heading, PRICE included, is 25 wide.
        c.width = heading == QLatin1String("CURRENCY") ? 10.86 : 25;
        c.alignment = Qt::AlignLeft | Qt::AlignBottom;
        c.wrap = true;
        if (heading == QLatin1String("PRICE")) {
            // Stored prices are numbers as text; "on request" stays text.
            c.kind = ReportKind::Number;
            c.numberFormat = QStringLiteral("0.00");
        }
        r.columns << c;
    }
    return r;
}

} // namespace tavrel
