/*
 * Shows and edits the contacts of the company chosen on the company screen through one RecordSet
 * on the shared database, which the bound controls, the list model and the derived labels all read
 * from. The constructor builds in a fixed order: shared controls, dial options, the record set,
 * the field bindings and list model, then the commands, because the list's selection model exists
 * only once bindFields has given the list a model. Load points the record set at the current
 * company's contacts. The record set's currentChanged signal then keeps the list selection, pick
 * lists, dial options, e-mail command and derived labels in step, and a ScreenClock calls
 * refreshDerived every 100 ms.
 */
#include "contacts/FormContacts.h"
#include "ui_FormContacts.h"

#include "compose/ComposeModule.h"
#include "contacts/ContactHints.h"
#include "contacts/ContactList.h"
#include "contacts/ContactListModel.h"
#include "contacts/ContactTexts.h"
#include "contacts/DialOptions.h"
#include "contacts/Dialler.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenPrinter.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/FieldBinder.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QCloseEvent>
#include <QIcon>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace tavrel {

namespace {

// Showing or hiding the widget then leaves its space in the layout, so nothing around it moves.
void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// A child widget paints no background of its own unless autoFillBackground is set, so the palette
// change alone would not show.
void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

FormContacts::FormContacts(QWidget* parent)
    : CompanyScreen(QStringLiteral("FormContacts"), parent), m_ui(std::make_unique<Ui::FormContacts>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormContacts"));
    setWindowTitle(ContactTexts::caption(QString()));
    setBackground(this, Qt::white);
    placeSharedControls();
    // The dial options work from the two option buttons and the company picker; the dialler they
    // hold is hung up when the screen closes.
    m_dialOptions = new DialOptions(m_ui->OptionDial1, m_ui->OptionDial2, m_ui->DBComboSelect, this);
    // May leave m_contacts null with m_openError set. bindFields and connectCommands then skip
    // what needs it, and Load reports the error.
    openRecordSets();
    bindFields();
    connectCommands();
    // The names and the edit lock are read through lambdas at the moment a hint needs them, so
    // they follow the current contact.
    installContactHints(
        this, hints(),
        [this] {
            return ContactHintNames{firstName(), lastName(), companyName(), cellphone(), directTelephone()};
        },
        [this] { return m_editing; });
    connect(m_ui->CommandTel, &QPushButton::clicked, this, [this] { logCall(directTelephone()); });
    connect(m_ui->CommandCel, &QPushButton::clicked, this, [this] { logCall(cellphone()); });
    m_ui->CommandTel->show();
    m_ui->CommandCel->show();
    followCompanyScreen(m_ui->DBComboSelect);
    // Starts locked and disabled until Load finds a company; setEditing also swaps the pick-list
    // combos for their text fields.
    setEditing(false);
    enableForCompany(false);
    Autodial();
    finishBuilding();

    // The clock ticks only while the screen shows.
    m_clock = new ScreenClock(this, 100, [this] { refreshDerived(); });
}

// Defined here, where Ui::FormContacts is complete, so the unique_ptr can delete it; the header
// only forward-declares it.
FormContacts::~FormContacts() = default;

void FormContacts::placeSharedControls()
{
    // The edit toolbar goes above the screen's own contents; the navigation bar and the hint frame
    // go after them.
    m_ui->layoutScreen->insertWidget(0, editToolbar());
    m_ui->layoutCommands->addWidget(helpButton());
    m_ui->layoutCommands->addWidget(exitButton());
    m_ui->layoutScreen->addWidget(navigationBar());
    hints()->frame()->setMinimumHeight(70);
    m_ui->layoutScreen->addWidget(hints()->frame());
    for (QPushButton* b :
         {m_ui->CommandNew, m_ui->CommandEdit, m_ui->CommandDelete, m_ui->CommandPrint, helpButton(), exitButton()})
        b->setMinimumWidth(96);
    // The window keeps its size when the toolbar, the loading indicator or a
    // dial option comes and goes.
    for (QWidget* w : std::initializer_list<QWidget*>{editToolbar(), m_ui->ImageOutlook, m_ui->LabelLoad,
                                                      m_ui->OptionDial1, m_ui->OptionDial2})
        keepPlaceWhenHidden(w);
    // The theme's calendar icon when the theme has one, otherwise a standard style icon.
    const QIcon calendar =
        QIcon::fromTheme(QStringLiteral("x-office-calendar"), style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->ImageOutlook->setPixmap(calendar.pixmap(20, 20));
    // One selected row at most, matching the one current row of the record set.
    m_ui->DBListSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->DBListSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FormContacts::openRecordSets()
{
    // On failure Databases::shared fills m_openError and the screen is left with no record set at
    // all.
    Database* shared = Databases::shared(&m_openError);
    if (!shared)
        return;
    // The record source is set by Load, for the current company.
    m_contacts = new RecordSet(shared, this);
    m_contacts->setObjectName(QStringLiteral("DataTABLE03"));
    m_contacts->setUpdatableTable(ContactColumns::Table);
}

void FormContacts::fillPickLists()
{
    // Read when first needed: the lists show only while editing.
    if (m_pickListsFilled || !m_contacts)
        return;
    // Set before the reads, so a failed read is not tried again on every later sync.
    m_pickListsFilled = true;
    const QList<QPair<QComboBox*, QLatin1StringView>> pickLists = {{m_ui->DBCombo05, MasterTables::Titles},
                                                                   {m_ui->DBCombo09, MasterTables::Occupations}};
    // Both reads share one error string, so at most one message box follows them.
    QString error;
    for (const auto& [combo, table] : pickLists)
        combo->setModel(PickListModel::read(m_contacts->database(), QStringLiteral("Data") + table,
                                            MasterListSql::all(table), MasterColumns::Value, combo, &error));
    if (!error.isEmpty())
        MessageBox::critical(this, error);
}

void FormContacts::bindFields()
{
    if (!m_contacts)
        return;
    m_binder = new FieldBinder(m_contacts, this);
    // Every control that names a column (the .ui gives it a "column"
    // property) shows and edits it.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString column = w->property("column").toString();
        if (!column.isEmpty())
            m_binder->bind(w, column, qobject_cast<QPlainTextEdit*>(w) ? QByteArray("plainText") : QByteArray());
    }
    // While rows come and go the list view moves its current row on its
    // own; the record set is not moved from there in the middle of a change.
    // Joined before the model and after it, so the guard spans the model's
    // own handling.
    auto changing = [this] { m_rowsChanging = true; };
    auto changed = [this] { m_rowsChanging = false; };
    connect(m_contacts, &RecordSet::aboutToReset, this, changing);
    connect(m_contacts, &RecordSet::rowAboutToBeInserted, this, changing);
    connect(m_contacts, &RecordSet::rowAboutToBeRemoved, this, changing);
    // Parented to the view, so the model is deleted with it.
    m_ui->DBListSelect->setModel(new ContactListModel(m_contacts, m_ui->DBListSelect));
    connect(m_contacts, &RecordSet::rowsReset, this, changed);
    connect(m_contacts, &RecordSet::rowInserted, this, changed);
    connect(m_contacts, &RecordSet::rowRemoved, this, changed);
}

void FormContacts::connectCommands()
{
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormContacts::newContact);
    connect(m_ui->CommandEdit, &QPushButton::clicked, this, [this] { setEditing(!m_editing); });
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormContacts::deleteContact);
    connect(m_ui->CommandPrint, &QPushButton::clicked, this, [this] { ScreenPrinter::print(this); });
    connect(m_ui->CommandTask, &QPushButton::clicked, this, [this] { makeCalendarItem(CalendarItem::Kind::Task); });
    connect(m_ui->CommandAppointment, &QPushButton::clicked, this,
            [this] { makeCalendarItem(CalendarItem::Kind::Appointment); });
    connect(m_ui->CommandEMail, &QPushButton::clicked, this, &FormContacts::writeEMail);
    connect(m_ui->CommandFax, &QPushButton::clicked, this, [this] { writeLetter(true); });
    connect(m_ui->CommandLetter, &QPushButton::clicked, this, [this] { writeLetter(false); });
    connect(m_ui->CommandReport, &QPushButton::clicked, this, [] { openCallReportWizard(); });
    // The choice goes into TEXT01, the field shown while the screen is locked.
    connect(m_ui->DBCombo05, &QComboBox::activated, this,
            [this] { m_ui->TEXT01->setText(m_ui->DBCombo05->currentText()); });
    connect(m_ui->DBCombo09, &QComboBox::activated, this,
            [this] { m_ui->TEXT06->setText(m_ui->DBCombo09->currentText()); });
    // Without a record set the list has no model, so it has no selection model to connect to.
    if (!m_contacts)
        return;
    connect(m_ui->DBListSelect->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { pickContact(current.row()); });
    // The list selection is moved first, then the pick lists, dial options, e-mail command and
    // derived labels are refreshed for the new contact.
    connect(m_contacts, &RecordSet::currentChanged, this, [this] {
        showCurrentInList();
        syncPickLists();
        Autodial();
        updateEMailCommand();
        refreshDerived();
    });
    // Only these columns need work beyond the binder: the full name is rebuilt from the first and
    // last names.
    connect(m_contacts, &RecordSet::valueChanged, this, [this](const QString& column) {
        if (column == ContactColumns::FirstName || column == ContactColumns::LastName)
            syncFullName();
        else if (column == ContactColumns::Email)
            updateEMailCommand();
    });
}

