/*
 * Counts and deletes company rows whose name is NULL or the empty string, using one shared WHERE
 * clause. The delete runs inside a Transaction and reports how many rows went.
 */
#include "store/BlankCompanies.h"

#include "store/Database.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"

#include <sqlite3.h>

namespace tavrel {

namespace {

QString blank()
{
    // Both %1 take the same column. A name of spaces does not equal '' and is kept.
    return QStringLiteral("%1 IS NULL OR %1 = ''").arg(CompanyColumns::Name);
}

} // namespace

qint64 BlankCompanies::count(Database& db)
{
    const QVariant n =
        db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(CompanyColumns::Table, blank()));
    // count(*) always yields a row, so an invalid result means the query failed and gives -1.
    return n.isValid() ? n.toLongLong() : -1;
}

bool BlankCompanies::remove(Database& db, qint64* removed, QString* error)
{
    Transaction transaction(db);
    if (!transaction.isActive() ||
        !db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(CompanyColumns::Table, blank()))) {
        *error = db.lastError();
        return false;
    }
    // Read before the commit, while it still counts the DELETE's rows. removed is set only once
    // the commit succeeds.
    const qint64 rows = sqlite3_changes64(db.handle());
    if (!transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    *removed = rows;
    return true;
}

} // namespace tavrel
