#pragma once

#include "activities/ReportQuery.h"

namespace tavrel {

// Registers the call reports, the correspondence, all call reports and the
// call report filter with the screen registry, and the actions
// "ShowCallReportFilter" and "SearchCallReports" for the reports menu.
void registerActivityScreens();

// Keeps the search index of the call reports up to date while the program is
// idle, once a screen has opened the shared database.
void registerActivityUpkeep();

// Shows the screen of all call reports with an opener's caption and rows
// ("Search Call Reports", "Filter Call Reports").
bool showAllCallReports(const QString& caption, const ReportQuery& query, QString* error = nullptr);

} // namespace tavrel