bool FormContacts::Load(QString* error)
{
    // The reason is written only when the caller passed somewhere to put it.
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_contacts)
        return failed(m_openError);
    followCompanyScreen(m_ui->DBComboSelect);
    qint64 key = 0;
    QString why;
    if (!readCompanyKey(&key, &why))
        return failed(why);
    if (key == 0) {
        // No company: nothing is listed and nothing can be entered.
        if (!m_contacts->close())
            return failed(m_contacts->lastError());
        setLoadedCompanyKey(0);
        enableForCompany(false);
        refreshDerived();
        MessageBox::information(this, ContactTexts::noCompany());
        return true;
    }
    // The current source and parameters are saved before the switch, so a refused refresh can
    // restore them.
    const QString source = m_contacts->recordSource();
    const QVariantList parameters = m_contacts->parameters();
    m_contacts->setRecordSource(ContactList::sql(), {key});
    if (!m_contacts->refresh()) {
        // An edit that could not be stored keeps the list it belongs to.
        if (m_contacts->hasPendingEdits())
            m_contacts->setRecordSource(source, parameters);
        return failed(m_contacts->lastError());
    }
    setLoadedCompanyKey(key);
    enableForCompany(true);
    refreshDerived();
    // Focus moves only while the screen shows.
    if (isVisible())
        m_ui->DBComboSelect->setFocus();
    return true;
}

