/*
 * Builds the main menu from a static table of entries, each tying a button to an action name, an
 * optional digit or F1 key and a hint for the hint frame. Clicks and key releases, filtered for
 * the menu and every child, both lead to runEntry, which opens a web page, runs a registered
 * screen action or reports an action not yet present. The Setup button instead shows a password
 * row; the stored hash is fetched from the shared database at each check, and a correct or changed
 * password calls unlock, which swaps the advanced frames. Closing ends the program unless a listed
 * maintenance screen is showing.
 */
#include "shell/FormMenu.h"
#include "ui_FormMenu.h"

#include "office/Desktop.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramInfo.h"
#include "shell/ScreenRegistry.h"
#include "shell/TavrelLogo.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/PasswordHash.h"
#include "store/SharedSettings.h"
#include "store/Version.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QUrl>

namespace tavrel {

// The button and action names are C strings, matched against object names of the form and against
// the screen registry's action names.
struct FormMenu::Entry
{
    const char* name;   // the entry's button
    const char* action; // a registered action, or a web page
    int key;            // 0: no key
    QString hint;
};

// Built on the first call and kept for the life of the program, so the click lambdas may hold
// references into it. No entry has the 6 key, so that digit does nothing.
const QList<FormMenu::Entry>& FormMenu::entries()
{
    static const QList<Entry> list = {
        {"CommandCompanies", "OpenCompanies", Qt::Key_1,
         "Current and active Companies. This is where active companies are stored."},
        {"CommandArchive", "OpenArchive", Qt::Key_2,
         "Archived Companies. This is where non-active companies are stored."},
        {"CommandReports", "ShowReports", Qt::Key_3, "Select the report you want to generate."},
        {"CommandCompetition", "ShowCompetition", Qt::Key_4,
         "Enter and display your competitor's products as well as your equivalents.This information will be used in "
         "reports on competitor's activities."},
        {"CommandImportSales", "ShowImportSales", Qt::Key_5,
         "This function allows you to import sales figures from an MS-Excel spreadsheet, saved in Excel 97-2003 "
         "format. This spreadsheet could be located anywhere on your PC or network.This action can be done "
         "periodically if the data in the spreadsheet changes. The path to the spreadsheet is saved and new data "
         "will overwrite older data."},
        {"CommandOutlook", "MenuOutlook", Qt::Key_7, "Open MS-Outlook"},
        {"CommandPriceList", "ShowPriceList", Qt::Key_8, "Open and / or edit your price list."},
        {"CommandAllContacts", "ShowAllContacts", Qt::Key_9, "Display all contacts."},
        {"CommandSetup", "", 0,
         "Setup your preferences. These setups should be done by management in order to enforce uniformity. "
         "Therefore, this function is password protected and only management should have access to it. It is "
         "therefore advisable to change the password. When you do change the password, remember that passwords are "
         "case-sensitive. If you forget your new password, it would almost be impossible to retrieve it."},
        {"CommandDelete", "ShowDelete", 0,
         "The database can contain 2 GB of data. Most data is taken up by call reports, letters, faxes, e-mails and "
         "projects. Approximately 250,000 such documents can be stored in the database. Most companies never reach "
         "that level. However, you might want to check how full your database is and if necessary delete some old "
         "information."},
        {"CommandImport", "ShowImport", 0,
         "Import basic company information from MS-Outlook. This function should only be done once. Repeating this "
         "function will create duplicates in your database. "},
        {"CommandMastertables", "ShowMastertables", 0,
         "Master tables are basically selections that your sales force can make when entering information. You want "
         "your sales force to have certain restrictions and you want uniformity throughout your organization. For "
         "example, if you select your regions as Pacific, Midwest and Atlantic, you do not want anybody to enter a "
         "region like California. This would create complications if you want a report on activities in the region "
         "Pacific because California is part of the Pacific region. Therefore the setup of master tables together "
         "with most other setup functions is password protected and only management should have access to it. It is "
         "therefore advisable to change the password. "},
        {"CommandPresentation", "web:quickstart", 0,
         "No time to read the User Manual? Download a slide show and learn how to use Tavrel in less than 30 "
         "minutes."},
        {"CommandManual", "ShowHelp", Qt::Key_F1, "Display the user manual."},
        {"CommandFAQ", "web:faq", 0, "Displays frequently asked questions about Tavrel."},
        {"CommandSupport", "ShowSupport", 0, "Request technical support or contact " + ProgramInfo::makerName() + "."},
        {"CommandFields", "ShowFields", 0,
         "Select which fields to display. Some fields might not be applicable to your organization and therefore can "
         "be removed."},
        {"CommandExport", "ShowExport", 0,
         "Sometimes you might want to export your database of contacts to MS-Outlook. For example, if your cell "
         "phone synchronizes with Outlook, it would be handy to have all your contacts on your cell phone, together "
         "with all the relevant details."},
        {"CommandMaintenance", "ShowMaintenance", 0,
         "Compact your database, create a replica or synchronize this database with the server."},
    };
    return list;
}

QStringList FormMenu::screensThatKeepRunning()
{
    return {QStringLiteral("FormMaintenance"), QStringLiteral("FormDelete")};
}

FormMenu::FormMenu(QWidget* parent)
    : QWidget(parent), m_hints(new HintFrame(this)), m_ui(std::make_unique<Ui::FormMenu>())
{
    m_ui->setupUi(this);
    // An accepted close destroys the menu and its form.
    setAttribute(Qt::WA_DeleteOnClose);

    m_ui->Image1->setPixmap(tavrelLogo(56));
    // The title grows with the desktop's font rather than to a fixed size.
    QFont titleFont = m_ui->LabelTitle->font();
    // For example, a 9-point desktop font gives a 19.8-point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    m_ui->LabelTitle->setFont(titleFont);
    const QString version = QString::fromLatin1(kProgramVersion);
    m_ui->LabelVersion->setText(ProgramInfo::versionLabel(version));
    m_ui->LabelSP->setText(ProgramInfo::revisionLabel(version));
    m_ui->LabelBuild->setText(ProgramInfo::build());
    m_ui->LabelWebsite->setText(ProgramInfo::website());
    m_hints->frame()->setMinimumHeight(110);
    // The hint frame fills the third row of the menu layout across three columns.
    m_ui->layoutMenu->addWidget(m_hints->frame(), 2, 0, 1, 3);

    connectEntries();
    connectPassword();
    m_hints->setHint(m_ui->LabelWebsite, "Go to " + ProgramInfo::makerName() + "'s website");
    m_hints->setHint(m_ui->Text1, QStringLiteral("The Setup Menu is Password protected. The default password is "
                                                 "'Lanterns'. Change this in order to restrict access. Passwords are "
                                                 "case sensitive."));
    m_hints->watch();

    // The menu sees every key before its controls do.
    installEventFilter(this);
    // Only children present now get the filter; a widget added later is not watched.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // The scratch folder for reports, backups and spreadsheet copies; a
    // failure to make it is not the menu's to report.
    QDir().mkpath(HomeFolder::tempFolder());

    // The password row is read when it is needed, so a database that is busy
    // now does not lock the advanced options until the next start.
}

FormMenu::~FormMenu() = default;

std::unique_ptr<SharedSettings> FormMenu::sharedSettings()
{
    // Made for each question: the shared database may have been closed and
    // opened again since.
    QString error;
    // On failure a null pointer is returned after the error is shown, and each caller just stops.
    Database* db = Databases::shared(&error);
    if (!db) {
        MessageBox::critical(this, error);
        return nullptr;
    }
    return std::make_unique<SharedSettings>(db);
}

void FormMenu::connectEntries()
{
    for (const Entry& entry : entries()) {
        auto* button = findChild<QPushButton*>(QLatin1String(entry.name));
        // Every name in the table must match a push button of the form; the assertion checks this
        // only in debug builds.
        Q_ASSERT(button);
        m_hints->setHint(button, entry.hint);
        // Setup opens the password prompt instead, so its empty action string never reaches
        // runEntry.
        if (button == m_ui->CommandSetup)
            connect(button, &QPushButton::clicked, this, &FormMenu::openPasswordPrompt);
        else
            connect(button, &QPushButton::clicked, this, [this, &entry] { runEntry(entry); });
    }
}

void FormMenu::connectPassword()
{
    connect(m_ui->CommandEnter, &QPushButton::clicked, this, &FormMenu::enterPassword);
    connect(m_ui->CommandChange, &QPushButton::clicked, this, &FormMenu::changePassword);
    // Return in the first box does what the Enter button does.
    connect(m_ui->Text1, &QLineEdit::returnPressed, this, &FormMenu::enterPassword);
}

// Special names are checked before the registry: the two web entries open the maker's pages, and
// MenuOutlook runs ShowOutlook only if OpenCompanies ran. An action the registry does not know
// gives a "not available" message naming the button. Only ShowAllContacts hides the menu, and only
// after it ran.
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
    } else if (!action.isEmpty() && !screens.hasAction(action)) {
        // Entries of screens this version does not have yet say so.
        const auto* button = findChild<QAbstractButton*>(QString::fromLatin1(entry.name));
        QString what = button ? button->text().remove(QLatin1Char('&')) : QString::fromLatin1(entry.name);
        // A button text such as "&3. Reports" loses its mnemonic ampersand and then its leading
        // number, dot and spaces, giving "Reports".
        what.remove(QRegularExpression(QStringLiteral("^\\d+\\.\\s*")));
        MessageBox::information(this, ModuleButtons::notAvailable(QStringLiteral("\"%1\"").arg(what.trimmed())));
    } else if (screens.run(action) && action == QLatin1String("ShowAllContacts")) {
        hide();
    }
}

