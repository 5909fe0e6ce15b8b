#pragma once

#include "reports/ReportDescription.h"

#include <QStringList>

namespace tavrel {

class Database;

// The descriptions of the reports Tavrel writes from its own tables.
namespace ReportCatalog {

// The reports menu's five listings. Companies and contacts carry the menu's
// field ticks, in the order of its check boxes.
ReportDescription competitorActivities();
ReportDescription companies();
ReportDescription contacts();
ReportDescription activeProjects();
// The imported sales figures, newest first by the date column the sales
// import was told about (quoted as a name, whatever it holds).
ReportDescription sales(const QString& dateColumn);

// All action steps of the active projects of one company, chosen by its key.
ReportDescription projectSummary(qint64 companyKey, const QString& companyName);

// The separator that closes each project in the summary: 20 underscores.
QString summarySeparator();

// The captions of the menu's field ticks in each mode.
QStringList companyTicks();
QStringList contactTicks();

// The date column the sales figures were imported with; empty when the
// sales import was never set up (no column name or no SALES table).
QString salesDateColumn(Database& user);

} // namespace ReportCatalog

} // namespace tavrel
