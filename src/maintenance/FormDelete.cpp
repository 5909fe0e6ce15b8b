/*
 * Shows how large the shared database is, offers a backup copy of it in the temp folder, then
 * deletes every activity dated before a day the user types. The constructor shows the size
 * question; Yes leads through answerYes and an optional makeBackup to askForDate. dateEdited
 * enables Delete only for a valid date. startDeletion releases the shared database, counts the
 * rows, asks for confirmation, then takes a SharedDatabaseHold and runs the purge on a
 * BackgroundTask. The worker writes into a shared Progress that showProgress reads on each
 * advance, and deletionEnded drops the hold and either lets the user retry or hands over to the
 * maintenance screen.
 */
#include "maintenance/FormDelete.h"
#include "ui_FormDelete.h"

#include "maintenance/DatabaseSize.h"
#include "shell/BackgroundTask.h"
#include "shell/HelpKey.h"
#include "shell/MenuSheet.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ScreenRegistry.h"
#include "shell/SharedDatabaseRelease.h"
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseCompaction.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

namespace tavrel {

namespace {

// The three pieces of one phase's progress text: the status line starts with status, and the count
// line reads count + done + " of " + total + remaining. kPhases is indexed by the phase number the
// worker stores, so its rows must follow the order of OldRecordPurge's phases.
struct PhaseTexts
{
    const char* status;
    const char* count;
    const char* remaining;
};

// What the screen says while each kind of row is deleted.
const PhaseTexts kPhases[OldRecordPurge::PhaseCount] = {
    {"Checking dates and deleting call reports older then ", "Checking Report ", " remaining Reports."},
    {"Checking dates and deleting correspondence older then ", "Checking Fax, Letter or E-Mail ",
     " remaining Faxes, Letters or E-Mails."},
    {"Checking dates and deleting projects older then ", "Checking Project ", " remaining Projects."},
    {"Checking dates and deleting action steps older then ", "Checking Action Step ", " remaining Action Steps."},
};

// The backup keeps the shared database's own file name but sits in the temp folder, so a database
// at /data/X.db is copied to <temp>/X.db.
QString backupPath()
{
    return QDir(HomeFolder::tempFolder()).filePath(QFileInfo(HomeFolder::sharedDatabasePath()).fileName());
}

// Each placeholder is filled from the Counts entry of one phase, so the sentence names the four
// kinds in a fixed order whatever order the phases run in.
QString countsText(const OldRecordPurge::Counts& n)
{
    return QStringLiteral("%1 call reports, %2 letters, faxes and e-mails, %3 projects and %4 action steps")
        .arg(n[OldRecordPurge::CallReports])
        .arg(n[OldRecordPurge::Correspondence])
        .arg(n[OldRecordPurge::Projects])
        .arg(n[OldRecordPurge::ActionSteps]);
}

} // namespace

// At first only the size question with Yes and No is shown; the date field, its hint, Delete and
// the progress label appear later. showSize runs last so the labels are filled before the form is
// shown.
FormDelete::FormDelete(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormDelete>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormDelete"));
    setAttribute(Qt::WA_DeleteOnClose);
    dressAsMenuSheet(this);
    m_ui->MaskEdBoxDate->hide();
    m_ui->LabelHint->hide();
    m_ui->CommandDelete->hide();
    m_ui->LabelDeleting->hide();
    connect(m_ui->CommandNo, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->CommandYes, &QPushButton::clicked, this, &FormDelete::answerYes);
    connect(m_ui->MaskEdBoxDate, &QLineEdit::textEdited, this, &FormDelete::dateEdited);
    // Enter in the date field acts only under the same condition as clicking Delete: the button
    // must be visible and enabled, which dateEdited allows only for a valid date.
    connect(m_ui->MaskEdBoxDate, &QLineEdit::returnPressed, this, [this] {
        if (m_ui->CommandDelete->isVisible() && m_ui->CommandDelete->isEnabled())
            startDeletion();
    });
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormDelete::startDeletion);
    HelpKey::install(this);
    showSize();
}

FormDelete::~FormDelete() = default;

QDate FormDelete::enteredDate() const
{
    // A half-typed date is no date: it must never stand for today.
    const QString text = m_ui->MaskEdBoxDate->text();
    // The field's mask or validator rejects partial text here, so the result is a null QDate
    // rather than a parse of a half-typed date.
    if (!m_ui->MaskEdBoxDate->hasAcceptableInput())
        return {};
    // fromString also returns an invalid date for a day that does not exist, such as 31-02-2023,
    // so callers need only check isValid.
    return QDate::fromString(text, QStringLiteral("dd-MM-yyyy"));
}