// Returns true only when the key ran an entry, so the event filter then swallows it.
bool FormMenu::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Digits of the main keyboard row only; the keypad's do nothing.
    if (modifiers & Qt::KeypadModifier)
        return false;
    // A digit typed into the password is part of the password.
    const bool inPassword = m_ui->Text1->hasFocus() || m_ui->Text2->hasFocus();
    for (const Entry& e : entries()) {
        // Entries without a key carry 0 and are skipped; the first entry with the key wins.
        if (e.key == 0 || e.key != key)
            continue;
        // F1 opens the manual even from a password box; any other entry key there is left to the
        // box.
        if (inPassword && key != Qt::Key_F1)
            return false;
        runEntry(e);
        return true;
    }
    return false;
}

bool FormMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Keys act on release, and auto-repeated releases are ignored, so holding a digit runs its
    // entry once.
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && handleKey(key->key(), key->modifiers()))
            return true;
    } else if (watched == m_ui->LabelWebsite) {
        if (event->type() == QEvent::Enter)
            setWebsiteHover(true);
        else if (event->type() == QEvent::MouseButtonRelease)
            openWebPage(m_ui->LabelWebsite->text());
    } else if (watched == this && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        setWebsiteHover(false);
    }
    // Everything else is passed on, so watched widgets still get their events.
    return QWidget::eventFilter(watched, event);
}

