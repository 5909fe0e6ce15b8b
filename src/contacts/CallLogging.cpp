/*
 * Stamps the call with the clock's current time and writes it to the telephone log, warning with
 * the log's own error text when the write fails.
 */
#include "contacts/CallLogging.h"

#include "reports/TelephoneLog.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "store/Clock.h"

namespace tavrel {

void logTelephoneCall(QWidget* screen, const QString& number, const QString& name, const QString& company)
{
    const TelephoneCall call{Clock::now(), number, name, company};
    QString error;
    bool logged = false;
    {
        BusyPointer busy;
        logged = TelephoneLog::log(call, &error);
    }
    if (!logged)
        MessageBox::warning(screen, error);
}

} // namespace tavrel
