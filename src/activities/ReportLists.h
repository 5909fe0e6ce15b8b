#pragma once

#include <QString>

// The statements the call report and correspondence lists run. Both tables
// keep the company key, the company's name, the date filed and the body in
// the same columns (FiledColumns), so the lists of one company serve either.
namespace tavrel::ReportListSql {

// The rows of one company (its name, then its key, are bound), newest first.
QString ofCompany(const QString& table);
// The rows of one company (its key is bound) whose body contains a phrase
// (the LIKE pattern is bound), newest first.
QString ofCompanyContaining(const QString& table);

// Every call report, newest first.
QString allCallReports();
// Every call report whose body contains a phrase (the LIKE pattern is
// bound), newest first.
QString callReportsContaining();
// Every call report that meets a condition, newest first.
QString callReportsWhere(const QString& condition);
// The call reports filed in a span of dates (the first day, and the day
// after the last, are bound), optionally of companies and of sales persons
// LIKE a bound pattern each, newest first.
QString callReportsFiled(bool byCompany, bool bySalesPerson);

// The active companies by name, for a pick list.
QString activeCompanies();

} // namespace tavrel::ReportListSql
