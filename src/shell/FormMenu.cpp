#include "FormMenu.h"

#include "Database.h"
#include "Databases.h"
#include "Desktop.h"
#include "HintFrame.h"
#include "HomeFolder.h"
#include "MessageBox.h"
#include "PasswordHash.h"
#include "ProgramEnd.h"
#include "ProgramInfo.h"
#include "RecordSet.h"
#include "ScreenRegistry.h"
#include "TavrelLogo.h"
#include "Version.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrel {

struct FormMenu::Entry
{
    enum Group
    {
        Basic,
        Locked,
        Advanced,
        Other
    };
    Group group;
    const char* name;
    const char* caption;
    const char* action; // a registered action, or a web page
    int key;            // 0: no key
    QString hint;
};

const QList<FormMenu::Entry>& FormMenu::entries()
{
    static const QList<Entry> list = {
        {Entry::Basic, "CommandCompanies", "1. Companies", "OpenCompanies", Qt::Key_1,
         "Current and active Companies. This is where active companies are stored."},
        {Entry::Basic, "CommandArchive", "2. Archive", "OpenArchive", Qt::Key_2,
         "Archived Companies. This is where non-active companies are stored."},
        {Entry::Basic, "CommandReports", "3. Reports", "ShowReports", Qt::Key_3,
         "Select the report you want to generate."},
        {Entry::Basic, "CommandCompetition", "4. Competition", "ShowCompetition", Qt::Key_4,
         "Enter and display your competitor's products as well as your equivalents.This information will be used in "
         "reports on competitor's activities."},
        {Entry::Basic, "CommandImportSales", "5. Import Sales", "ShowImportSales", Qt::Key_5,
         "This function allows you to import sales figures from an MS-Excel spreadsheet, saved in Excel 97-2003 "
         "format. This spreadsheet could be located anywhere on your PC or network.This action can be done "
         "periodically if the data in the spreadsheet changes. The path to the spreadsheet is saved and new data "
         "will overwrite older data."},
        {Entry::Basic, "CommandOutlook", "7. MS-Outlook", "MenuOutlook", Qt::Key_7, "Open MS-Outlook"},
        {Entry::Basic, "CommandPriceList", "8. Price List", "ShowPriceList", Qt::Key_8,
         "Open and / or edit your price list."},
        {Entry::Basic, "CommandAllContacts", "9. All Contacts", "ShowAllContacts", Qt::Key_9, "Display all contacts."},
        {Entry::Locked, "CommandSetup", "Setup", "", 0,
         "Setup your preferences. These setups should be done by management in order to enforce uniformity. "
         "Therefore, this function is password protected and only management should have access to it. It is "
         "therefore advisable to change the password. When you do change the password, remember that passwords are "
         "case-sensitive. If you forget your new password, it would almost be impossible to retrieve it."},
        {Entry::Advanced, "CommandDelete", "Check Database Size", "ShowDelete", 0,
         "The database can contain 2 GB of data. Most data is taken up by call reports, letters, faxes, e-mails and "
         "projects. Approximately 250,000 such documents can be stored in the database. Most companies never reach "
         "that level. However, you might want to check how full your database is and if necessary delete some old "
         "information."},
        {Entry::Advanced, "CommandImport", "Import from MS-Outlook", "ShowImport", 0,
         "Import basic company information from MS-Outlook. This function should only be done once. Repeating this "
         "function will create duplicates in your database. "},
        {Entry::Advanced, "CommandMastertables", "Mastertables", "ShowMastertables", 0,
         "Master tables are basically selections that your sales force can make when entering information. You want "
         "your sales force to have certain restrictions and you want uniformity throughout your organization. For "
         "example, if you select your regions as Pacific, Midwest and Atlantic, you do not want anybody to enter a "
         "region like California. This would create complications if you want a report on activities in the region "
         "Pacific because California is part of the Pacific region. Therefore the setup of master tables together "
         "with most other setup functions is password protected and only management should have access to it. It is "
         "therefore advisable to change the password. "},
        {Entry::Other, "CommandPresentation", "Quick Start", "web:quickstart", 0,
         "No time to read the User Manual? Download a slide show and learn how to use Tavrel in less than 30 "
         "minutes."},
        {Entry::Other, "CommandManual", "User Manual", "ShowHelp", Qt::Key_F1, "Display the user manual."},
        {Entry::Other, "CommandFAQ", "Frequently Asked Questions", "web:faq", 0,
         "Displays frequently asked questions about Tavrel."},
        {Entry::Other, "CommandSupport", "Technical Support", "ShowSupport", 0,
         "Request technical support or contact " + ProgramInfo::makerName() + "."},
        {Entry::Other, "CommandFields", "Select Fields", "ShowFields", 0,
         "Select which fields to display. Some fields might not be applicable to your organization and therefore can "
         "be removed."},
        {Entry::Other, "CommandExport", "Export to MS-Outlook", "ShowExport", 0,
         "Sometimes you might want to export your database of contacts to MS-Outlook. For example, if your cell "
         "phone synchronizes with Outlook, it would be handy to have all your contacts on your cell phone, together "
         "with all the relevant details."},
        {Entry::Other, "CommandMaintenance", "Maintenance and Replication", "ShowMaintenance", 0,
         "Compact your database, create a replica or synchronize this database with the server."},
    };
    return list;
}