void FormMenu::openWebPage(const QString& address)
{
    QString error;
    // A failure is reported through error and shown as a critical message.
    if (!Desktop::openUrl(QUrl(address), &error))
        MessageBox::critical(this, error);
}

void FormMenu::setWebsiteHover(bool hover)
{
    m_ui->LabelWebsite->setStyleSheet(hover ? QStringLiteral("color: blue; text-decoration: underline;")
                                            : QStringLiteral("color: black; text-decoration: none;"));
}

// Resets to checking mode: only the first box shows, the label loses any red error style, and
// Change is offered again.
void FormMenu::openPasswordPrompt()
{
    m_changing = false;
    m_ui->LabelPassword->setText(QStringLiteral("Please enter your password"));
    m_ui->LabelPassword->setStyleSheet({});
    m_ui->LabelPassword->show();
    m_ui->LabelNew->hide();
    m_ui->Text2->hide();
    m_ui->Text1->clear();
    m_ui->Text1->show();
    m_ui->CommandEnter->show();
    m_ui->CommandChange->show();
    m_ui->Text1->setFocus();
}

QString FormMenu::storedPasswordHash()
{
    // Read when it is needed, so a database that was busy at start does not
    // lock the advanced options until the next start.
    const std::unique_ptr<SharedSettings> settings = sharedSettings();
    QString hash;
    // When the database cannot be had or the read fails, the error is shown and an empty hash is
    // returned, which verify then receives.
    if (settings && !settings->passwordHash(&hash))
        MessageBox::critical(this, settings->lastError());
    return hash;
}

