/*
 * Handles housekeeping for the local installation: clearing the temp folder, compacting the shared
 * database, removing blank companies, synchronising with a master database and creating a replica.
 * Scratch cleanup and blank removal run directly on the screen thread. Compaction, synchronisation
 * and replica creation go through workOnTheFile, which releases the shared database, holds it,
 * disables both frames, runs the work on a BackgroundTask and on finishing drops the hold,
 * re-enables the frames and calls the completion callback. Synchronisation and replica creation
 * share one set of path fields that choosePaths fills, and each ends the program after success.
 * The last synchronisation date and master path come from the user settings, which are read again
 * whenever they are needed.
 */
#include "maintenance/FormMaintenance.h"
#include "ui_FormMaintenance.h"

#include "maintenance/DatabaseSize.h"
#include "shell/BackgroundTask.h"
#include "shell/FileDialog.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/MenuSheet.h"
#include "shell/MessageBox.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenRegistry.h"
#include "shell/SharedDatabaseRelease.h"
#include "store/BlankCompanies.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/DatabaseCompaction.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/Replication.h"
#include "store/ReplicationFiles.h"
#include "store/ScratchFiles.h"
#include "store/UserSettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include <memory>

namespace tavrel {

namespace {

// The user-facing form of a path, with the platform's separators.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The common opening of failure messages; callers append the specific error after a blank line.
QString errorMessage()
{
    return QStringLiteral("An error was encountered. Please restart Tavrel and try again.");
}

// The local settings, read; none when User.db cannot be read.
std::unique_ptr<UserSettings> readSettings(QString* error = nullptr)
{
    // When the user database cannot be opened, Databases::user has already filled error; a failed
    // load copies the settings' own error instead. Callers that pass no error just skip the
    // settings.
    Database* user = Databases::user(error);
    if (!user)
        return nullptr;
    auto settings = std::make_unique<UserSettings>(user);
    if (!settings->load()) {
        if (error)
            *error = settings->lastError();
        return nullptr;
    }
    return settings;
}

QString compactionBackupPath()
{
    // Every compaction uses this same backup path in the temp folder.
    return QDir(HomeFolder::tempFolder()).filePath(QStringLiteral("TAVREL.bak"));
}

} // namespace

// The controls are placed before the signals are connected, and hints are installed after, so each
// hint attaches to a button that already has its final form. The first size line uses the long
// megabyte form; after a compaction showSize(true) uses the short one.
FormMaintenance::FormMaintenance(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormMaintenance>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormMaintenance"));
    setAttribute(Qt::WA_DeleteOnClose);
    placeControls();
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormMaintenance::deleteTemporaryFiles);
    connect(m_ui->CommandShowCompact, &QPushButton::clicked, this, &FormMaintenance::compact);
    connect(m_ui->CommandRemove, &QPushButton::clicked, this, &FormMaintenance::removeBlankEntries);
    connect(m_ui->CommandShowSynchronize, &QPushButton::clicked, this, &FormMaintenance::chooseSynchronisation);
    connect(m_ui->CommandShowReplica, &QPushButton::clicked, this, &FormMaintenance::chooseReplicaCreation);
    connect(m_ui->CommandOpenForm, &QPushButton::clicked, this, &FormMaintenance::browseMaster);
    connect(m_ui->CommandDestination, &QPushButton::clicked, this, &FormMaintenance::browseReplica);
    connect(m_ui->CommandSynchronize, &QPushButton::clicked, this, &FormMaintenance::synchronise);
    connect(m_ui->CommandReplica, &QPushButton::clicked, this, &FormMaintenance::createReplica);
    installHints();
    HelpKey::install(this);
    showSize(false);
}

FormMaintenance::~FormMaintenance() = default;

