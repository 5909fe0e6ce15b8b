#include "prices/PriceList.h"

#include "office/SheetImport.h"
#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/Transaction.h"
#include "store/UnicodeLike.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace tavrel {

namespace {

const QString kColumns = QStringLiteral("SELECT TEXT01 AS PRODUCT, TEXT03 AS CURRENCY, TEXT02 AS \"PRICE PER UNIT\", "
                                        "MEMO01 AS NOTES, TEXT04 FROM TABLE13");

} // namespace

QString PriceList::listSql()
{
    return kColumns + QStringLiteral(" ORDER BY TEXT01 COLLATE NOCASE");
}

QString PriceList::searchSql()
{
    return kColumns + QStringLiteral(" WHERE TEXT01 LIKE ? ESCAPE '\\' ORDER BY TEXT01 COLLATE NOCASE");
}

QVariantList PriceList::searchParameters(const QString& text)
{
    return {containsPattern(text)};
}

QVariant PriceList::formatPrice(const QVariant& price)
{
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
        value = QLocale::c().toDouble(price.toString().trimmed(), &ok);
        break;
    default:
        break;
    }
    if (!ok || !std::isfinite(value))
        return price;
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
    spec.table = QStringLiteral("TABLE13");
    const QStringList h = headings();
    // The price is taken as the cell holds it, so that a number is formatted
    // from its value and a text is left to formatPrice().
    spec.columns = {{h.at(0), QStringLiteral("TEXT01")},
                    {h.at(1), QStringLiteral("TEXT03")},
                    {h.at(2), QStringLiteral("TEXT02"), ImportColumn::Kind::Cell},
                    {h.at(3), QStringLiteral("MEMO01")}};
    ImportRows rows;
    if (!spec.read(&rows, error))
        return false;
    // Formatted before the insert: the rows go in once, already as shown.
    for (QVariantList& values : rows.rows) {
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
    for (const qint64 id : rowIds)
        ids.append(id);
    const QString list = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    if (!db.exec(QStringLiteral("DELETE FROM TABLE13 WHERE rowid IN (SELECT value FROM json_each(?))"), {list}) ||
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
    r.sql = QStringLiteral("SELECT TEXT01 AS PRODUCT, TEXT03 AS CURRENCY, TEXT02 AS PRICE, MEMO01 AS NOTES "
                           "FROM TABLE13 ORDER BY TEXT01 COLLATE NOCASE");
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 9;
    r.autoFilter = true;
    for (const QString& heading : headings()) {
        ReportColumn c;
        c.heading = heading;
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
