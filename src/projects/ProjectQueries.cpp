/*
 * Builds the SQL text of the project screens from the column names in TableColumns, filling the %n
 * placeholders with QString::arg. Values are left as ? to be bound by the caller. Bracketed
 * aliases become the headings of the grids that show the results.
 */
#include "projects/ProjectQueries.h"

#include "store/TableColumns.h"

namespace tavrel::ProjectSql {

namespace C = CompanyColumns;
namespace P = ProjectColumns;
namespace S = ProjectStepColumns;

QString projectsOfCompany()
{
    // The multi-argument arg fills %1 to %4 in one pass, so %1 repeats safely. The company key is
    // bound first, then the status.
    return QStringLiteral("SELECT * FROM %1 WHERE %1.%2 = ? AND %1.%3 = ? ORDER BY %4 DESC")
        .arg(P::Table, P::CompanyKey, P::Status, P::IndustryGroup);
}

QString stepsOfProject()
{
    return QStringLiteral("SELECT %2 AS [%6], %3 AS [%7], %4, %5 FROM %1 WHERE %1.%4 = ? ORDER BY %2")
        .arg(S::Table, S::Date, S::Action, S::ProjectKey, S::CompanyKey, StepDate, StepText);
}

QString overdueCompanies()
{
    return QStringLiteral("SELECT %2 AS [COMPANY], %3 AS [DIVISION], %4 AS [SALES PERSON], %5 AS [DATE LAST VISITED], "
                          "%6 AS [VISIT FREQUENCY], %7 AS [DAYS OVERDUE], %8 AS [SCHEDULED APPOINTMENT] FROM %1 "
                          "WHERE %9 = ? AND %6 > 0 AND %7 > 0 ORDER BY %2")
        .arg(C::Table, C::Name, C::Division, C::SalesPerson, C::LastVisited, C::VisitFrequency, C::DaysOverdue,
             C::AppointmentNote, C::State);
}

QString visitSchedules()
{
    // Only rows with a date last visited and a frequency other than 0 are read; negative or
    // fractional frequencies still reach VisitSchedule.
    return QStringLiteral("SELECT %2, %3, %4, %5 FROM %1 WHERE %6 = ? AND %3 IS NOT NULL AND %4 <> 0")
        .arg(C::Table, C::Key, C::LastVisited, C::VisitFrequency, C::DaysOverdue, C::State);
}

QString writeDaysOverdue()
{
    // The days overdue is bound first, then the key, matching the order in OverdueVisits.
    return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(C::Table, C::DaysOverdue, C::Key);
}

} // namespace tavrel::ProjectSql