void FormContacts::enableForCompany(bool hasCompany)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->Frame1, m_ui->FrameSelect, m_ui->FrameActivities, m_ui->FrameAutodial,
                                         m_ui->CommandNew, m_ui->CommandEdit, m_ui->CommandDelete, m_ui->DBComboSelect})
        w->setEnabled(hasCompany);
    // A disabled screen does not stay unlocked, so no field is left editable with nothing to store
    // into.
    if (!hasCompany && m_editing)
        setEditing(false);
    updateEMailCommand();
}

void FormContacts::showCurrentInList()
{
    QAbstractItemView* view = m_ui->DBListSelect;
    if (!view->model())
        return;
    // setCurrentIndex below makes the list emit currentRowChanged; this flag makes pickContact
    // ignore it instead of moving the record set again.
    m_showingRow = true;
    // -1, whether there is no current row or no record set, clears the selection.
    const int row = m_contacts ? m_contacts->position() : -1;
    if (row >= 0)
        view->setCurrentIndex(view->model()->index(row, 0));
    else
        view->selectionModel()->clear();
    m_showingRow = false;
}

void FormContacts::pickContact(int row)
{
    // Ignores selections made by showCurrentInList, those made while rows change, negative rows
    // and a click on the row that is already current.
    if (m_showingRow || m_rowsChanging || !m_contacts || row < 0 || row == m_contacts->position())
        return;
    if (m_contacts->moveTo(row))
        return;
    // An edit that cannot be stored keeps the contact it belongs to.
    const QString why = m_contacts->hasPendingEdits() ? m_contacts->lastError() : ContactTexts::noRecordsToChooseFrom();
    // The list shows the current contact again once the message is read.
    QTimer::singleShot(0, this, &FormContacts::showCurrentInList);
    MessageBox::critical(this, why);
}

