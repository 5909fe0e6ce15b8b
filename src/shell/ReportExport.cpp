/*
 * Runs a report into a workbook on a background task and reports back through one callback with
 * success, file and reason. startReportWorkbook writes the file, startReport then hands the
 * written file off, and exportReport disables a screen for the whole run and shows any error.
 */
#include "shell/ReportExport.h"

#include "office/WorkbookWriter.h"
#include "reports/ReportRunner.h"
#include "shell/BackgroundTask.h"
#include "shell/MessageBox.h"
#include "store/Database.h"

#include <QPointer>
#include <QWidget>

namespace tavrel {

BackgroundTask* startReportWorkbook(QObject* owner, const ReportDescription& report, const ReportDone& done)
{
    QString error;
    Database* db = ReportRunner::databaseFor(report, &error);
    // A database that cannot be found is reported at once, before any task starts, and the caller
    // gets no task.
    if (!db) {
        done(false, QString(), error);
        return nullptr;
    }
    // The task captures the report, path and file name by value, not the Database object.
    const QString dbPath = db->path();
    const QString file = WorkbookWriter::newReportPath();
    BackgroundTask* task =
        BackgroundTask::start(owner, [report, dbPath, file](QString* why, const BackgroundTask::Advance& advance) {
            return ReportRunner::writeFromFile(report, dbPath, file, why, advance);
        });
    // owner is the connection's context, so if owner is destroyed before the task finishes, done
    // is never called.
    QObject::connect(task, &BackgroundTask::finished, owner, [done, file](bool written, const QString& why) {
        done(written, written ? file : QString(), why);
    });
    return task;
}

BackgroundTask* startReport(QObject* owner, const ReportDescription& report, const ReportDone& done)
{
    return startReportWorkbook(owner, report, [done](bool written, const QString& file, const QString& why) {
        if (!written) {
            done(false, QString(), why);
            return;
        }
        QString handOffError;
        // The hand-off decides the outcome: a written file that cannot be handed off reports
        // failure but still passes its name.
        const bool opened = ReportRunner::handOff(file, &handOffError);
        done(opened, file, handOffError);
    });
}

void exportReport(QWidget* screen, const ReportDescription& report)
{
    screen->setEnabled(false);
    // The callback re-enables the screen only if it still exists.
    const QPointer<QWidget> guard(screen);
    startReport(screen, report, [guard](bool ok, const QString&, const QString& error) {
        if (!guard)
            return;
        guard->setEnabled(true);
        if (!ok)
            MessageBox::critical(guard, error);
    });
}

} // namespace tavrel
