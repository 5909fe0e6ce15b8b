/*
 * Fills the shared database with the rows the report tests read back and, when a user database is
 * given, the user database as well. Statements run in list order and stop at the first that fails,
 * so a caller that needs no sales figures passes null for the user database.
 */
#pragma once

#include "store/Database.h"

#include <QStringList>

namespace tavrel::test {

// A small shared database every report has rows in: two active companies of
// one name with their own projects, a contact whose occupation holds the
// word "Company", an archived company that no report lists, a competitor
// product named like a number, and sales figures in the user database.
inline bool fillReportFixture(Database& shared, Database* user, QString* error)
{
    // Keys tie the rows together. TABLE03 and TABLE06 rows point at company AUTONUMBERs through
    // NUMBER01. Each TABLE07 row points at a project AUTONUMBER (10 to 13) through NUMBER01 and at
    // its company through NUMBER02. So company 2 has steps on projects 10, 11 and 13, and company
    // 3 has one on project 12. Project 13 is a 'Cancelled Project', so 'cancelled step' is the row
    // a summary of active projects leaves out.
    const QStringList statements = {
        "INSERT INTO TABLE01 (AUTONUMBER, TEXT01, TEXT03, TEXT06, TEXT07, TEXT08, TEXT10, TEXT13, TEXT18, TEXT19, "
        "TEXT20, DATE01, NUMBER01) VALUES (1, 'Acme Ltd', 'PO Box 1', '1 High Street', 'Unit 4', 'Leeds', "
        "'0113 496 0000', 'North', 'Ann Smith', 'Bob Jones', 'Company', '2026-11-03', 30)",
        "INSERT INTO TABLE01 (AUTONUMBER, TEXT01, TEXT13, TEXT18, TEXT20) VALUES (2, 'Birch Foods', 'South', "
        "'Ann Smith', 'Company')",
        "INSERT INTO TABLE01 (AUTONUMBER, TEXT01, TEXT13, TEXT18, TEXT20) VALUES (3, 'Birch Foods', 'West', "
        "'Carl Diaz', 'Company')",
        "INSERT INTO TABLE01 (AUTONUMBER, TEXT01, TEXT20) VALUES (4, 'Archived Co', 'Archive')",
        "INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT04, TEXT06, TEXT08) VALUES (1, 'John', 'Doe', "
        "'07700 900123', 'Company Director', '0123 4567')",
        "INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT06) VALUES (2, 'Jane', 'Roe', 'Buyer')",
        "INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03) VALUES (4, 'Old', 'Contact')",
        "INSERT INTO TABLE06 (AUTONUMBER, NUMBER01, TEXT01, TEXT02, TEXT03, DATE01) VALUES (10, 2, 'Food', "
        "'Warehouse', 'Active Project', '2026-01-05')",
        "INSERT INTO TABLE06 (AUTONUMBER, NUMBER01, TEXT01, TEXT02, TEXT03, DATE01) VALUES (11, 2, 'Food', "
        "'Cold Store', 'Active Project', '2026-01-06')",
        "INSERT INTO TABLE06 (AUTONUMBER, NUMBER01, TEXT01, TEXT02, TEXT03, DATE01) VALUES (12, 3, 'Retail', "
        "'Other Birch', 'Active Project', '2026-01-07')",
        "INSERT INTO TABLE06 (AUTONUMBER, NUMBER01, TEXT01, TEXT02, TEXT03, DATE01) VALUES (13, 2, 'Food', "
        "'Dropped', 'Cancelled Project', '2026-01-08')",
        "INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (10, 2, '2026-03-01', 'country visit')",
        "INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (10, 2, '2026-02-01', "
        "'agreed discount on account')",
        "INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (11, 2, '2026-02-10', 'first count')",
        "INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (12, 3, '2026-02-15', 'other step')",
        "INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (13, 2, '2026-02-16', 'cancelled step')",
        "INSERT INTO TABLE10 (NUMBER01, TEXT02, TEXT03, NUMBER02, TEXT04, DATE01) VALUES (1, 'Soap', '3.10', 1200, "
        "'1.50', '2026-04-05')",
        "INSERT INTO TABLE10 (NUMBER01, TEXT02, TEXT03, NUMBER02, TEXT04, DATE01) VALUES (2, 'Wax', 'Alpha', 7, "
        "'2', '2026-04-06')",
    };
    // error must not be null, since it is written on failure. Rows inserted before a failing
    // statement stay in the database.
    for (const QString& sql : statements)
        if (!shared.exec(sql)) {
            *error = shared.lastError();
            return false;
        }
    // The project summary test passes null here and gets only the shared rows.
    if (!user)
        return true;
    // SALES.PRODUCT '3.10' matches the TEXT03 of the first TABLE10 row. ACCOUNT is VARCHAR, so
    // '00123' keeps its leading zeros. TABLE02 is emptied before its one row goes in, so exactly
    // one row names 'INVOICE DATE', the heading the sales report test expects first.
    const QStringList userStatements = {
        "CREATE TABLE SALES (\"INVOICE DATE\" DATE, PRODUCT VARCHAR(255), AMOUNT REAL, ACCOUNT VARCHAR(255))",
        "INSERT INTO SALES VALUES ('2026-01-02', '3.10', 12.5, '00123')",
        "INSERT INTO SALES VALUES ('2026-05-06', 'Soap', 99, '00456')",
        "DELETE FROM TABLE02",
        "INSERT INTO TABLE02 (TEXT08) VALUES ('INVOICE DATE')",
    };
    // A failure here is read from the user database's own lastError, not the shared one.
    for (const QString& sql : userStatements)
        if (!user->exec(sql)) {
            *error = user->lastError();
            return false;
        }
    return true;
}

} // namespace tavrel::test