void FormContacts::setEditing(bool editing)
{
    m_editing = editing;
    // Locked fields are read-only rather than disabled: their hints still
    // show and their text can be copied.
    for (QLineEdit* edit : m_ui->Frame1->findChildren<QLineEdit*>())
        edit->setReadOnly(!editing);
    for (QPlainTextEdit* memo : m_ui->Frame1->findChildren<QPlainTextEdit*>())
        memo->setReadOnly(!editing);
    // Unlocked fields sit on the button colour, locked ones on white.
    setBackground(m_ui->Frame1, editing ? palette().color(QPalette::Button) : QColor(Qt::white));
    editToolbar()->setVisible(editing);
    m_ui->DBCombo05->setVisible(editing);
    m_ui->DBCombo09->setVisible(editing);
    m_ui->TEXT01->setVisible(!editing);
    m_ui->TEXT06->setVisible(!editing);
    // Does nothing while locked, so the pick lists are first read when the screen is unlocked.
    syncPickLists();
}

void FormContacts::syncPickLists()
{
    if (!m_editing)
        return;
    fillPickLists();
    for (const auto& [combo, field] :
         {std::pair{m_ui->DBCombo05, m_ui->TEXT01}, std::pair{m_ui->DBCombo09, m_ui->TEXT06}}) {
        // findText gives -1 for a value not in the list, which clears the combo's selection so the
        // placeholder shows.
        combo->setCurrentIndex(combo->findText(field->text()));
        // A value no longer in the master table still shows.
        combo->setPlaceholderText(field->text());
    }
}

