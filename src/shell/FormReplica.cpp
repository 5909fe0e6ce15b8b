/*
 * First-start screen that settles where the shared database comes from, and moves on to the main
 * menu once that is settled. The constructor reads the local settings from the user database, and
 * every show or activation of the screen checks them again. The single-user check box puts a blank
 * database at the shared path, or keeps one already there. Browse picks a master database, and
 * Create Replica copies it on a background task. On success the program is marked settled and
 * asked to end. m_leaving makes later checks do nothing, and closeEvent ends the program only when
 * no choice was made.
 */
#include "shell/FormReplica.h"
#include "ui_FormReplica.h"

#include "shell/HelpKey.h"

#include "shell/BackgroundTask.h"
#include "shell/FileDialog.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenRegistry.h"
#include "shell/SharedDatabaseRelease.h"
#include "store/BlankDatabase.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/Replication.h"
#include "store/UserSettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QTimer>

namespace tavrel {

FormReplica::FormReplica(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormReplica>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    placeSharedControls();
    connectCommands();

    // error takes whichever step fails. If the user database cannot be opened, m_settings stays
    // null, which checkSettled and markSettled test. If load fails, m_settings exists but the
    // settled mark is not shown.
    QString error;
    if (Database* user = Databases::user(&error)) {
        m_settings = std::make_unique<UserSettings>(user);
        if (m_settings->load())
            showSettled();
        else
            error = m_settings->lastError();
    }
    if (!error.isEmpty())
        MessageBox::critical(this, error);
}

void FormReplica::showSettled()
{
    // TEXT04 shows "1" while settled and stays empty otherwise.
    m_ui->TEXT04->setText(m_settings->isSettled() ? QStringLiteral("1") : QString());
}

FormReplica::~FormReplica() = default;

void FormReplica::placeSharedControls()
{
    // Text2 holds the replica's destination in native form; createReplica reads it back and
    // converts the separators.
    m_ui->Text2->setText(QDir::toNativeSeparators(HomeFolder::sharedDatabasePath()));
    // Both buttons get the width of the longer caption plus 32 pixels, so the two line up.
    for (QPushButton* b : {m_ui->CommandBrowse, m_ui->CommandReplica})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Create Replica")) + 32);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(100);
    m_ui->layoutReplica->addWidget(m_hints->frame(), 3, 0, 1, 3);

    // Computed each time it is shown, so the hint names the home folder as it is then.
    m_hints->setHint(m_ui->Check1, [] {
        return QStringLiteral("Select this option if you are a single user. Instead of creating a replica, a copy of "
                              "the database will be made to ") +
               QDir::toNativeSeparators(HomeFolder::current()) + QStringLiteral(".");
    });
    m_hints->setHint(m_ui->CommandBrowse,
                     QStringLiteral("Locate the file 'TAVREL.db' on the server and click on 'Create Replica'. An exact "
                                    "replica of the Tavrel database will be created on your computer. Regular "
                                    "synchronization will ensure that all information from all users is always "
                                    "updated."));
    // watch and HelpKey::install only reach controls that exist now, so both run after every
    // control and the hint frame are in place.
    m_hints->watch();
    HelpKey::install(this);
}

void FormReplica::connectCommands()
{
    connect(m_ui->CommandBrowse, &QPushButton::clicked, this, &FormReplica::browse);
    connect(m_ui->CommandReplica, &QPushButton::clicked, this, &FormReplica::createReplica);
    connect(m_ui->Check1, &QCheckBox::toggled, this, &FormReplica::chooseSingleUser);
    connect(m_ui->CommandHelp, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
}

void FormReplica::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Queued through a zero timer, so the check runs from the event loop after showEvent has
    // returned, not inside it.
    QTimer::singleShot(0, this, &FormReplica::checkSettled);
}

void FormReplica::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each time the window becomes active again, for example on coming back from another window,
    // the check runs again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        checkSettled();
}

void FormReplica::checkSettled()
{
    // A null m_settings means the user database could not be read, so nothing is known. m_leaving
    // stops a second move once this screen has started leaving.
    if (m_leaving || !m_settings)
        return;
    if (m_settings->isSettled())
        goToMenu();
}

void FormReplica::browse()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Database to Replicate"), QString(),
                                                     QStringLiteral("Tavrel databases (*.db);;All files (*)"));
    // A cancelled dialog gives an empty path, which leaves the previous path and the button state
    // as they were.
    if (path.isEmpty())
        return;
    m_ui->Text1->setText(QDir::toNativeSeparators(path));
    // Create Replica can only be used once a master has been picked.
    m_ui->CommandReplica->setEnabled(true);
    m_ui->CommandReplica->setFocus();
}

