#pragma once

#include <QLatin1StringView>
#include <QString>

// The statements the projects subsystem runs: the projects of a company and
// their action steps, and the companies overdue for a visit.
namespace tavrel::ProjectSql {

// One company's projects in one status (the company key and the status are
// bound), by industry group, last first.
QString projectsOfCompany();

// One project's action steps (the project key is bound), oldest first. The
// grid shows the first two columns, under these names:
QString stepsOfProject();
inline constexpr QLatin1StringView StepDate{"Date"};        // the step's date
inline constexpr QLatin1StringView StepText{"Action Step"}; // the action taken

// The companies in one state (bound) overdue for a visit, by name; the
// headings are the columns' names in the overdue list.
QString overdueCompanies();
// The companies in one state (bound) whose days overdue the scheduler
// computes: key, date last visited, visit frequency and days overdue.
QString visitSchedules();
// Writes the days overdue (first value) of the company with the key (second).
QString writeDaysOverdue();

} // namespace tavrel::ProjectSql