void FormMaintenance::placeControls()
{
    dressAsMenuSheet(this);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(130);
    // The hint frame sits in row 4 of the screen layout and spans both columns, below the two
    // command frames.
    m_ui->layoutScreen->addWidget(m_hints->frame(), 4, 0, 1, 2);
    const QIcon go = style()->standardIcon(QStyle::SP_ArrowRight);
    for (QPushButton* command : {m_ui->CommandDelete, m_ui->CommandShowCompact, m_ui->CommandRemove,
                                 m_ui->CommandShowSynchronize, m_ui->CommandShowReplica}) {
        command->setIcon(go);
        // Each arrow button is twice as wide as its natural height, and its object name becomes
        // its accessible name.
        command->setFixedWidth(command->sizeHint().height() * 2);
        command->setAccessibleName(command->objectName());
    }
    // The buddies let each label's mnemonic move focus to its arrow button.
    m_ui->LabelDelete->setBuddy(m_ui->CommandDelete);
    m_ui->LabelCompact->setBuddy(m_ui->CommandShowCompact);
    m_ui->LabelRemove->setBuddy(m_ui->CommandRemove);
    m_ui->LabelSynchronize->setBuddy(m_ui->CommandShowSynchronize);
    m_ui->LabelReplica->setBuddy(m_ui->CommandShowReplica);
    // Each frame keeps its commands together at the top as the other grows.
    m_ui->layoutScreen->setAlignment(m_ui->FrameMaintenance, Qt::AlignTop);
    m_ui->layoutScreen->setAlignment(m_ui->FrameReplication, Qt::AlignTop);
    // The path fields, both action buttons and the status line stay hidden until a choice or a job
    // needs them.
    showPathFields(false);
    m_ui->CommandSynchronize->hide();
    m_ui->CommandReplica->hide();
    m_ui->LabelStatus->hide();
}

void FormMaintenance::installHints()
{
    // The temp path is written into the hint text once, when the screen is built.
    const QString temp = native(HomeFolder::tempFolder());
    m_hints->setHint(m_ui->CommandDelete, QStringLiteral("Whenever a report is generated, this report is stored in "
                                                         "the folder ") +
                                              temp +
                                              QStringLiteral(". Clicking 'Delete Temporary Files' will remove "
                                                             "these reports."));
    m_hints->setHint(m_ui->CommandShowCompact,
                     QStringLiteral("Compact & Repair Database:\nOver time, a database can grow in size. Once data "
                                    "gets deleted, the database doesn't get smaller. Compacting a database allows "
                                    "you to reclaim deleted space in your database, thereby reducing the size of "
                                    "the database. Using this feature can also repair a corrupt database."));
    m_hints->setHint(m_ui->CommandRemove,
                     QStringLiteral("Sometimes a new company is entered by accident and left blank. Clicking on "
                                    "'Remove Blank Entries' will remove any such companies from the database."));
    m_hints->setHint(
        m_ui->CommandShowSynchronize,
        QStringLiteral("Synchronize Database:\nThe user of the program will make changes and updates to the "
                       "database on his or her machine. In the meantime, changes have also been made to the "
                       "database on the server. Synchronizing allows you to update both changes.  If necessary, "
                       "select the required paths. Click on 'Synchronize' and both databases will have exactly the "
                       "same data. Synchronization should be done on a regular basis. N.B: This feature can be used "
                       "at any time."));
    m_hints->setHint(
        m_ui->CommandShowReplica,
        QStringLiteral("Create a replica of the Database:\nTavrel only connects to the database if this database "
                       "is in the same folder as the program. Therefore it is necessary to create a replica from "
                       "the database on the server. This database is called 'TAVREL.db'. Select the database from "
                       "the server to be replicated. Click on 'Create Replica'. An exact replica of the database on "
                       "the server will be created on the user's computer. N.B: This feature can only be used when "
                       "nobody is connected to the database on the server. "));
    // watch is called only after every hint is registered.
    m_hints->watch();
}

void FormMaintenance::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The last synchronisation date is read again each time the screen is shown or activated, so
    // it follows the stored settings rather than a value kept on the screen.
    showLastSynchronisation();
}

void FormMaintenance::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showLastSynchronisation();
}

void FormMaintenance::closeEvent(QCloseEvent* event)
{
    // Work on the database file finishes before the screen goes; the worker
    // would otherwise end with nobody to tell the outcome.
    if (m_working) {
        // While m_working is set the close is refused, so the finished handler in workOnTheFile
        // always has its receiver.
        event->ignore();
        return;
    }
    event->accept();
    // Closing always brings the main menu back.
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
}