void FormDelete::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The size is refreshed on reactivation only while Yes is still visible; after askForDate,
    // LabelSize holds the date prompt or the progress, which showSize would overwrite.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_ui->CommandYes->isVisible())
        showSize();
}

void FormDelete::closeEvent(QCloseEvent* event)
{
    // A deletion under way finishes its batches first; each batch is short.
    if (m_deleting) {
        // Ignoring the close keeps the form alive until deletionEnded receives the worker's
        // outcome and releases the hold.
        event->ignore();
        return;
    }
    event->accept();
    // The backup let the main menu go; leaving without deleting brings it
    // back rather than ending the program with its last window.
    if (!m_handedOver)
        ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
}

void FormDelete::showSize()
{
    const QString path = HomeFolder::sharedDatabasePath();
    // QFileInfo::size gives 0 when the file is missing, so the labels then show an empty database
    // rather than failing.
    const qint64 bytes = QFileInfo(path).size();
    m_ui->LabelSize->setText(QStringLiteral("Your database is ") + DatabaseSize::megabytesShort(bytes) +
                             QStringLiteral(" MB in size, which is ") + DatabaseSize::percentage(bytes) +
                             QStringLiteral(" % of its maximum capacity .Do you want to delete old activities (call "
                                            "reports, faxes letters, e-mails and projects)?"));
    m_ui->LabelSize->show();
    m_ui->LabelSpace->setText(DatabaseSize::roomLine(DatabaseSize::freeBytesOnDiskOf(HomeFolder::current()),
                                                     DatabaseCompaction::reclaimableBytes(path)));
}

void FormDelete::answerYes()
{
    const QString question = QStringLiteral("Do you want to make a backup of the database '") +
                             QFileInfo(HomeFolder::sharedDatabasePath()).fileName() +
                             QStringLiteral("'in the folder ") + QDir::toNativeSeparators(HomeFolder::tempFolder()) +
                             QStringLiteral(" before deleting?");
    // If the user asks for a backup and it fails, the method stops before asking for a date.
    // Deletion goes ahead without a backup only when the user declines one.
    if (MessageBox::question(this, question) == MessageBox::Yes && !makeBackup())
        return;
    askForDate();
}

bool FormDelete::makeBackup()
{
    QString error;
    // The shared database is released first so that no open connection holds the file while it is
    // copied.
    if (!SharedDatabaseRelease::release(this, &error)) {
        MessageBox::critical(this, QStringLiteral("No backup was made and nothing was deleted.\n\n") + error);
        return false;
    }
    // The engine copies a consistent state even while another program writes.
    BusyPointer busy;
    // BusyPointer is scoped to this method, so the wait cursor lasts through the copy and ends at
    // either return.
    if (!DatabaseBackup::copy(HomeFolder::sharedDatabasePath(), backupPath(), &error)) {
        MessageBox::critical(this, QStringLiteral("No backup was made, so nothing was deleted.\n\n") + error);
        return false;
    }
    return true;
}

void FormDelete::askForDate()
{
    // LabelSize is reused for the prompt; the question's buttons and the space line are hidden so
    // the only way forward is the date field.
    m_ui->LabelSize->setText(QStringLiteral("Enter a date. All call reports, faxes, letters and e-mails generated "
                                            "before this date will be permanently deleted."));
    m_ui->LabelSpace->hide();
    m_ui->CommandYes->hide();
    m_ui->CommandNo->hide();
    m_ui->MaskEdBoxDate->show();
    m_ui->LabelHint->show();
    m_ui->MaskEdBoxDate->setFocus();
}

void FormDelete::dateEdited()
{
    // Delete appears on the first edit and stays visible, but it is enabled only while the text
    // parses as a valid date.
    m_ui->CommandDelete->show();
    m_ui->CommandDelete->setEnabled(enteredDate().isValid());
}

