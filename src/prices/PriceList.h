#pragma once

#include "reports/ReportDescription.h"

#include <QLatin1StringView>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace tavrel {

class Database;

// The user's own price list apart from any screen: the list and
// its search, the price format, the import of the home folder's workbook,
// the deletion of listed rows and the export.
class PriceList
{
public:
    // Every product, ordered by product.
    static QString listSql();
    // The names the list gives its columns; the document's path keeps
    // PriceListColumns::Document.
    static constexpr QLatin1StringView Product{"PRODUCT"};
    static constexpr QLatin1StringView Currency{"CURRENCY"};
    static constexpr QLatin1StringView Price{"PRICE PER UNIT"};
    static constexpr QLatin1StringView Notes{"NOTES"};
    // The products whose name holds the text anywhere (case ignored for all
    // of Unicode); the text is taken literally, "50%_off" finds itself.
    static QString searchSql();
    static QVariantList searchParameters(const QString& text);

    // A price with at least one digit before and exactly two after a "."
    // whatever the locale: 12.5 and "12.5" give "12.50". A text that is no
    // number ("on request") comes back as it is, a null as null.
    static QVariant formatPrice(const QVariant& price);

    // The workbook the import reads: Prices.xlsx in the home folder, or
    // Prices.xls when only that one is there.
    static QString workbookPath();
    static QString sheetName() { return QStringLiteral("PRICES"); }
    static QStringList headings();
    // Reads the sheet with no transaction open, then inserts its rows with
    // their prices formatted in one transaction. *inserted gets the number
    // of new rows.
    static bool import(Database& db, const QString& workbookPath, int* inserted, QString* error);

    // Deletes exactly these rows in one transaction.
    static bool deleteRows(Database& db, const std::vector<qint64>& rowIds, QString* error);

    // The list sent to a spreadsheet: every product ordered by product
    // under PRODUCT, CURRENCY, PRICE and NOTES, bold headings with filter
    // buttons, Calibri 9, wrapped, 25 characters wide, B 10.86, prices
    // with two decimals.
    static ReportDescription exportReport();
};

} // namespace tavrel
