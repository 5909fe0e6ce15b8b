#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tavrel {

class BackgroundTask;
struct ReportDescription;

// Writes a report into a new workbook in the home folder's Temp/ on a worker
// (its own connection to the report's database) and hands it to the desktop.
// done runs on the user-interface thread with the workbook's path (also when
// only the hand-off failed) or the reason it could not be made. Nothing
// starts, and done runs at once, when the database cannot be opened.
using ReportDone = std::function<void(bool ok, const QString& path, const QString& error)>;
BackgroundTask* startReport(QObject* owner, const ReportDescription& report, const ReportDone& done);
// The same without the hand-off: the workbook is kept in Temp/, not opened.
BackgroundTask* startReportWorkbook(QObject* owner, const ReportDescription& report, const ReportDone& done);

// A screen's list written as a workbook and handed to the desktop: the screen
// is disabled meanwhile, so nothing is started twice; a failure is shown over
// the screen.
void exportReport(QWidget* screen, const ReportDescription& report);

} // namespace tavrel