void FormMaintenance::showSize(bool shortMegabytes)
{
    const QString path = HomeFolder::sharedDatabasePath();
    const QFileInfo file(path);
    // Without the shared database file both labels are cleared, and LabelSize keeps its current
    // visibility.
    if (!file.isFile()) {
        m_ui->LabelSize->clear();
        m_ui->LabelSpace->clear();
        return;
    }
    m_ui->LabelSize->setText(DatabaseSize::sizeLine(file.size(), shortMegabytes));
    m_ui->LabelSize->show();
    m_ui->LabelSpace->setText(DatabaseSize::roomLine(DatabaseSize::freeBytesOnDiskOf(HomeFolder::current()),
                                                     DatabaseCompaction::reclaimableBytes(path)));
}

void FormMaintenance::showLastSynchronisation()
{
    QDate last;
    // Unreadable settings and a missing date are treated alike: both date labels are hidden.
    if (const auto settings = readSettings())
        last = settings->lastSynchronised();
    m_ui->LabelDate->setText(last.isValid() ? DateText::toDisplay(last) : QString());
    m_ui->LabelLast->setVisible(last.isValid());
    m_ui->LabelDate->setVisible(last.isValid());
}

void FormMaintenance::deleteTemporaryFiles()
{
    const QString temp = native(HomeFolder::tempFolder());
    // The checks run in this order: an empty folder, then any file that failed (listed one per
    // line), then a folder where nothing was deleted although nothing failed, and only then full
    // success.
    const ScratchFiles::Cleaning done = ScratchFiles::clean(HomeFolder::tempFolder());
    if (done.wasEmpty()) {
        MessageBox::information(this, QStringLiteral("The folder ") + temp + QStringLiteral(" is empty."));
        return;
    }
    if (!done.failed.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("These files in %1 could not be deleted:\n%2")
                                      .arg(temp, done.failed.join(QLatin1Char('\n'))));
        return;
    }
    if (done.deleted.isEmpty()) {
        MessageBox::information(this, QStringLiteral("There are no temporary files to delete in %1; the files "
                                                     "there belong to documents that are still open.")
                                          .arg(temp));
        return;
    }
    MessageBox::information(this, QStringLiteral("All files in ") + temp + QStringLiteral(" have been deleted."));
}

// Asks the other screens to let go of the shared database; on failure the user is told and the
// caller must stop.
bool FormMaintenance::releaseDatabase()
{
    QString error;
    if (SharedDatabaseRelease::release(this, &error))
        return true;
    MessageBox::critical(this, errorMessage() + QStringLiteral("\n\n") + error);
    return false;
}

void FormMaintenance::setWorking(const QString& status)
{
    m_working = true;
    // Disabling both frames keeps a second job from starting while one runs.
    m_ui->FrameMaintenance->setEnabled(false);
    m_ui->FrameReplication->setEnabled(false);
    m_ui->LabelStatus->setText(status);
    m_ui->LabelStatus->show();
}

void FormMaintenance::endWorking()
{
    m_working = false;
    m_ui->FrameMaintenance->setEnabled(true);
    m_ui->FrameReplication->setEnabled(true);
    m_ui->LabelStatus->hide();
}

void FormMaintenance::workOnTheFile(const QString& status, const BackgroundTask::Work& work,
                                    const std::function<void(bool, const QString&)>& done)
{
    // If the release fails nothing starts, and done is never called.
    if (!releaseDatabase())
        return;
    // No screen may open the file again until the work is done.
    auto hold = std::make_shared<SharedDatabaseHold>();
    setWorking(status);
    BackgroundTask* task = BackgroundTask::start(this, work);
    // The lambda is mutable so it can reset its own copy of hold. The hold is dropped before done
    // runs, so done may read the file again, as showSize does after compaction.
    connect(task, &BackgroundTask::finished, this, [this, hold, done](bool ok, const QString& error) mutable {
        hold.reset();
        endWorking();
        done(ok, error);
    });
}

