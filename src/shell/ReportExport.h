#pragma once

class QWidget;

namespace tavrel {

struct ReportDescription;

// A screen's list written as a workbook and handed to the desktop, with the
// busy pointer meanwhile; a failure is shown over the screen. True when the
// workbook was made.
bool exportReport(QWidget* screen, const ReportDescription& report);

} // namespace tavrel