QString FormContacts::text(const QString& column) const
{
    if (!m_contacts || !m_contacts->hasCurrent())
        return {};
    const QVariant v = m_contacts->value(column);
    // Dates are shown through DateText; every other value as its string form.
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

QString FormContacts::companyText(const QString& column) const
{
    // Only the company whose contacts are listed counts.
    return companyValue(column).toString();
}

QString FormContacts::title() const
{
    return text(ContactColumns::Title);
}

QString FormContacts::firstName() const
{
    return text(ContactColumns::FirstName);
}

QString FormContacts::lastName() const
{
    return text(ContactColumns::LastName);
}

QString FormContacts::cellphone() const
{
    return text(ContactColumns::Cellphone);
}

QString FormContacts::eMailAddress() const
{
    return text(ContactColumns::Email);
}

QString FormContacts::directTelephone() const
{
    return text(ContactColumns::DirectTelephone);
}

QString FormContacts::directFax() const
{
    return text(ContactColumns::DirectTelefax);
}

void FormContacts::syncFullName()
{
    if (!m_contacts || !m_contacts->hasCurrent())
        return;
    // For example "Ann" and "Lee" give whatever ContactTexts::fullName builds; it is compared with
    // the stored full name before anything is written.
    const QString full = ContactTexts::fullName(firstName(), lastName());
    // An unchanged name leaves the row untouched.
    if (full == text(ContactColumns::FullName))
        return;
    // Runs on the clock's tick as well: a refusal goes to the log, not to a
    // message every second.
    if (!m_contacts->setValue(ContactColumns::FullName, full))
        qWarning("The full name could not be kept: %s", qPrintable(m_contacts->lastError()));
    // Set while the binder may be storing a name edit, so shown here.
    const QSignalBlocker blocker(m_ui->TextFullName);
    m_ui->TextFullName->setText(full);
}

void FormContacts::refreshDerived()
{
    ScreenClock::show(m_ui->LabelDateandTime);
    // Without a current contact the entry label is blanked.
    const bool current = m_contacts && m_contacts->hasCurrent();
    m_ui->LabelEntered->setText(current ? ContactTexts::entered(firstName(), lastName(), text(ContactColumns::Entered))
                                        : QString());
    const QString caption = ContactTexts::caption(companyName());
    // The title is set only when it differs, since this runs on every tick.
    if (windowTitle() != caption)
        setWindowTitle(caption);
    // The full name is kept on every tick as well as on name edits.
    syncFullName();
}

void FormContacts::newContact()
{
    // A contact needs a loaded company, whose key is stored in the new row.
    if (!m_contacts || loadedCompanyKey() == 0) {
        MessageBox::information(this, ContactTexts::noCompany());
        return;
    }
    // Unlocks first, so the new contact's fields can be typed into.
    if (!m_editing)
        setEditing(true);
    // The first step that fails shows its error and ends the addition.
    if (!m_contacts->refresh() || !m_contacts->addNew()) {
        MessageBox::critical(this, m_contacts->lastError());
        return;
    }
    const QDate today = Clock::today();
    // The company's numbers are the contact's until the contact has its own.
    const QString telephone = companyText(CompanyColumns::Telephone);
    const QString telefax = companyText(CompanyColumns::Telefax);
    // The entry date and the company key are always set, the company's numbers only when they are
    // not blank; the first refusal shows its error and skips the rest.
    if (!m_contacts->setValues({{ContactColumns::Entered, today}, {ContactColumns::CompanyKey, loadedCompanyKey()}}) ||
        (!telephone.trimmed().isEmpty() && !m_contacts->setValue(ContactColumns::DirectTelephone, telephone)) ||
        (!telefax.trimmed().isEmpty() && !m_contacts->setValue(ContactColumns::DirectTelefax, telefax))) {
        MessageBox::critical(this, m_contacts->lastError());
        return;
    }
    // Written directly because the row has just been made; the tick fills this label from the
    // stored entry date afterwards.
    m_ui->LabelEntered->setText(ContactTexts::enteredNew(firstName(), lastName(), DateText::toDisplay(today)));
    Autodial();
    m_ui->TEXT02->setFocus();
}

void FormContacts::deleteContact()
{
    // The question comes first; anything but Yes leaves the contact.
    if (MessageBox::question(this, ContactTexts::deleteQuestion(firstName(), lastName())) != MessageBox::Yes)
        return;
    if (!m_contacts || !m_contacts->isOpen()) {
        MessageBox::information(this, ContactTexts::noContactsToDelete());
        return;
    }
    // Nothing current, or nothing listed: the delete ends without a message.
    if (m_contacts->recordCount() == 0 || !m_contacts->hasCurrent())
        return;
    // The refresh after the delete takes the row out of the list.
    if (!m_contacts->deleteCurrent() || !m_contacts->refresh())
        MessageBox::critical(this, m_contacts->lastError());
}

void FormContacts::closeEvent(QCloseEvent* event)
{
    // For a close started by the user, a failed close keeps the window; for one started by the
    // program, the message is shown and the close goes on.
    if (m_contacts && !m_contacts->close()) {
        MessageBox::critical(this, m_contacts->lastError());
        // The window stays, with the edit that could not be stored.
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    // The clock stops before the dial options' dialler is hung up and the base class closes the
    // screen.
    m_clock->stop();
    // A call still being dialled is not left to a screen the user has left.
    m_dialOptions->dialler()->hangUp();
    CompanyScreen::closeEvent(event);
}

} // namespace tavrel