void FormMaintenance::compact()
{
    const QString path = HomeFolder::sharedDatabasePath();
    const QString backup = compactionBackupPath();
    // The result is shared by the worker, which fills it, and the completion callback, which reads
    // its damaged flag.
    auto result = std::make_shared<DatabaseCompaction::Result>();
    auto work = [path, backup, result](QString* error, const BackgroundTask::Advance&) {
        return DatabaseCompaction::compact(path, backup, DatabaseCompaction::Method::Automatic, result.get(), error);
    };
    workOnTheFile(QStringLiteral("Compacting %1. Please wait...").arg(native(path)), work,
                  [this, result, path](bool ok, const QString& error) {
                      if (!ok) {
                          QString text = errorMessage() + QStringLiteral("\n\n") + error;
                          // When compaction found the file damaged, the message adds an
                          // administrator command that recovers into a copy named after the path
                          // with .recovered appended.
                          if (result->damaged)
                              text += QStringLiteral(
                                          "\n\nAn administrator can save what is still readable with:\ntavrel-admin "
                                          "recover \"%1\" \"%2\"")
                                          .arg(native(path), native(path + QStringLiteral(".recovered")));
                          MessageBox::critical(this, text);
                          return;
                      }
                      MessageBox::information(this, QStringLiteral("Compacting is complete."));
                      // The size is shown again in its short form once the compacted file is in
                      // place.
                      showSize(true);
                  });
}

void FormMaintenance::removeBlankEntries()
{
    // This runs on the screen thread without a hold; it releases the database and then opens the
    // shared connection again through Databases::shared.
    if (!releaseDatabase())
        return;
    QString error;
    Database* shared = Databases::shared(&error);
    qint64 removed = 0;
    // The number of removed companies is gathered but not shown; a missing connection and a failed
    // removal both report error.
    if (!shared || !BlankCompanies::remove(*shared, &removed, &error)) {
        MessageBox::critical(this, error);
        return;
    }
    MessageBox::information(this, QStringLiteral("All Blank Entries have been Removed!"));
}

void FormMaintenance::showPathFields(bool shown)
{
    // The master and replica captions, fields and browse buttons are shown or hidden together.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->Label1, m_ui->Label2, m_ui->TextDBNameFrom, m_ui->TextReplicaDBName,
                                         m_ui->CommandOpenForm, m_ui->CommandDestination})
        w->setVisible(shown);
}

void FormMaintenance::chooseSynchronisation()
{
    choosePaths(QStringLiteral("Select the path to the Database on the Server"),
                QStringLiteral("The path to your Replica:"), m_ui->CommandSynchronize);
}

void FormMaintenance::chooseReplicaCreation()
{
    choosePaths(QStringLiteral("Database to Replicate"), QStringLiteral("Name of new Replica"), m_ui->CommandReplica);
}

void FormMaintenance::choosePaths(const QString& masterCaption, const QString& replicaCaption, QWidget* command)
{
    m_ui->Label1->setText(masterCaption);
    m_ui->Label2->setText(replicaCaption);
    showPathFields(true);
    // Each choice starts again from this home folder's own database.
    m_ui->TextReplicaDBName->setText(native(HomeFolder::sharedDatabasePath()));
    m_ui->TextReplicaDBName->setReadOnly(true);
    // The master field is filled from the stored master path when the settings can be read;
    // otherwise it keeps its earlier text.
    if (const auto settings = readSettings())
        m_ui->TextDBNameFrom->setText(settings->masterPath());
    // Only the action button passed in is shown, so synchronisation and replica creation are never
    // offered at once.
    m_ui->CommandSynchronize->setVisible(command == m_ui->CommandSynchronize);
    m_ui->CommandReplica->setVisible(command == m_ui->CommandReplica);
}

void FormMaintenance::browseMaster()
{
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("Select the Database on the Server"), QDir::homePath(),
                                    QStringLiteral("Tavrel databases (*.db);;All files (*)"));
    // Cancelling the dialog leaves the field as it was.
    if (!path.isEmpty())
        m_ui->TextDBNameFrom->setText(native(path));
}