// Enter works in two modes. When checking, the first box is verified against the stored hash. When
// changing, the two boxes must hold the same text, that text is hashed and stored, and only then
// is the menu unlocked.
void FormMenu::enterPassword()
{
    // Return in the first box calls this too; once unlock has hidden the row, it does nothing.
    if (!m_ui->CommandEnter->isVisible())
        return;
    // For example, after Change, typing "abc" in the second box and "abd" in the first is refused
    // and only the first box is cleared.
    const bool accepted = m_changing ? m_ui->Text1->text() == m_ui->Text2->text()
                                     : PasswordHash::verify(storedPasswordHash(), m_ui->Text1->text());
    if (!accepted) {
        m_ui->LabelPassword->setText(QStringLiteral("INCORRECT PASSWORD"));
        m_ui->LabelPassword->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        m_ui->Text1->clear();
        m_ui->Text1->setFocus();
        return;
    }
    if (m_changing) {
        const QString hash = PasswordHash::hash(m_ui->Text2->text());
        const std::unique_ptr<SharedSettings> settings = sharedSettings();
        if (!settings)
            return;
        // An empty hash counts as a failed hashing and is reported without anything being written.
        if (hash.isEmpty() || !settings->setPasswordHash(hash)) {
            MessageBox::critical(this, hash.isEmpty() ? QStringLiteral("The new password could not be stored.")
                                                      : settings->lastError());
            return;
        }
    }
    m_ui->Text1->clear();
    m_ui->Text2->clear();
    unlock();
}

// The current password must be in the first box. Once it is verified, both boxes are cleared and
// the second is shown, so the next Enter compares the new password typed into both.
void FormMenu::changePassword()
{
    if (!PasswordHash::verify(storedPasswordHash(), m_ui->Text1->text())) {
        MessageBox::information(this, QStringLiteral("Please enter your current password first."));
        m_ui->Text1->setFocus();
        return;
    }
    m_changing = true;
    m_ui->LabelNew->show();
    m_ui->CommandChange->hide();
    m_ui->Text2->clear();
    m_ui->Text1->clear();
    m_ui->Text2->show();
    m_ui->Text2->setFocus();
}

// Hides the whole password row and swaps the first advanced frame for the second. m_changing is
// reset so a later prompt starts in checking mode.
void FormMenu::unlock()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->LabelPassword, m_ui->LabelNew, m_ui->Text1, m_ui->Text2,
                                                      m_ui->CommandEnter, m_ui->CommandChange})
        w->hide();
    m_ui->FrameAdvanced1->hide();
    m_ui->FrameAdvanced2->show();
    m_unlocked = true;
    m_changing = false;
}

void FormMenu::changeEvent(QEvent* event)
{
    // A map left open from a company must not stay on top of the menu.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Only when the menu becomes the active window; the map is hidden and disabled, not
        // closed.
        if (QWidget* map = ScreenRegistry::instance().loaded(QStringLiteral("FormGoogleMaps"))) {
            map->hide();
            map->setEnabled(false);
        }
    }
    QWidget::changeEvent(event);
}

void FormMenu::closeEvent(QCloseEvent* event)
{
    // A visible screen of the list lets the close through without asking; otherwise
    // ProgramEnd::request decides, and a refusal keeps the menu open.
    bool keepRunning = false;
    for (const QString& name : screensThatKeepRunning())
        keepRunning = keepRunning || ScreenRegistry::instance().isVisible(name);
    if (!keepRunning && !ProgramEnd::request()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tavrel
