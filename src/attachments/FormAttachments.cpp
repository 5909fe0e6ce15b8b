/*
 * Shows one company's attachments in a record set that feeds the list and the bound fields. Load
 * requeries that set for the company picked in the combo. New and delete change rows and then
 * refresh the list. Each change of current row, and each return to the window, starts a background
 * look for the file, and a serial number drops answers that come too late. A one-second clock
 * shows the time, and closing stores pending edits first.
 */
#include "attachments/FormAttachments.h"
#include "ui_FormAttachments.h"

#include "shell/BackgroundTask.h"
#include "shell/DocumentViewer.h"
#include "shell/FileDialog.h"
#include "shell/GridFollow.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenClock.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/FieldBinder.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolBar>

namespace tavrel {

namespace {

QString noAttachments()
{
    return QStringLiteral("There are no attachments to choose from");
}

// Whether the stored path leads to something: a file of this computer is
// looked for; a network share or web address handed to the desktop is not
// looked at here, and a path of a Windows drive leads nowhere.
bool leadsSomewhere(const QString& stored)
{
    const DocumentViewer::Target target = DocumentViewer::targetOf(stored);
    switch (target.where) {
    case DocumentViewer::Target::LocalFile:
        return QFileInfo::exists(target.path);
    case DocumentViewer::Target::Desktop:
        return true;
    case DocumentViewer::Target::Refused:
        break;
    }
    // Refused targets count as missing, so the warning shows for them.
    return false;
}

} // namespace

FormAttachments::FormAttachments(QWidget* parent)
    : CompanyScreen(QStringLiteral("FormAttachments"), parent), m_ui(std::make_unique<Ui::FormAttachments>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormAttachments"));
    setWindowTitle(QStringLiteral("Attachments"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    placeSharedControls();

    // Without the shared database m_rows stays null and the reason is kept in m_openError for Load
    // to return; every method that touches the rows checks m_rows first.
    if (Database* shared = Databases::shared(&m_openError)) {
        m_rows = new RecordSet(shared, this);
        m_rows->setObjectName(QStringLiteral("DataTABLE05"));
        m_rows->setUpdatableTable(AttachmentColumns::Table);
        // The list shows only the path column of each row.
        m_ui->DBList1->setModel(new PickListModel(m_rows, AttachmentColumns::Path, m_ui->DBList1));
        m_binder = new FieldBinder(m_rows, this);
        m_binder->bind(m_ui->NUMBER01, AttachmentColumns::CompanyKey);
        m_binder->bind(m_ui->TEXT01, AttachmentColumns::Path);
        m_binder->bind(m_ui->DATE01, AttachmentColumns::Attached);
        m_binder->bind(m_ui->MEMO01, AttachmentColumns::Description);
        followGrid(m_ui->DBList1, m_rows, [this](const QString& error) { MessageBox::critical(this, error); });
        // Each change of current row re-enables the commands and starts a fresh file check.
        connect(m_rows, &RecordSet::currentChanged, this, [this] {
            updateCommands();
            checkCurrentFile();
        });
    }
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormAttachments::newAttachment);
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormAttachments::deleteAttachment);
    installHints();
    followCompanyScreen(m_ui->DBComboSelect);
    finishBuilding();
    // Enter and a double click open the attachment, also to say that there
    // is none when the list is empty.
    m_ui->DBList1->installEventFilter(this);
    // Key presses reach the list itself but double-clicks reach its viewport, so both are
    // filtered.
    m_ui->DBList1->viewport()->installEventFilter(this);
    m_ui->LabelWarning->hide();
    m_ui->FrameSelect->hide();
    // The commands are set from the state at construction, before any Load has chosen a company.
    updateCommands();
    // Seconds are the finest thing it shows.
    m_clock = new ScreenClock(this, 1000, [this] { refreshDerived(); });
}

FormAttachments::~FormAttachments() = default;

void FormAttachments::placeSharedControls()
{
    arrangeSharedControls(m_ui->layoutScreen, m_ui->layoutCommands);
    // The key field stays bound but hidden; newAttachment writes the key from the loaded company.
    m_ui->NUMBER01->hide();
    for (QPushButton* b : {m_ui->CommandNew, m_ui->CommandDelete, helpButton(), exitButton()})
        b->setMinimumWidth(96);
}

void FormAttachments::installHints()
{
    HintFrame* h = hints();
    h->setHint(m_ui->CommandNew, [this] { return QStringLiteral("Add a new attachment to %1.").arg(companyName()); });
    h->setHint(m_ui->CommandDelete, QStringLiteral("Deletes the attachment."));
    h->setHint(m_ui->FrameSelect,
               [this] { return QStringLiteral("Click a file to make it an attachment to %1.").arg(companyName()); });
    h->setHint(m_ui->MEMO01, [this] {
        const QString path =
            m_rows && m_rows->hasCurrent() ? m_rows->value(AttachmentColumns::Path).toString() : QString();
        // With no current row the path is empty, and the hint still shows.
        return QStringLiteral("Enter a discription for %1.").arg(path);
    });
    h->setHint(m_ui->DBComboSelect,
               QStringLiteral("Start typing the name of the company until the correct name is displayed. You can also "
                              "use the 'arrow' keys on your keyboard to navigate."));
}

QString FormAttachments::listSql()
{
    namespace A = AttachmentColumns;
    // Newest first; of one day's, the last attached first.
    return QStringLiteral("SELECT %2, %3, %4, %5 FROM %1 WHERE %1.%2 = ? ORDER BY %1.%4 DESC, %1.rowid DESC")
        .arg(A::Table, A::CompanyKey, A::Path, A::Attached, A::Description);
}

bool FormAttachments::Load(QString* error)
{
    // Without a database the opening error is what Load reports.
    if (!m_rows) {
        if (error)
            *error = m_openError;
        return false;
    }
    qint64 key = 0;
    // Either failing step leaves its own reason in error.
    if (!loadCompany(m_ui->DBComboSelect, &key, error) || !m_rows->requery(listSql(), {key}, error))
        return false;
    // After the requery the commands, caption, clock and file warning are brought up to date.
    updateCommands();
    showCaption();
    refreshDerived();
    checkCurrentFile();
    return true;
}

void FormAttachments::updateCommands()
{
    const bool current = m_rows && m_rows->hasCurrent();
    // New needs a database, a loaded company with a nonzero key, and no file choice in progress;
    // the frame is shown only while choosing.
    m_ui->CommandNew->setEnabled(m_rows && loadedCompanyKey() != 0 && m_ui->FrameSelect->isHidden());
    m_ui->CommandDelete->setEnabled(current);
    m_ui->MEMO01->setEnabled(current);
}

void FormAttachments::newAttachment()
{
    if (!m_rows || loadedCompanyKey() == 0)
        return;
    // While the file is being chosen nothing else is started here.
    m_ui->CommandNew->setEnabled(false);
    m_ui->FrameSelect->show();
    m_ui->LabelSelect->setText(hints()->hintOf(m_ui->FrameSelect));
    // An empty result means the dialog was cancelled, and nothing is added.
    const QString chosen = FileDialog::getOpenFileName(this, QStringLiteral("Select File"), QDir::homePath());
    m_ui->FrameSelect->hide();
    updateCommands();
    if (chosen.isEmpty())
        return;
    // The full path as this computer writes it, whatever folder the program
    // was started in.
    const QString path = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    // The chain stops at the first step that fails, and lastError then holds its reason.
    const bool added = m_rows->addNew() &&
                       m_rows->setValues({{AttachmentColumns::CompanyKey, loadedCompanyKey()},
                                          {AttachmentColumns::Path, path},
                                          {AttachmentColumns::Attached, Clock::today()}}) &&
                       m_rows->storePending();
    if (!added) {
        // The reason is taken before deleteCurrent, which may replace lastError. A half-made new
        // row is then removed, and if that removal fails it is only logged.
        const QString error = m_rows->lastError();
        if (m_rows->isNewRow() && !m_rows->deleteCurrent())
            qWarning("%s", qPrintable(m_rows->lastError()));
        MessageBox::critical(this, error);
        return;
    }
    // Listed again, the new attachment current and its description next.
    const RecordSet::Bookmark mark = m_rows->bookmark();
    if (!m_rows->refresh() || !m_rows->moveToBookmark(mark)) {
        MessageBox::critical(this, m_rows->lastError());
        return;
    }
    // The description is the one field left to fill.
    m_ui->MEMO01->setFocus();
}

void FormAttachments::deleteAttachment()
{
    // Only the reference goes: the file stays where it is, for whatever
    // else may use it.
    if (!m_rows || !m_rows->hasCurrent())
        return;
    // The refresh drops the deleted row from the list; the reason comes from whichever step
    // failed.
    if (!m_rows->deleteCurrent() || !m_rows->refresh())
        MessageBox::critical(this, m_rows->lastError());
}

void FormAttachments::openAttachment()
{
    // With no row, or a blank path, the user is told there is nothing to open.
    const QString path = m_rows && m_rows->hasCurrent() ? m_rows->value(AttachmentColumns::Path).toString() : QString();
    if (path.trimmed().isEmpty()) {
        MessageBox::information(this, noAttachments());
        return;
    }
    QString error;
    // A failure that gives no reason is not reported.
    if (!DocumentViewer::show(this, path, path, &error) && !error.isEmpty())
        MessageBox::warning(this, error);
}

void FormAttachments::checkCurrentFile()
{
    // The serial rises on every call, even for an empty path, so an answer still on its way for
    // the previous row is dropped.
    ++m_checkSerial;
    const QString path = m_rows && m_rows->hasCurrent() ? m_rows->value(AttachmentColumns::Path).toString() : QString();
    // Until the answer comes nothing is claimed about the new row.
    m_ui->LabelWarning->hide();
    // Clearing the flag stops a finished check from starting again for a row that has no path.
    m_checkWaiting = false;
    if (path.trimmed().isEmpty())
        return;
    m_checkPath = path;
    // While a check runs, only the latest path waits: with rows A, B and C chosen quickly, A runs,
    // then B and C each overwrite m_checkPath. A's answer is dropped and C is checked next.
    if (m_checking) {
        m_checkWaiting = true;
        return;
    }
    startCheck();
}

void FormAttachments::startCheck()
{
    m_checking = true;
    m_checkWaiting = false;
    // The serial and the path are captured now, so later changes to the members do not reach this
    // check.
    const quint64 serial = m_checkSerial;
    BackgroundTask* task = BackgroundTask::startQuietly(
        this, [path = m_checkPath](QString*, const BackgroundTask::Advance&) { return leadsSomewhere(path); });
    connect(task, &BackgroundTask::finished, this, [this, serial](bool exists, const QString&) {
        m_checking = false;
        showCheck(serial, exists);
        // The path that waited is checked under the serial that is current at that moment.
        if (m_checkWaiting)
            startCheck();
    });
}

void FormAttachments::showCheck(quint64 serial, bool exists)
{
    // An answer for a row selected before is of no use now.
    if (serial != m_checkSerial)
        return;
    // The warning shows only when the file was not found.
    m_ui->LabelWarning->setVisible(!exists);
}

void FormAttachments::refreshDerived()
{
    ScreenClock::show(m_ui->LabelDateandTime);
}

void FormAttachments::showCaption()
{
    // The company changes only with a Load.
    const QString name = companyName();
    // A company named X gives "Attachments - X"; with no name the plain title stays.
    const QString caption = name.isEmpty() ? QStringLiteral("Attachments") : QStringLiteral("Attachments - ") + name;
    // The title is set only when it would change.
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void FormAttachments::changeEvent(QEvent* event)
{
    CompanyScreen::changeEvent(event);
    // Back from another program the file may have come or gone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        checkCurrentFile();
}

bool FormAttachments::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->DBList1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter open the file, and the event is consumed
        // so the list does not act on it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openAttachment();
            return true;
        }
    }
    if (watched == m_ui->DBList1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        openAttachment();
        return true;
    }
    return CompanyScreen::eventFilter(watched, event);
}

void FormAttachments::closeEvent(QCloseEvent* event)
{
    // The description being typed is stored as the screen goes.
    if (m_rows && !m_rows->close()) {
        MessageBox::critical(this, m_rows->lastError());
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    // The clock stops before the base class closes the screen.
    m_clock->stop();
    CompanyScreen::closeEvent(event);
}

} // namespace tavrel