void FormMaintenance::browseReplica()
{
    // The field becomes editable even when the dialog is then cancelled.
    m_ui->TextReplicaDBName->setReadOnly(false);
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("The path to your Replica"), QDir::homePath(),
                                                     QStringLiteral("Tavrel databases (*.db);;All files (*)"));
    if (!path.isEmpty())
        m_ui->TextReplicaDBName->setText(native(path));
}

void FormMaintenance::synchronise()
{
    // The fields are trimmed and turned back from native separators before they are used. Only the
    // master is checked for emptiness.
    const QString master = QDir::fromNativeSeparators(m_ui->TextDBNameFrom->text().trimmed());
    const QString replica = QDir::fromNativeSeparators(m_ui->TextReplicaDBName->text().trimmed());
    if (master.isEmpty()) {
        MessageBox::critical(this, QStringLiteral("Select the path to the Database on the Server."));
        return;
    }
    // The mount warning is advisory: synchronisation goes ahead after it.
    if (replicationfiles::isOnFuseMount(master))
        MessageBox::warning(this, QStringLiteral("The master %1 lies on a desktop or FUSE mount, whose file locks "
                                                 "other computers may not see. Synchronise with a master on a "
                                                 "mounted network share (SMB or NFS) to be safe.")
                                      .arg(native(master)));
    // Pending edits are stored and the screens let go of the replica first.
    auto work = [master, replica](QString* error, const BackgroundTask::Advance&) {
        return Replication::synchronise(replica, master, nullptr, error);
    };
    workOnTheFile(
        QStringLiteral("Synchronizing %1 with %2. Please wait...").arg(native(replica), native(master)), work,
        [this, master, replica](bool ok, const QString& error) {
            if (!ok) {
                MessageBox::critical(this, error);
                return;
            }
            // What the user sees next time is stored before anything is said.
            QString settingsError;
            if (const auto settings = readSettings(&settingsError)) {
                // The date is stored first; if that fails the master path is not attempted, and
                // the failure is added to the success message rather than stopping it.
                if (!settings->setLastSynchronised(Clock::today()) || !settings->setMasterPath(native(master)))
                    settingsError = settings->lastError();
            }
            showPathFields(false);
            m_ui->CommandSynchronize->hide();
            QString text = QStringLiteral("You succesfully synchronized ") + native(replica) +
                           QStringLiteral(" with ") + QLatin1Char('\n') + native(master) +
                           QStringLiteral(". You must restart Tavrel.");
            if (!settingsError.isEmpty())
                text += QStringLiteral("\n\nThe date of this synchronization could not be noted: ") + settingsError;
            MessageBox::information(this, text);
            // Both settings writes happen before the program is asked to end.
            ProgramEnd::request();
        });
}

void FormMaintenance::createReplica()
{
    // The same trimming and separator handling as synchronise, with only the master required.
    const QString master = QDir::fromNativeSeparators(m_ui->TextDBNameFrom->text().trimmed());
    const QString replica = QDir::fromNativeSeparators(m_ui->TextReplicaDBName->text().trimmed());
    if (master.isEmpty()) {
        MessageBox::critical(this, QStringLiteral("Select the Database to Replicate."));
        return;
    }
    auto work = [master, replica](QString* error, const BackgroundTask::Advance&) {
        return Replication::createReplica(master, replica, error);
    };
    workOnTheFile(QStringLiteral("Creating a replica of %1. Please wait...").arg(native(master)), work,
                  [this, master, replica](bool ok, const QString& error) {
                      if (!ok) {
                          MessageBox::critical(this, error);
                          return;
                      }
                      if (const auto settings = readSettings()) {
                          // The stored master path is a convenience for the next choice, so a
                          // failure to store it is ignored.
                          static_cast<void>(settings->setMasterPath(native(master)));
                      }
                      showPathFields(false);
                      m_ui->CommandReplica->hide();
                      MessageBox::information(this, QStringLiteral("A replica has been created at location ") +
                                                        native(replica) + QStringLiteral(". You must restart Tavrel."));
                      // The program is asked to end once the user has read the message.
                      ProgramEnd::request();
                  });
}

} // namespace tavrel
