#include "FormReplica.h"

#include "HelpKey.h"

#include "BlankDatabase.h"
#include "Database.h"
#include "Databases.h"
#include "FieldBinder.h"
#include "FileDialog.h"
#include "HintFrame.h"
#include "HomeFolder.h"
#include "MessageBox.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "RecordSet.h"
#include "Replication.h"
#include "ScreenRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tavrel {

FormReplica::FormReplica(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormReplica"));
    setWindowTitle(QStringLiteral("Create a Replica on your Computer"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();

    QString error;
    if (Database* user = Databases::user(&error)) {
        m_settings = new RecordSet(user, this);
        m_settings->setObjectName(QStringLiteral("DataUserTABLE02"));
        m_settings->setRecordSource(QStringLiteral("TABLE02"));
        if (m_settings->refresh()) {
            auto* binder = new FieldBinder(m_settings, this);
            binder->bind(m_settled, QStringLiteral("TEXT04"));
        } else {
            error = m_settings->lastError();
        }
    }
    if (!error.isEmpty())
        MessageBox::critical(this, error);
}

FormReplica::~FormReplica() = default;

void FormReplica::build()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(10);

    m_label1 = new QLabel(QStringLiteral("Database to Replicate..."), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setReadOnly(true);
    m_browse = new QPushButton(QStringLiteral("&Browse"), this);
    m_browse->setObjectName(QStringLiteral("CommandBrowse"));
    m_label2 = new QLabel(QStringLiteral("Destination of the Replica..."), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_text2 = new QLineEdit(QDir::toNativeSeparators(HomeFolder::sharedDatabasePath()), this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setReadOnly(true);
    m_replica = new QPushButton(QStringLiteral("&Create Replica"), this);
    m_replica->setObjectName(QStringLiteral("CommandReplica"));
    m_replica->setEnabled(false);
    for (QPushButton* b : {m_browse, m_replica})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Create Replica")) + 32);
    m_check1 = new QCheckBox(QStringLiteral("Do not create a replica. I do not work from a network."), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("CommandHelp"));
    m_settled = new QLineEdit(this);
    m_settled->setObjectName(QStringLiteral("TEXT04"));
    m_settled->hide();

    grid->addWidget(m_label1, 0, 0);
    grid->addWidget(m_text1, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_label2, 1, 0);
    grid->addWidget(m_text2, 1, 1);
    grid->addWidget(m_replica, 1, 2);
    grid->addWidget(m_check1, 2, 0, 1, 3);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(100);
    grid->addWidget(m_hints->frame(), 3, 0, 1, 3);
    grid->addWidget(help, 4, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 360);

    m_hints->setHint(m_check1, [] {
        return QStringLiteral("Select this option if you are a single user. Instead of creating a replica, a copy of "
                              "the database will be made to ") +
               QDir::toNativeSeparators(HomeFolder::current()) + QStringLiteral(".");
    });
    m_hints->setHint(m_browse,
                     QStringLiteral("Locate the file 'TAVREL.db' on the server and click on 'Create Replica'. An exact "
                                    "replica of the Tavrel database will be created on your computer. Regular "
                                    "synchronization will ensure that all information from all users is always "
                                    "updated."));
    m_hints->watch();
    HelpKey::install(this);

    connect(m_browse, &QPushButton::clicked, this, &FormReplica::browse);
    connect(m_replica, &QPushButton::clicked, this, &FormReplica::createReplica);
    connect(m_check1, &QCheckBox::toggled, this, &FormReplica::chooseSingleUser);
    connect(help, &QPushButton::clicked, this, [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
}

void FormReplica::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &FormReplica::checkSettled);
}

void FormReplica::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        checkSettled();
}

void FormReplica::checkSettled()
{
    if (m_leaving || !m_settings || !m_settings->hasCurrent())
        return;
    if (m_settings->value(QStringLiteral("TEXT04")).toString() == QLatin1String("1"))
        goToMenu();
}

void FormReplica::browse()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Database to Replicate"), QString(),
                                                     QStringLiteral("Tavrel databases (*.db);;All files (*)"));
    if (path.isEmpty())
        return;
    m_text1->setText(QDir::toNativeSeparators(path));
    m_replica->setEnabled(true);
    m_replica->setFocus();
}

bool FormReplica::markSettled()
{
    if (!m_settings || !m_settings->hasCurrent()) {
        MessageBox::critical(this, QStringLiteral("The local settings in User.db cannot be read."));
        return false;
    }
    if (!m_settings->setValue(QStringLiteral("TEXT04"), QStringLiteral("1")) || !m_settings->refresh()) {
        MessageBox::critical(this, m_settings->lastError());
        return false;
    }
    return true;
}

void FormReplica::chooseSingleUser(bool checked)
{
    if (!checked || m_leaving)
        return;
    const QString shared = HomeFolder::sharedDatabasePath();
    const QString blank = HomeFolder::blankDatabasePath();
    // An existing TAVREL.db is the user's work: it is kept and used, never
    // replaced by the blank database.
    if (!QFileInfo::exists(shared)) {
        QString error;
        if (!QFileInfo::exists(blank) && !BlankDatabase::createShared(blank, BlankDatabaseSettings{}, &error)) {
            MessageBox::critical(this, error);
            m_check1->setChecked(false);
            return;
        }
        if (!QFile::rename(blank, shared)) {
            MessageBox::critical(this, QStringLiteral("The blank database %1 could not be renamed to %2.")
                                           .arg(QDir::toNativeSeparators(blank), QDir::toNativeSeparators(shared)));
            m_check1->setChecked(false);
            return;
        }
    }
    if (!markSettled()) {
        m_check1->setChecked(false);
        return;
    }
    goToMenu();
}

void FormReplica::createReplica()
{
    const QString masterPath = QDir::fromNativeSeparators(m_text1->text());
    const QString replicaPath = QDir::fromNativeSeparators(m_text2->text());
    QString error;
    {
        BusyPointer busy;
        Databases::closeShared();
        if (Replication::createReplica(masterPath, replicaPath, &error))
            error.clear();
        else if (error.isEmpty())
            error = QStringLiteral("The replica could not be created.");
    }
    if (!error.isEmpty()) {
        MessageBox::critical(this, error);
        return;
    }
    // Settled only once the replica exists, so a failed attempt never leaves
    // a start without a database.
    if (!markSettled())
        return;
    m_browse->hide();
    m_text1->hide();
    m_text2->hide();
    m_replica->hide();
    MessageBox::information(this, QStringLiteral("A replica has been created at location ") + m_text2->text() +
                                      QStringLiteral(". You must restart Tavrel."));
    m_leaving = true;
    ProgramEnd::request();
}

void FormReplica::goToMenu()
{
    m_leaving = true;
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
    ScreenRegistry::instance().unload(QStringLiteral("FormReplica"));
}

void FormReplica::closeEvent(QCloseEvent* event)
{
    if (m_settings)
        m_settings->close();
    event->accept();
    // Closed without a choice: there is nothing to work on, so the program ends.
    if (!m_leaving)
        ProgramEnd::request();
}

} // namespace tavrel
