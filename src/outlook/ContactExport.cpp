/*
 * Reads one sales person's contacts for export. sql() joins the companies marked 'Company' whose
 * TEXT18 equals the bound sales person to their contacts, and read() runs it and turns each row
 * into an AddressCard. The export screen's grid runs the same sql(), so the column order serves
 * both.
 */
#include "outlook/ContactExport.h"

#include "store/Database.h"
#include "store/SqliteStatement.h"

namespace tavrel::ContactExport {

QString sql()
{
    // The scalar subquery gives each contact its uuid from _sync_rows, or NULL when it has no
    // undeleted row there. Ordering by name, then AUTONUMBER, then contact rowid keeps two
    // companies with the same name apart and in a fixed order.
    return QStringLiteral(
        "SELECT TABLE01.TEXT01 AS Company, TABLE01.TEXT06 AS [Business Street], TABLE01.TEXT07 AS [Business "
        "Street2], TABLE01.TEXT08 AS [Business City], TABLE01.TEXT10 AS [Business Phone], TABLE01.TEXT11 AS "
        "[Business Fax], TABLE01.TEXT12 AS [Web Page], TABLE03.TEXT01 AS Title, TABLE03.TEXT02 AS [First Name], "
        "TABLE03.TEXT03 AS [Last Name], TABLE03.TEXT04 AS [Mobile Phone], TABLE03.TEXT05 AS [E-mail Address], "
        "TABLE03.TEXT07 AS [Job Title], TABLE03.TEXT10 AS [Assistant's Name], "
        "(SELECT uuid FROM _sync_rows WHERE tbl = 'TABLE03' AND rid = TABLE03.rowid AND deleted = 0) AS _uid "
        "FROM TABLE01 JOIN TABLE03 ON TABLE01.AUTONUMBER = TABLE03.NUMBER01 "
        "WHERE TABLE01.TEXT20 = 'Company' AND TABLE01.TEXT18 = ? "
        "ORDER BY TABLE01.TEXT01, TABLE01.AUTONUMBER, TABLE03.rowid");
}

bool read(Database& db, const QString& salesPerson, QList<AddressCard>* cards, QString* error)
{
    SqliteStatement rows(db.handle(), sql());
    if (!rows.isValid() || !rows.bindAll({salesPerson})) {
        *error = rows.error();
        return false;
    }
    cards->clear();
    while (rows.next()) {
        // A NULL column becomes a null QString rather than whatever the value converts to. The
        // indexes follow the SELECT order, so a column added or moved there must move here too.
        auto text = [&rows](int column) { return rows.isNull(column) ? QString() : rows.value(column).toString(); };
        AddressCard c;
        c.company = text(0);
        c.street = text(1);
        c.street2 = text(2);
        c.city = text(3);
        c.businessPhone = text(4);
        c.businessFax = text(5);
        c.webPage = text(6);
        c.title = text(7);
        c.firstName = text(8);
        c.lastName = text(9);
        c.mobilePhone = text(10);
        c.email = text(11);
        c.jobTitle = text(12);
        c.assistant = text(13);
        c.uid = text(14);
        cards->append(c);
    }
    // next() returning false ends the loop both after the last row and on a failure; only the
    // error text tells them apart. The cards read before a failure stay in cards.
    if (!rows.error().isEmpty()) {
        *error = rows.error();
        return false;
    }
    return true;
}

} // namespace tavrel::ContactExport
