/*
 * Builds the SQL behind moving companies from one sales person or sales manager to another.
 * masterTable and companyColumn pick the table and column for the name kind, and both list queries
 * are built from them. replace writes one UPDATE over the companies table inside a Transaction and
 * reports the rows it changed.
 */
#include "companies/NameReplacement.h"

#include "store/Database.h"
#include "store/MasterLists.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::NameReplacement {

QLatin1StringView masterTable(ReplacedName which)
{
    return which == ReplacedName::SalesPerson ? MasterTables::SalesPersons : MasterTables::Managers;
}

QLatin1StringView companyColumn(ReplacedName which)
{
    return which == ReplacedName::SalesPerson ? CompanyColumns::SalesPerson : CompanyColumns::SalesManager;
}

// The condition <> '' also drops NULL names, since a comparison with NULL is never true, so
// neither list has a blank line.
QString findListSql(ReplacedName which)
{
    // UNION keeps one line per name; names differing in case stay apart, as
    // the replacement tells them apart too.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> '' UNION SELECT %3 AS %1 FROM %4 WHERE %3 <> '' "
                          "ORDER BY 1 COLLATE NOCASE")
        .arg(MasterColumns::Value, masterTable(which), companyColumn(which), CompanyColumns::Table);
}

QString replaceListSql(ReplacedName which)
{
    return MasterListSql::alphabetical(masterTable(which));
}

bool replace(Database& db, ReplacedName which, const QString& find, const QString& replace, int* changed,
             QString* error)
{
    *changed = 0;
    // Every write is a change to synchronise; a name that stays is none.
    if (find == replace)
        return true;
    const QString column = companyColumn(which);
    // An empty replacement is stored as NULL, not as an empty text.
    const QVariant newName = replace.isEmpty() ? QVariant() : QVariant(replace);
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(CompanyColumns::Table, column);
    QVariantList params{newName};
    // An empty find matches NULL and empty names alike, e.g. find "" and replace "Ann" gives every
    // company without a name the name Ann.
    if (find.isEmpty()) {
        sql += QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    } else {
        sql += QStringLiteral("%1 = ?").arg(column);
        params << find;
    }

    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = db.lastError();
        return false;
    }
    QSqlQuery query(db.connection());
    if (!db.prepare(query, sql, params)) {
        *error = db.lastError();
        return false;
    }
    if (!query.exec()) {
        *error = db.describe(query.lastError().databaseText());
        return false;
    }
    // The count is read before finish and commit, while the query still holds its result.
    const int rows = query.numRowsAffected();
    query.finish();
    // changed is set only after the commit succeeds, so any failure leaves it at 0.
    if (!transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    *changed = rows;
    return true;
}

} // namespace tavrel::NameReplacement