QStringList FormMenu::screensThatKeepRunning()
{
    return {QStringLiteral("FormMaintenance"), QStringLiteral("FormDelete")};
}

FormMenu::FormMenu(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormMenu"));
    setWindowTitle(QStringLiteral("Main Menu"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();

    // The scratch folder for reports, backups and spreadsheet copies; a
    // failure to make it is not the menu's to report.
    QDir().mkpath(HomeFolder::tempFolder());

    // The password row is read when it is needed, so a database that is busy
    // now does not lock the advanced options until the next start.
}

bool FormMenu::readPasswordRow()
{
    QString error;
    if (!m_password) {
        Database* db = Databases::shared(&error);
        if (!db) {
            MessageBox::critical(this, error);
            return false;
        }
        m_password = new RecordSet(db, this);
        m_password->setObjectName(QStringLiteral("DataPassword"));
        m_password->setRecordSource(QStringLiteral("SELECT * FROM TABLE02"));
    }
    if (!m_password->refresh()) {
        MessageBox::critical(this, m_password->lastError());
        return false;
    }
    return true;
}

FormMenu::~FormMenu() = default;

void FormMenu::build()
{
    m_hints = new HintFrame(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(tavrelLogo(56));
    auto* title = new QLabel(QStringLiteral("Tavrel"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    const QString version = QString::fromLatin1(kProgramVersion);
    auto* labelVersion = new QLabel(ProgramInfo::versionLabel(version), this);
    labelVersion->setObjectName(QStringLiteral("LabelVersion"));
    auto* labelSP = new QLabel(ProgramInfo::revisionLabel(version), this);
    labelSP->setObjectName(QStringLiteral("LabelSP"));
    auto* labelBuild = new QLabel(ProgramInfo::build(), this);
    labelBuild->setObjectName(QStringLiteral("LabelBuild"));
    auto* versions = new QVBoxLayout;
    versions->setSpacing(0);
    for (QLabel* l : {labelVersion, labelSP, labelBuild}) {
        l->setAlignment(Qt::AlignRight);
        versions->addWidget(l);
    }
    auto* header = new QHBoxLayout;
    header->addWidget(logo);
    header->addWidget(title);
    header->addStretch();
    header->addLayout(versions);
    grid->addLayout(header, 0, 0, 1, 3);

    auto makeGroup = [this](const QString& name, const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(name);
        auto* layout = new QVBoxLayout(box);
        layout->setSpacing(4);
        return box;
    };
    QGroupBox* basic = makeGroup(QStringLiteral("FrameBasic"), QStringLiteral("Basic Menu Options"));
    QGroupBox* advanced = makeGroup(QStringLiteral("FrameAdvanced"), QStringLiteral("Advanced Options"));
    QGroupBox* other = makeGroup(QStringLiteral("FrameOther"), QStringLiteral("Other Options"));
    m_frameAdvanced1 = new QGroupBox(advanced);
    m_frameAdvanced1->setObjectName(QStringLiteral("FrameAdvanced1"));
    m_frameAdvanced1->setFlat(true);
    new QVBoxLayout(m_frameAdvanced1);
    m_frameAdvanced2 = new QGroupBox(advanced);
    m_frameAdvanced2->setObjectName(QStringLiteral("FrameAdvanced2"));
    m_frameAdvanced2->setFlat(true);
    new QVBoxLayout(m_frameAdvanced2);
    for (QGroupBox* f : {m_frameAdvanced1, m_frameAdvanced2})
        f->layout()->setContentsMargins(0, 0, 0, 0);
    advanced->layout()->addWidget(m_frameAdvanced1);
    advanced->layout()->addWidget(m_frameAdvanced2);
    m_frameAdvanced2->hide();

    for (const Entry& e : entries()) {
        QWidget* group = e.group == Entry::Basic      ? basic
                         : e.group == Entry::Locked   ? static_cast<QWidget*>(m_frameAdvanced1)
                         : e.group == Entry::Advanced ? static_cast<QWidget*>(m_frameAdvanced2)
                                                      : other;
        addEntry(group, e);
    }

    // The password prompt, below the advanced options.
    m_labelPassword = new QLabel(QStringLiteral("Please enter your password"), advanced);
    m_labelPassword->setObjectName(QStringLiteral("LabelPassword"));
    m_labelPassword->setWordWrap(true);
    m_labelNew = new QLabel(QStringLiteral("Please enter your new password"), advanced);
    m_labelNew->setObjectName(QStringLiteral("LabelNew"));
    m_labelNew->setWordWrap(true);
    m_text2 = new QLineEdit(advanced);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text1 = new QLineEdit(advanced);
    m_text1->setObjectName(QStringLiteral("Text1"));
    for (QLineEdit* e : {m_text1, m_text2})
        e->setEchoMode(QLineEdit::Password);
    m_enter = new QPushButton(QStringLiteral("&Enter"), advanced);
    m_enter->setObjectName(QStringLiteral("CommandEnter"));
    m_change = new QPushButton(QStringLiteral("&Change"), advanced);
    m_change->setObjectName(QStringLiteral("CommandChange"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_enter);
    buttons->addWidget(m_change);
    auto* advancedLayout = static_cast<QVBoxLayout*>(advanced->layout());
    advancedLayout->addWidget(m_labelNew);
    advancedLayout->addWidget(m_text2);
    advancedLayout->addWidget(m_labelPassword);
    advancedLayout->addWidget(m_text1);
    advancedLayout->addLayout(buttons);
    for (QWidget* w : std::initializer_list<QWidget*>{m_labelPassword, m_labelNew, m_text1, m_text2, m_enter, m_change})
        w->hide();
    connect(m_enter, &QPushButton::clicked, this, &FormMenu::enterPassword);
    connect(m_change, &QPushButton::clicked, this, &FormMenu::changePassword);
    connect(m_text1, &QLineEdit::returnPressed, this, &FormMenu::enterPassword);

    for (QGroupBox* g : {basic, advanced, other})
        static_cast<QVBoxLayout*>(g->layout())->addStretch();
    grid->addWidget(basic, 1, 0);
    grid->addWidget(advanced, 1, 1);
    grid->addWidget(other, 1, 2);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    m_hints->frame()->setMinimumHeight(110);
    grid->addWidget(m_hints->frame(), 2, 0, 1, 3);

    m_website = new QLabel(ProgramInfo::website(), this);
    m_website->setObjectName(QStringLiteral("LabelWebsite"));
    m_website->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_website, 3, 0, 1, 3, Qt::AlignRight);
    m_hints->setHint(m_website, "Go to " + ProgramInfo::makerName() + "'s website");
    m_hints->setHint(m_text1, QStringLiteral("The Setup Menu is Password protected. The default password is "
                                             "'Lanterns'. Change this in order to restrict access. Passwords are "
                                             "case sensitive."));
    m_hints->watch();

    // The menu sees every key before its controls do.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    m_website->installEventFilter(this);
    setMinimumSize(760, 520);
}

QPushButton* FormMenu::addEntry(QWidget* group, const Entry& entry)
{
    auto* button = new QPushButton(QString::fromUtf8(entry.caption), group);
    button->setObjectName(QString::fromLatin1(entry.name));
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 5px 10px;"));
    button->setAutoDefault(false);
    group->layout()->addWidget(button);
    m_hints->setHint(button, entry.hint);
    if (qstrcmp(entry.name, "CommandSetup") == 0)
        connect(button, &QPushButton::clicked, this, &FormMenu::openPasswordPrompt);
    else
        connect(button, &QPushButton::clicked, this, [this, entry] { runEntry(entry); });
    return button;
}

void FormMenu::runEntry(const Entry& entry)
{
    const QString action = QString::fromLatin1(entry.action);
    ScreenRegistry& screens = ScreenRegistry::instance();
    if (action == QLatin1String("web:quickstart")) {
        openWebPage(ProgramInfo::quickStartPage());
    } else if (action == QLatin1String("web:faq")) {
        openWebPage(ProgramInfo::faqPage());
    } else if (action == QLatin1String("MenuOutlook")) {
        if (screens.run(QStringLiteral("OpenCompanies")))
            screens.run(QStringLiteral("ShowOutlook"));
    } else if (screens.run(action) && action == QLatin1String("ShowAllContacts")) {
        hide();
    }
}

bool FormMenu::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Digits of the main keyboard row only; the keypad's do nothing.
    if (modifiers & Qt::KeypadModifier)
        return false;
    // A digit typed into the password is part of the password.
    const bool inPassword = m_text1->hasFocus() || m_text2->hasFocus();
    for (const Entry& e : entries()) {
        if (e.key == 0 || e.key != key)
            continue;
        if (inPassword && key != Qt::Key_F1)
            return false;
        runEntry(e);
        return true;
    }
    return false;
}

bool FormMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && handleKey(key->key(), key->modifiers()))
            return true;
    } else if (watched == m_website) {
        if (event->type() == QEvent::Enter)
            setWebsiteHover(true);
        else if (event->type() == QEvent::MouseButtonRelease)
            openWebPage(m_website->text());
    } else if (watched == this && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        setWebsiteHover(false);
    }
    return QWidget::eventFilter(watched, event);
}

void FormMenu::openWebPage(const QString& address)
{
    QString error;
    if (!Desktop::openUrl(QUrl(address), &error))
        MessageBox::critical(this, error);
}

void FormMenu::setWebsiteHover(bool hover)
{
    m_website->setStyleSheet(hover ? QStringLiteral("color: blue; text-decoration: underline;")
                                   : QStringLiteral("color: black; text-decoration: none;"));
}

void FormMenu::openPasswordPrompt()
{
    m_changing = false;
    m_labelPassword->setText(QStringLiteral("Please enter your password"));
    m_labelPassword->setStyleSheet({});
    m_labelPassword->show();
    m_labelNew->hide();
    m_text2->hide();
    m_text1->clear();
    m_text1->show();
    m_enter->show();
    m_change->show();
    m_text1->setFocus();
}

QString FormMenu::storedPasswordHash()
{
    if (!readPasswordRow())
        return {};
    return m_password->hasCurrent() ? m_password->value(QStringLiteral("TEXT02")).toString() : QString();
}

void FormMenu::enterPassword()
{
    if (!m_enter->isVisible())
        return;
    const bool accepted =
        m_changing ? m_text1->text() == m_text2->text() : PasswordHash::verify(storedPasswordHash(), m_text1->text());
    if (!accepted) {
        m_labelPassword->setText(QStringLiteral("INCORRECT PASSWORD"));
        m_labelPassword->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        m_text1->clear();
        m_text1->setFocus();
        return;
    }
    if (m_changing) {
        const QString hash = PasswordHash::hash(m_text2->text());
        if (hash.isEmpty() || !m_password->setValue(QStringLiteral("TEXT02"), hash) || !m_password->refresh()) {
            MessageBox::critical(this, m_password->lastError().isEmpty()
                                           ? QStringLiteral("The new password could not be stored.")
                                           : m_password->lastError());
            return;
        }
    }
    m_text1->clear();
    m_text2->clear();
    unlock();
}

void FormMenu::changePassword()
{
    if (!PasswordHash::verify(storedPasswordHash(), m_text1->text())) {
        MessageBox::information(this, QStringLiteral("Please enter your current password first."));
        m_text1->setFocus();
        return;
    }
    m_changing = true;
    m_labelNew->show();
    m_change->hide();
    m_text2->clear();
    m_text1->clear();
    m_text2->show();
    m_text2->setFocus();
}

void FormMenu::unlock()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_labelPassword, m_labelNew, m_text1, m_text2, m_enter, m_change})
        w->hide();
    m_frameAdvanced1->hide();
    m_frameAdvanced2->show();
    m_unlocked = true;
    m_changing = false;
}

void FormMenu::changeEvent(QEvent* event)
{
    // A map left open from a company must not stay on top of the menu.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget* map = ScreenRegistry::instance().loaded(QStringLiteral("FormGoogleMaps"))) {
            map->hide();
            map->setEnabled(false);
        }
    }
    QWidget::changeEvent(event);
}

void FormMenu::closeEvent(QCloseEvent* event)
{
    bool keepRunning = false;
    for (const QString& name : screensThatKeepRunning())
        keepRunning = keepRunning || ScreenRegistry::instance().isVisible(name);
    if (!keepRunning && !ProgramEnd::request()) {
        event->ignore();
        return;
    }
    if (m_password)
        m_password->close();
    event->accept();
}

} // namespace tavrel