void FormDelete::startDeletion()
{
    // The date is checked again because this slot is reached from both the button and the Enter
    // key.
    const QDate before = enteredDate();
    if (!before.isValid())
        return;
    // The typed text is kept as entered so every later message and progress line shows the date in
    // the user's own format.
    m_dateText = m_ui->MaskEdBoxDate->text();
    QString error;
    if (!SharedDatabaseRelease::release(this, &error)) {
        MessageBox::critical(this, QStringLiteral("Nothing was deleted.\n\n") + error);
        return;
    }
    OldRecordPurge::Counts counts{};
    {
        Database db;
        if (!db.open(HomeFolder::sharedDatabasePath()) || !OldRecordPurge::count(db, before, &counts, &error)) {
            // The database's own error is preferred; when it is empty the failure came from
            // counting, which reported it through error.
            MessageBox::critical(this, db.lastError().isEmpty() ? error : db.lastError());
            return;
        }
    }
    qint64 total = 0;
    for (qint64 n : counts)
        total += n;
    // With no rows to delete, nothing changes and the form stays at the date prompt for another
    // try.
    if (total == 0) {
        MessageBox::information(this, QStringLiteral("Nothing is dated before %1.").arg(m_dateText));
        return;
    }
    if (MessageBox::warningQuestion(this, QStringLiteral("%1 dated before %2 will be permanently deleted. Do you "
                                                         "want to go on?")
                                              .arg(countsText(counts), m_dateText)) != MessageBox::Yes)
        return;

    // m_deleting is set before the worker starts, so closeEvent refuses to close from this point
    // on.
    m_deleting = true;
    // The hold keeps other screens from opening the file until deletionEnded resets it.
    m_hold = std::make_unique<SharedDatabaseHold>();
    m_ui->MaskEdBoxDate->setEnabled(false);
    m_ui->CommandDelete->setEnabled(false);
    m_ui->LabelDeleting->setText(QStringLiteral("Checking and deleting record ") + m_dateText +
                                 QStringLiteral(". Plase wait..."));
    m_ui->LabelDeleting->show();
    // A fresh Progress for each run means the deleted counts reported after a failure cover only
    // this run. The worker's lambda keeps its own reference to it.
    m_progress = std::make_shared<Progress>();
    const QString path = HomeFolder::sharedDatabasePath();
    BackgroundTask* task = BackgroundTask::start(
        this, [progress = m_progress, path, before](QString* why, const BackgroundTask::Advance& advance) {
            Database db;
            if (!db.open(path)) {
                *why = db.lastError();
                return false;
            }
            // purge calls the callback for each batch with the phase, the rows done and that
            // phase's row count. The callback stores them atomically and calls advance, which
            // leads to showProgress on the screen thread. The per-kind deleted totals go straight
            // into progress->deleted.
            return OldRecordPurge::purge(
                db, before,
                [&](OldRecordPurge::Phase phase, qint64 done, qint64 phaseRows) {
                    progress->phase = phase;
                    progress->done = done;
                    progress->total = phaseRows;
                    advance();
                },
                &progress->deleted, why);
        });
    connect(task, &BackgroundTask::advanced, this, &FormDelete::showProgress);
    connect(task, &BackgroundTask::finished, this, &FormDelete::deletionEnded);
}

void FormDelete::showProgress()
{
    // The three atomics are read separately, so one update may pair a phase with counts from the
    // next batch. For example, phase 2 with done 40 and total 300 gives "Checking Project 40 of
    // 300 remaining Projects."
    const PhaseTexts& texts = kPhases[m_progress->phase.load()];
    m_ui->LabelDeleting->setText(QLatin1String(texts.status) + m_dateText + QStringLiteral(". Please wait..."));
    m_ui->LabelSize->setText(QLatin1String(texts.count) + QString::number(m_progress->done.load()) +
                             QStringLiteral(" of ") + QString::number(m_progress->total.load()) +
                             QLatin1String(texts.remaining));
}

void FormDelete::deletionEnded(bool ok, const QString& error)
{
    m_deleting = false;
    // The hold is released first so that other screens, and the maintenance screen that follows,
    // can open the file again.
    m_hold.reset();
    m_ui->LabelDeleting->hide();
    m_ui->LabelSize->hide();
    if (!ok) {
        m_ui->LabelSize->show();
        m_ui->LabelSize->setText(QStringLiteral("The deletion stopped."));
        // After a failure the message lists what was deleted before the stop, and the date field
        // and Delete are enabled again so the user can retry.
        MessageBox::critical(this, QStringLiteral("The deletion stopped: %1\n\nDeleted before it stopped: %2. "
                                                  "Everything else is as it was.")
                                       .arg(error, countsText(m_progress->deleted)));
        m_ui->MaskEdBoxDate->setEnabled(true);
        m_ui->CommandDelete->setEnabled(true);
        return;
    }
    MessageBox::information(this, QStringLiteral("All selected records have been deleted.") + QLatin1Char('\n') +
                                      QStringLiteral("Now go to 'Maintenance and Replication' and compact the "
                                                     "database."));
    ScreenRegistry& screens = ScreenRegistry::instance();
    // m_handedOver is set before close() so that closeEvent does not bring the menu back on top of
    // the maintenance screen. WA_DeleteOnClose then deletes the form.
    m_handedOver = true;
    screens.show(QStringLiteral("FormMaintenance"));
    screens.unload(QStringLiteral("FormMenu"));
    close();
}

} // namespace tavrel
