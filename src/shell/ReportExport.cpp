#include "shell/ReportExport.h"

#include "reports/ReportRunner.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"

namespace tavrel {

bool exportReport(QWidget* screen, const ReportDescription& report)
{
    QString error;
    bool written = false;
    {
        BusyPointer busy;
        written = ReportRunner::run(report, nullptr, &error);
    }
    if (!written)
        MessageBox::critical(screen, error);
    return written;
}

} // namespace tavrel