bool FormReplica::markSettled()
{
    if (!m_settings) {
        MessageBox::critical(this, QStringLiteral("The local settings in User.db cannot be read."));
        return false;
    }
    if (!m_settings->setSettled()) {
        MessageBox::critical(this, m_settings->lastError());
        return false;
    }
    showSettled();
    return true;
}

void FormReplica::chooseSingleUser(bool checked)
{
    // Unchecking does nothing, so the setChecked(false) calls below come back here and return at
    // once.
    if (!checked || m_leaving)
        return;
    const QString shared = HomeFolder::sharedDatabasePath();
    const QString blank = HomeFolder::blankDatabasePath();
    // An existing TAVREL.db is the user's work: it is kept and used, never
    // replaced by the blank database.
    if (!QFileInfo::exists(shared)) {
        QString error;
        // A blank database already on disk is reused; one is created only when it is missing.
        if (!QFileInfo::exists(blank) && !BlankDatabase::createShared(blank, BlankDatabaseSettings{}, &error)) {
            MessageBox::critical(this, error);
            m_ui->Check1->setChecked(false);
            return;
        }
        // The rename moves the blank into place, so the blank file is used up by the single-user
        // choice.
        if (!QFile::rename(blank, shared)) {
            MessageBox::critical(this, QStringLiteral("The blank database %1 could not be renamed to %2.")
                                           .arg(QDir::toNativeSeparators(blank), QDir::toNativeSeparators(shared)));
            m_ui->Check1->setChecked(false);
            return;
        }
    }
    // The mark is set even when an existing shared database was kept instead of the blank one.
    if (!markSettled()) {
        m_ui->Check1->setChecked(false);
        return;
    }
    goToMenu();
}

void FormReplica::createReplica()
{
    // Both fields hold native separators and are turned back into '/' form before they are used as
    // paths.
    const QString masterPath = QDir::fromNativeSeparators(m_ui->Text1->text());
    const QString replicaPath = QDir::fromNativeSeparators(m_ui->Text2->text());
    QString error;
    // The file at the destination is replaced: nothing may still use it.
    if (!SharedDatabaseRelease::release(this, &error)) {
        // When release gives no text, a general message is shown instead.
        MessageBox::critical(this, error.isEmpty() ? QStringLiteral("The replica could not be created.") : error);
        return;
    }
    // The master may be far away on the network: copied on a worker, with the
    // screen's commands off meanwhile.
    setEnabled(false);
    BackgroundTask* task =
        BackgroundTask::start(this, [masterPath, replicaPath](QString* why, const BackgroundTask::Advance&) {
            return Replication::createReplica(masterPath, replicaPath, why);
        });
    // finished hands the task's success flag and error text to replicaCreated.
    connect(task, &BackgroundTask::finished, this, &FormReplica::replicaCreated);
}

void FormReplica::replicaCreated(bool ok, const QString& error)
{
    setEnabled(true);
    if (!ok) {
        MessageBox::critical(this, error.isEmpty() ? QStringLiteral("The replica could not be created.") : error);
        return;
    }
    // Settled only once the replica exists, so a failed attempt never leaves
    // a start without a database.
    if (!markSettled())
        return;
    // These controls are hidden so that no second replica can be started before the restart.
    m_ui->CommandBrowse->hide();
    m_ui->Text1->hide();
    m_ui->Text2->hide();
    m_ui->CommandReplica->hide();
    // Text2 is hidden but still holds the destination path, which is read here.
    MessageBox::information(this, QStringLiteral("A replica has been created at location ") + m_ui->Text2->text() +
                                      QStringLiteral(". You must restart Tavrel."));
    // Set before the end is requested, so that closeEvent does not request it again and
    // checkSettled does not switch to the menu.
    m_leaving = true;
    ProgramEnd::request();
}

void FormReplica::goToMenu()
{
    // Set first, so that checkSettled and closeEvent do nothing more if either is reached while
    // the menu is shown and this screen is unloaded.
    m_leaving = true;
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
    ScreenRegistry::instance().unload(QStringLiteral("FormReplica"));
}

void FormReplica::closeEvent(QCloseEvent* event)
{
    // A close is never refused; the only question is whether it also ends the program.
    event->accept();
    // Closed without a choice: there is nothing to work on, so the program ends.
    if (!m_leaving)
        ProgramEnd::request();
}

} // namespace tavrel
