/*
 * Runs the company screen: it opens the shared company list and the user's settings, hands field
 * binding, locking and the visit frequency check to a fields panel, and puts a picker over the
 * same list. Actions that leave the current row or change the list first pass moveAllowed, which
 * runs that frequency check and stops the action when it fails. A screen clock calls
 * refreshDerived while the screen shows, recomputing the labels, overdue status, caption and note
 * colour from the current row. Other screens reach the list through the public methods that read
 * values, store edits, move by key and write memos back.
 */
#include "companies/FormCompanies.h"
#include "ui_FormCompanies.h"

#include "companies/CompanyFieldsPanel.h"
#include "companies/CompanyHints.h"
#include "companies/CompanyLists.h"
#include "companies/CompanyTexts.h"
#include "companies/FormDetails.h"
#include "companies/FormFields.h"
#include "office/Desktop.h"
#include "shell/CompanyPicker.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ProgramInfo.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenPrinter.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"
#include "store/UserSettings.h"
#include "store/VisitSchedule.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QUrl>

namespace tavrel {

namespace {

const char* const kAppointmentMade = "A new appointment has been made.";
const char* const kAppointmentScheduled = "A new appointment will be scheduled on ";

void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

} // namespace

// The order matters: openRecordSets sets m_companies and m_listModel before the fields panel binds
// to the list and the picker takes its model.
FormCompanies::FormCompanies(QWidget* parent)
    : RecordScreen(QStringLiteral("FormCompanies"), parent), m_ui(std::make_unique<Ui::FormCompanies>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormCompanies"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    placeSharedControls();
    openRecordSets();

    // m_companies is still null here when a database could not be opened; the panel then binds
    // nothing and fills no pick lists.
    m_fields = new CompanyFieldsPanel(this, m_companies, this);
    // Only the first error is kept: a pick-list read error is taken only when opening the record
    // sets reported none.
    if (m_openError.isEmpty())
        m_openError = m_fields->readError();
    m_picker = new CompanyPicker(m_ui->DBComboSelect, this, this);
    showWhose();
    connectCommands();
    installCompanyHints(
        this, hints(), [this] { return companyName(); }, [this] { return isEditing(); });
    // Starts locked, which also hides the edit toolbar.
    setEditing(false);
    finishBuilding();
    m_ui->TEXT12->installEventFilter(this);
    if (!m_openError.isEmpty())
        MessageBox::critical(this, m_openError);

    // The clock ticks only while the screen shows.
    m_clock = new ScreenClock(this, 100, [this] { refreshDerived(); });
}

FormCompanies::~FormCompanies() = default;

void FormCompanies::openRecordSets()
{
    // The user database is asked for only when the shared one opened; without either, m_companies
    // stays null and the methods that test it do nothing.
    Database* shared = Databases::shared(&m_openError);
    Database* user = shared ? Databases::user(&m_openError) : nullptr;
    if (!user)
        return;
    m_companies = new RecordSet(shared, this);
    m_companies->setObjectName(QStringLiteral("DataTABLE01"));
    m_companies->setUpdatableTable(CompanyColumns::Table);
    m_listModel = new PickListModel(m_companies, CompanyColumns::Name, this);
    m_settings = std::make_unique<UserSettings>(user);
    // A settings read failure is recorded but the list stays built, so isReady reports false while
    // the screen still works.
    if (!m_settings->load())
        m_openError = m_settings->lastError();

    QString namesError;
    // The sales-person names fill the name picker; their read error is kept only when no earlier
    // error was recorded.
    m_ui->DBComboName->setModel(PickListModel::read(shared, QStringLiteral("DataMT12Name"),
                                                    MasterListSql::all(MasterTables::SalesPersons),
                                                    MasterColumns::Value, m_ui->DBComboName, &namesError));
    if (m_openError.isEmpty())
        m_openError = namesError;
    // Starts with no name selected, so no sales person appears chosen before the user picks one.
    m_ui->DBComboName->setCurrentIndex(-1);
}

void FormCompanies::placeSharedControls()
{
    m_ui->layoutScreen->insertWidget(0, editToolbar());
    m_ui->layoutCommands->addWidget(helpButton());
    m_ui->layoutCommands->addWidget(exitButton());
    m_ui->layoutScreen->addWidget(navigationBar());
    hints()->frame()->setMinimumHeight(70);
    m_ui->layoutScreen->addWidget(hints()->frame());
    // Command buttons get one minimum width, except those on the navigation bar, the zoom buttons
    // and the reminder button.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->parentWidget() != navigationBar() && b->objectName().startsWith(QLatin1String("Command")) &&
            !b->objectName().startsWith(QLatin1String("CommandZoom")) && b != m_ui->CommandReminder)
            b->setMinimumWidth(96);
    // The window keeps its size when the toolbar, the name picker or the
    // other archive button come and go.
    for (QWidget* w :
         std::initializer_list<QWidget*>{editToolbar(), m_ui->LabelName, m_ui->DBComboName, m_ui->LabelOverdue})
        keepPlaceWhenHidden(w);
    // Starts as the active-companies view: the Unarchive button and the name picker stay hidden
    // until openList or chooseMyCompanies shows them.
    m_ui->CommandUnarchive->hide();
    m_ui->LabelName->hide();
    m_ui->DBComboName->hide();
    m_ui->DBComboName->setMinimumContentsLength(12);
    m_ui->DBComboName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With SetFixedSize the window takes its layout's size hint, so widgets that keep their place
    // when hidden keep that size steady.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FormCompanies::connectCommands()
{
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormCompanies::newCompany);
    // The Edit button toggles the lock; setEditing also shows or hides the edit toolbar.
    connect(m_ui->CommandEdit, &QPushButton::clicked, this, [this] { setEditing(!isEditing()); });
    connect(m_ui->CommandArchive, &QPushButton::clicked, this, &FormCompanies::archiveCompany);
    connect(m_ui->CommandUnarchive, &QPushButton::clicked, this, &FormCompanies::unarchiveCompany);
    connect(m_ui->CommandPrint, &QPushButton::clicked, this, [this] { ScreenPrinter::print(this); });
    connect(m_ui->CommandMap, &QPushButton::clicked, this, &FormCompanies::openMap);
    connect(m_ui->CommandReminder, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowReminder")); });
    connect(m_ui->CommandZoom1, &QPushButton::clicked, this,
            [this] { zoom(CompanyColumns::Notes, QStringLiteral(" - Notes")); });
    connect(m_ui->CommandZoom2, &QPushButton::clicked, this,
            [this] { zoom(CompanyColumns::Preamble, QStringLiteral(" - Company Details")); });
    // Option2 only shows the name picker; the list changes once a name is chosen there, through
    // chooseName.
    connect(m_ui->Option1, &QRadioButton::clicked, this, &FormCompanies::chooseAllCompanies);
    connect(m_ui->Option2, &QRadioButton::clicked, this, &FormCompanies::chooseMyCompanies);
    connect(m_ui->DBComboName, &QComboBox::activated, this, &FormCompanies::chooseName);
}

bool FormCompanies::isReady() const
{
    // Ready only when both the list and the settings opened and no error was recorded on the way.
    return m_companies && m_settings && m_openError.isEmpty();
}

QAbstractItemModel* FormCompanies::listModel() const
{
    return m_listModel;
}

void FormCompanies::showError(const QString& error)
{
    MessageBox::critical(this, error);
}

QString FormCompanies::text(const QString& column) const
{
    if (!m_companies || !m_companies->hasCurrent())
        return {};
    const QVariant v = m_companies->value(column);
    // Dates are turned into display text; other values give their string form, and there is an
    // empty string when no row is current.
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

qint64 FormCompanies::companyKey() const
{
    // Without a current row the key is 0.
    return m_companies && m_companies->hasCurrent() ? m_companies->value(CompanyColumns::Key).toLongLong() : 0;
}

QString FormCompanies::companyName() const
{
    return text(CompanyColumns::Name);
}

QString FormCompanies::companyKind() const
{
    return text(CompanyColumns::State);
}

QString FormCompanies::userSetting() const
{
    return m_settings ? m_settings->whoseCompanies() : QString();
}

void FormCompanies::OpenCompanies()
{
    openList(false);
}

void FormCompanies::OpenArchive()
{
    openList(true);
}

void FormCompanies::openList(bool archived)
{
    // When a half-typed frequency fails its check, nothing changes and the row being edited stays
    // where it is.
    if (!m_companies || !moveAllowed())
        return;
    // The user's choice as stored now.
    if (m_settings && !m_settings->load())
        showError(m_settings->lastError());
    showWhose();
    // The list is built from the setting just reloaded, so a choice made on another screen takes
    // effect here.
    const CompanyList list = CompanyList::of(archived, userSetting());
    // The old query and its values are kept so the list can go back to them when the switch cannot
    // store a pending edit.
    const QString source = m_companies->recordSource();
    const QVariantList parameters = m_companies->parameters();
    m_companies->setRecordSource(list.sql, list.parameters);
    // When the refresh fails with no pending edit, the new query stays and the screen goes on to
    // show the new list kind.
    if (!m_companies->refresh()) {
        showError(m_companies->lastError());
        // An edit that could not be stored keeps the list it belongs to.
        if (m_companies->hasPendingEdits()) {
            m_companies->setRecordSource(source, parameters);
            return;
        }
    }
    // The archive buttons swap: the active list offers Archive, the archived list Unarchive.
    m_archiveList = archived;
    m_ui->CommandArchive->setVisible(!archived);
    m_ui->CommandUnarchive->setVisible(archived);
    // The radio buttons follow the stored setting, not the last click.
    const bool all = userSetting() == CompanyList::allCompanies();
    m_ui->Option1->setChecked(all);
    m_ui->Option2->setChecked(!all);
    m_picker->showCurrent();
    refreshDerived();
    // This screen shows and the menu hides; the picker takes the focus with its text selected, so
    // typing replaces it.
    ScreenRegistry::instance().show(objectName());
    ScreenRegistry::instance().hide(QStringLiteral("FormMenu"));
    m_ui->DBComboSelect->show();
    m_ui->DBComboSelect->setFocus();
    m_ui->DBComboSelect->lineEdit()->selectAll();
}

bool FormCompanies::storeWhose(const QString& whose)
{
    if (!m_settings)
        return false;
    if (!m_settings->setWhoseCompanies(whose)) {
        showError(m_settings->lastError());
        return false;
    }
    // The hidden field is updated only after the setting was stored.
    showWhose();
    return true;
}

void FormCompanies::showWhose()
{
    // The hidden field the other screens of one company used to read.
    m_ui->UserTEXT03->setText(userSetting());
}

void FormCompanies::chooseAllCompanies()
{
    // The choice is kept only for a list that can be shown now.
    if (!moveAllowed())
        return;
    // The name picker closes at once, even when the stored setting later fails.
    m_ui->LabelName->hide();
    m_ui->DBComboName->hide();
    // The list is rebuilt of its own kind, also when it is empty.
    if (storeWhose(CompanyList::allCompanies()))
        openList(m_archiveList);
}

void FormCompanies::chooseMyCompanies()
{
    // Nothing is stored here; the setting changes only when a name is picked.
    m_ui->LabelName->show();
    m_ui->DBComboName->show();
    m_ui->DBComboName->setFocus();
}

void FormCompanies::chooseName(int index)
{
    // index is negative when no item was chosen.
    if (index < 0 || !moveAllowed())
        return;
    m_ui->LabelName->hide();
    m_ui->DBComboName->hide();
    // The chosen name is stored and the list reopened of the same kind, active or archived.
    if (storeWhose(m_ui->DBComboName->itemText(index)))
        openList(m_archiveList);
}

bool FormCompanies::moveAllowed()
{
    // Without a fields panel every move is allowed.
    return !m_fields || m_fields->checkFrequency();
}

bool FormCompanies::pickCompany(qint64 key)
{
    if (!m_companies || !moveAllowed())
        return false;
    // Picking the company already shown on a stored row succeeds without moving; a new unsaved row
    // moves even when the keys match.
    if (key == companyKey() && !m_companies->isNewRow())
        return true;
    // moveToBookmark stores the pending edit of the row left before it moves.
    if (m_companies->moveToBookmark({key, true}))
        return true;
    // The store of the company left failed: its edit stays, and so does the screen.
    showError(m_companies->lastError());
    // The picker shows the company still current, undoing the choice it displayed.
    m_picker->showCurrent();
    return false;
}

bool FormCompanies::commitEdits()
{
    // An open zoom hands its text over too.
    auto* details = qobject_cast<FormDetails*>(ScreenRegistry::instance().loaded(QStringLiteral("FormDetails")));
    // A zoom whose text could not be written back stops the commit.
    if (details && !details->writeBack(this))
        return false;
    return moveAllowed();
}

// Reports 0 with success when there is no list; a new row is stored first so that it has a key to
// hand back.
bool FormCompanies::storedCompanyKey(qint64* key, QString* error)
{
    *key = 0;
    if (!m_companies)
        return true;
    if (m_companies->isNewRow() && !m_companies->storePending()) {
        if (error)
            *error = m_companies->lastError();
        return false;
    }
    *key = companyKey();
    return true;
}

// findFirst with NoCase may find a company whose name only starts with the text; the picker's item
// at that position must equal the whole name ignoring case, so "Acme" does not match "Acme Ltd".
bool FormCompanies::makeCurrent(const QString& name)
{
    if (!m_companies || !moveAllowed())
        return false;
    const int position = m_companies->findFirst(CompanyColumns::Name, name, RecordSet::Order::NoCase);
    if (position < 0 || m_ui->DBComboSelect->itemText(position).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    // A false moveTo still counts as success when the list already stands at that position.
    return m_companies->moveTo(position) || m_companies->position() == position;
}

bool FormCompanies::makeCurrentKey(qint64 key)
{
    // A company's key is its row id.
    return m_companies && moveAllowed() && m_companies->moveToBookmark({key, true});
}

QString FormCompanies::displaySetting(int n) const
{
    auto* fields = ScreenRegistry::instance().screenAs<FormFields>(QStringLiteral("FormFields"));
    // Without the fields screen every setting reads "1", so nothing is hidden.
    return fields ? fields->setting(n) : QStringLiteral("1");
}

void FormCompanies::applyDisplaySettings()
{
    m_fields->hideBySettings([this](int n) { return displaySetting(n); });
    // The overdue label is rebuilt with the current name after the hiding.
    m_ui->LabelOverdue->setText(CompanyTexts::overdue(companyName()));
}

bool FormCompanies::isEditing() const
{
    return m_fields->isEditing();
}

void FormCompanies::setEditing(bool editing)
{
    m_fields->setEditing(editing, [this](int n) { return displaySetting(n); });
    editToolbar()->setVisible(editing);
}

void FormCompanies::newCompany()
{
    if (!m_companies || !m_companies->isOpen() || !moveAllowed())
        return;
    setEditing(!isEditing());
    if (!m_companies->addNew()) {
        showError(m_companies->lastError());
        return;
    }
    // The new row gets today's date and the active state; LabelEntered is set here because
    // refreshDerived leaves it alone for a new row.
    const QDate today = Clock::today();
    if (!m_companies->setValue(CompanyColumns::Entered, today) ||
        !m_companies->setValue(CompanyColumns::State, CompanyList::activeState()))
        showError(m_companies->lastError());
    m_ui->LabelEntered->setText(QStringLiteral("Entered on ") + DateText::toDisplay(today));
    // The name field takes the focus, as the company name comes first.
    m_ui->TEXT01->setFocus();
}

void FormCompanies::archiveCompany()
{
    if (!m_companies || !m_companies->hasCurrent() || !moveAllowed())
        return;
    if (MessageBox::question(this, QStringLiteral("Are you sure you want to send ") + companyName() +
                                       QStringLiteral(" to the archives?")) != MessageBox::Yes)
        return;
    // refresh reruns the active list's query, so the archived company drops out of it.
    if (!m_companies->setValue(CompanyColumns::State, CompanyList::archivedState()) || !m_companies->refresh())
        showError(m_companies->lastError());
}

void FormCompanies::unarchiveCompany()
{
    if (!m_companies || !m_companies->hasCurrent() || !moveAllowed())
        return;
    // A store that fails keeps the company here with its edit, and says why.
    if (!m_companies->setValue(CompanyColumns::State, CompanyList::activeState()) || !m_companies->refresh())
        showError(m_companies->lastError());
}

void FormCompanies::openMap()
{
    // The parts are joined with commas even when one is empty, e.g. "1 Main St, , Leeds".
    const QString address = text(CompanyColumns::StreetAddress) + QStringLiteral(", ") +
                            text(CompanyColumns::StreetAddress2) + QStringLiteral(", ") + text(CompanyColumns::City);
    QString error;
    // The address is percent-encoded and appended to the map search address.
    const QUrl map(ProgramInfo::mapSearchAddress() + QString::fromLatin1(QUrl::toPercentEncoding(address)));
    if (!Desktop::openUrl(map, &error))
        showError(error);
}

void FormCompanies::openWebsite()
{
    const QString site = m_ui->TEXT12->text().trimmed();
    // An empty address opens nothing: there is no start page to ask for.
    if (site.isEmpty())
        return;
    // fromUserInput adds a scheme to a bare host, so "example.com" becomes an http address.
    const QUrl url = QUrl::fromUserInput(site);
    // The message is preset for an address that is not valid; openUrl may replace it with its own
    // reason.
    QString error = QStringLiteral("\"%1\" is not a web address.").arg(site);
    if (!url.isValid() || !Desktop::openUrl(url, &error))
        showError(error);
}

void FormCompanies::zoom(const QString& column, const QString& suffix)
{
    // The details screen is made if needed; without it, or without a current company, the zoom
    // does nothing.
    auto* details = ScreenRegistry::instance().screenAs<FormDetails>(QStringLiteral("FormDetails"));
    if (!details || !m_companies || !m_companies->hasCurrent())
        return;
    // An edit of an earlier zoom reaches its row before this one is read.
    if (details->isVisible() && !details->writeBack(this))
        return;
    // A new company is stored first: the zoom needs its key to write back.
    if (m_companies->isNewRow() && !m_companies->storePending()) {
        showError(m_companies->lastError());
        return;
    }
    // The zoom gets the key, the column, a title such as "Acme Ltd - Notes" and the column's
    // current text.
    details->zoom(companyKey(), column, companyName() + suffix, text(column));
}

bool FormCompanies::writeMemo(qint64 key, const QString& column, const QString& memo, QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only the two memo columns can be written back.
    if (!m_companies || (column != CompanyColumns::Notes && column != CompanyColumns::Preamble))
        return failed(QStringLiteral("There is no company field %1.").arg(column));
    // The company is still current: its row takes the text as a pending edit.
    if (key == companyKey())
        return m_companies->setValue(column, memo) || failed(m_companies->lastError());

    // Another company is current by now: its row is written through the list
    // and the screen comes back to the company it showed.
    if (!m_companies->storePending())
        return failed(m_companies->lastError());
    // The current position is kept so the screen can return after writing another row.
    const RecordSet::Bookmark back = m_companies->bookmark();
    if (m_companies->moveToBookmark({key, true})) {
        // The other row is stored at once, before the move back.
        const bool written = m_companies->setValue(column, memo) && m_companies->storePending();
        const QString writeError = m_companies->lastError();
        // Coming back fails only when that company has left the list
        // meanwhile; the one found instead stays current.
        if (back.valid)
            static_cast<void>(m_companies->moveToBookmark(back));
        return written || failed(writeError);
    }
    // The company is not in the list shown now (the list was switched).
    RecordSet row(m_companies->database());
    row.setRecordSource(CompanyList::oneCompanySql(), {key});
    row.setUpdatableTable(CompanyColumns::Table);
    if (!row.refresh())
        return failed(row.lastError());
    if (!row.hasCurrent())
        return failed(QStringLiteral("The company no longer exists."));
    // Closing the row stores the change, so a failed store is reported here.
    if (!row.setValue(column, memo) || !row.close())
        return failed(row.lastError());
    return true;
}

void FormCompanies::refreshDerived()
{
    const QString name = companyName();
    const bool current = m_companies && m_companies->hasCurrent();
    // A new row keeps the entered label set by newCompany.
    if (!(current && m_companies->isNewRow()))
        m_ui->LabelEntered->setText(current ? CompanyTexts::entered(name, text(CompanyColumns::Entered)) : QString());
    m_ui->LabelDateLastVisited->setText(CompanyTexts::lastVisited(name, text(CompanyColumns::LastVisited)));

    if (current) {
        // The overdue label shows only for a positive number of days and when no display setting
        // has hidden it.
        const std::optional<qint64> overdue = VisitSchedule::daysOverdue(
            m_companies->value(CompanyColumns::LastVisited), m_companies->value(CompanyColumns::VisitFrequency),
            companyKind(), Clock::today());
        m_ui->LabelOverdue->setVisible(overdue && *overdue > 0 &&
                                       !m_ui->LabelOverdue->property("hiddenBySetting").toBool());
        // Unchanged values leave the row untouched.
        // The stored figure only feeds the overdue list, which reckons it
        // again itself; a row that cannot take it is left as it was.
        if (overdue && !m_companies->setValue(CompanyColumns::DaysOverdue, *overdue))
            qWarning("The days overdue could not be kept: %s", qPrintable(m_companies->lastError()));
    } else {
        m_ui->LabelOverdue->hide();
    }

    const QString caption = CompanyTexts::caption(m_archiveList, userSetting(), name);
    // The title is set only when it changes, since this runs on each clock tick.
    if (windowTitle() != caption)
        setWindowTitle(caption);

    // The note's colour follows its text: green for an appointment made, blue
    // for one the reminder scheduled.
    const QString note = m_ui->TextAppointment->text();
    const QString style =
        note == QLatin1String(kAppointmentMade)
            ? QStringLiteral("color: green;")
            : (note.startsWith(QLatin1String(kAppointmentScheduled)) ? QStringLiteral("color: blue;")
                                                                     : QStringLiteral("color: palette(highlight);"));
    // The style sheet is set only when it changes, as setting it makes the label restyle itself.
    if (m_ui->TextAppointment->styleSheet() != style)
        m_ui->TextAppointment->setStyleSheet(style);
    m_ui->LabelOverdue->setText(CompanyTexts::overdue(name));
    ScreenClock::show(m_ui->LabelDateandTime);

    // While this screen shows, the menu is hidden when it shows and is enabled.
    if (isVisible()) {
        QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu"));
        if (menu && menu->isVisible() && menu->isEnabled())
            menu->hide();
    }
}

QString FormCompanies::actionForKey(int key) const
{
    // F3 runs the company contacts action; other keys keep the base screen's actions.
    return key == Qt::Key_F3 ? QStringLiteral("CompanyContacts") : RecordScreen::actionForKey(key);
}

void FormCompanies::changeEvent(QEvent* event)
{
    RecordScreen::changeEvent(event);
    // Settings changed on another screen take effect when this window becomes active again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyDisplaySettings();
}

bool FormCompanies::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the web site field opens the site and is kept from the field.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_ui->TEXT12) {
        openWebsite();
        return true;
    }
    return RecordScreen::eventFilter(watched, event);
}

// Only a close the user started can be refused; a close from the program goes through even when
// storing fails.
void FormCompanies::closeEvent(QCloseEvent* event)
{
    // An open zoom hands its text over before the rows are stored.
    if (auto* details = qobject_cast<FormDetails*>(ScreenRegistry::instance().loaded(QStringLiteral("FormDetails"))))
        details->writeBack(this);
    // A half-typed visit frequency is checked before the window goes.
    if (event->spontaneous() && !commitEdits()) {
        event->ignore();
        return;
    }
    if (m_companies && !m_companies->close()) {
        showError(m_companies->lastError());
        // The window stays, with the edit that could not be stored.
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    // The clock stops before the window closes, so no refresh runs on a closed list.
    m_clock->stop();
    RecordScreen::closeEvent(event);
}

bool FormCompanies::hasCurrent() const
{
    return m_companies && m_companies->hasCurrent();
}

QVariant FormCompanies::value(const QString& column) const
{
    return hasCurrent() ? m_companies->value(column) : QVariant();
}

int FormCompanies::findName(const QString& prefix)
{
    return m_companies ? m_companies->findFirst(CompanyColumns::Name, prefix, RecordSet::Order::NoCase) : -1;
}

bool FormCompanies::storePending(QString* error)
{
    // With no open list there is nothing to store, which counts as success.
    if (!m_companies || !m_companies->isOpen() || m_companies->storePending())
        return true;
    if (error)
        *error = m_companies->lastError();
    return false;
}

// A note kind other than Made or Scheduled leaves the text empty, which clears the note.
bool FormCompanies::setAppointmentNote(AppointmentNote note, const QDate& date, QString* error)
{
    QString text;
    if (note == AppointmentNote::Made)
        text = QLatin1String(kAppointmentMade);
    else if (note == AppointmentNote::Scheduled)
        text = QLatin1String(kAppointmentScheduled) + DateText::toDisplay(date) + QLatin1Char('.');
    // The list's own error is preferred; without one the message says there is no company.
    if (!hasCurrent() || !m_companies->setValue(CompanyColumns::AppointmentNote, text)) {
        if (error)
            *error = m_companies && !m_companies->lastError().isEmpty()
                         ? m_companies->lastError()
                         : QStringLiteral("There is no company to set a reminder for.");
        return false;
    }
    // The note takes its colour at once, not at the clock's next tick.
    refreshDerived();
    return true;
}

bool FormCompanies::setVisited(const QDate& date, QString* error)
{
    // A visit clears the appointment note along with setting the date.
    if (hasCurrent() && m_companies->setValue(CompanyColumns::LastVisited, date) &&
        m_companies->setValue(CompanyColumns::AppointmentNote, QString())) {
        refreshDerived();
        return true;
    }
    if (error)
        *error = m_companies ? m_companies->lastError() : QString();
    return false;
}

// The current company is found again by bookmark after the list is read anew.
bool FormCompanies::reread(QString* error)
{
    if (!m_companies || !m_companies->isOpen())
        return true;
    const RecordSet::Bookmark here = m_companies->bookmark();
    if (!m_companies->refresh()) {
        if (error)
            *error = m_companies->lastError();
        return false;
    }
    // A company gone since (archived or deleted elsewhere) leaves the first
    // one current.
    if (here.valid)
        static_cast<void>(m_companies->moveToBookmark(here));
    return true;
}

} // namespace tavrel
