/*
 * Builds the all-contacts screen in a fixed order, then lists contacts when Load or list is
 * called. The constructor places the controls, opens one record set on the shared database, binds
 * every widget carrying a "column" property to it, wires the commands, and starts a 100 ms clock.
 * list rebuilds the record set's query from m_salesPerson and the keyword filter, using the text
 * index when the keyword allows it. Each change of current row runs currentMoved, which stores the
 * full name, then updates the position label, dial options and entered line. Mail merge hands the
 * current contact to a separate FormMailMerge screen that startMerge shows and closeEvent unloads.
 */
#include "contacts/FormContactsAll.h"
#include "ui_FormContactsAll.h"

#include "compose/FormMailMerge.h"
#include "compose/MailMerge.h"
#include "contacts/AllContactsList.h"
#include "contacts/CallLogging.h"
#include "contacts/ContactListModel.h"
#include "contacts/ContactSelector.h"
#include "contacts/ContactTexts.h"
#include "contacts/DialOptions.h"
#include "contacts/Dialler.h"
#include "shell/CurrentCompany.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenPrinter.h"
#include "shell/ScreenRegistry.h"
#include "shell/SearchIndexPreparation.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/FieldBinder.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"
#include "store/TextSearchIndex.h"

#include <QCloseEvent>
#include <QPushButton>

namespace tavrel {

namespace {

// Each name column is used by the combo model, the selector and the text readers, so each is built
// by one helper.
QString firstNameColumn()
{
    return AllContactsList::contactColumn(ContactColumns::FirstName);
}

QString lastNameColumn()
{
    return AllContactsList::contactColumn(ContactColumns::LastName);
}

QString fullNameColumn()
{
    return AllContactsList::contactColumn(ContactColumns::FullName);
}

// Before any sales person is chosen the hidden field holds its own name.
const QString kNoSalesPerson = QStringLiteral("TextName");

} // namespace

// The steps depend on each other. openRecordSets must run before bindFields and connectCommands,
// which skip record-set work when m_contacts stays null. placeControls creates m_hints and the
// Help and Exit buttons that installHints finds by object name. m_dial must exist before Autodial
// uses it.
FormContactsAll::FormContactsAll(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormContactsAll>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormContactsAll"));
    // Closing destroys the form, so closeEvent is where its record set, clock and dialler are shut
    // down.
    setAttribute(Qt::WA_DeleteOnClose);
    // The hidden field keeps kNoSalesPerson until chooseSalesPerson writes a chosen name into it.
    m_ui->TextName->setText(kNoSalesPerson);
    placeControls();
    openRecordSets();
    bindFields();
    connectCommands();
    m_dial = new DialOptions(m_ui->OptionDial1, m_ui->OptionDial2, m_ui->DBComboSelect, this);
    installHints();
    HelpKey::install(this);
    // Sets the dial options for whatever row is current after opening. Before Load lists anything,
    // text returns empty numbers.
    Autodial();

    // The clock ticks only while the screen shows.
    m_clock = new ScreenClock(this, 100, [this] { refreshDerived(); });
}

FormContactsAll::~FormContactsAll() = default;

void FormContactsAll::placeControls()
{
    // Help and Exit are made here, not by setupUi. Their object names are how installHints finds
    // them again.
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("CommandHelp"));
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("CommandExit"));
    exit->setToolTip(QStringLiteral("Exit Application"));
    m_ui->layoutCommands->addWidget(help);
    m_ui->layoutCommands->addWidget(exit);
    connect(help, &QPushButton::clicked, this, [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
    connect(exit, &QPushButton::clicked, this, [] { ProgramEnd::request(); });
    // The command buttons get a common minimum width, and the four navigation arrows a common
    // maximum width.
    for (QPushButton* b : {m_ui->CommandDelete, m_ui->CommandPrint, help, exit})
        b->setMinimumWidth(96);
    // With NoFocus, clicking an arrow leaves the keyboard focus where it was, for example in the
    // contact combo.
    for (QPushButton* b : {m_ui->CommandFirst, m_ui->CommandPrevious, m_ui->CommandNext, m_ui->CommandLast}) {
        b->setMaximumWidth(36);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_ui->DBComboName->setMinimumWidth(180);
    m_ui->DBComboSelect->setMinimumWidth(220);
    m_ui->LabelPosition->setMinimumWidth(180);
    m_ui->LabelPosition->setAlignment(Qt::AlignCenter);
    m_ui->LabelDateandTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The window keeps its size when a dial option comes and goes.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->OptionDial1, m_ui->OptionDial2}) {
        // Without retainSizeWhenHidden, the layout would close the gap each time DialOptions hides
        // an option, and the window would reflow.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // The details are shown, not edited, here; read-only rather than
    // disabled, so that their text can still be read and copied.
    m_ui->Frame1->setEnabled(true);
    // findChildren searches at any depth, so line edits in nested frames inside Frame1 are made
    // read-only too.
    for (QLineEdit* edit : m_ui->Frame1->findChildren<QLineEdit*>()) {
        edit->setReadOnly(true);
        // A long name or address shows from its start.
        connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setCursorPosition(0); });
    }
    // Both side panels are capped at 240 px so they cannot widen the window.
    for (QWidget* side : std::initializer_list<QWidget*>{m_ui->FrameAutodial, m_ui->FrameMailMerge})
        side->setMaximumWidth(240);
    for (QPlainTextEdit* memo : m_ui->Frame1->findChildren<QPlainTextEdit*>())
        memo->setReadOnly(true);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(70);
    // Inserting at count() - 1 puts the hint frame before the last item. With three items it goes
    // to index 2, ahead of the third.
    m_ui->layoutScreen->insertWidget(m_ui->layoutScreen->count() - 1, m_hints->frame());
}

void FormContactsAll::openRecordSets()
{
    // On failure the form stays without a record set, and Load and list hand back m_openError as
    // the reason.
    Database* shared = Databases::shared(&m_openError);
    if (!shared)
        return;
    // Parented to the form, so Qt deletes the record set with it.
    m_contacts = new RecordSet(shared, this);
    m_contacts->setObjectName(QStringLiteral("Data1"));
    // Each line is a contact; the contact's row is the one written and deleted.
    m_contacts->setUpdatableTable(ContactColumns::Table);
}

void FormContactsAll::bindFields()
{
    if (!m_contacts)
        return;
    m_binder = new FieldBinder(m_contacts, this);
    // Every child widget with a non-empty "column" dynamic property is bound to that column.
    // Plain-text edits are bound through their plainText property; others get an empty property
    // name, which leaves the choice to the binder.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString column = w->property("column").toString();
        if (!column.isEmpty())
            m_binder->bind(w, column, qobject_cast<QPlainTextEdit*>(w) ? QByteArray("plainText") : QByteArray());
    }
    // The combo's model and the selector both read the same record set and the first and last name
    // columns. The model also reads the full name.
    m_ui->DBComboSelect->setModel(
        new ContactListModel(m_contacts, {firstNameColumn(), lastNameColumn(), fullNameColumn()}, m_ui->DBComboSelect));
    new ContactSelector(m_ui->DBComboSelect, m_contacts, firstNameColumn(), lastNameColumn(), this);
}

void FormContactsAll::connectCommands()
{
    // activated fires only on a user's choice, not on the setCurrentIndex(-1) in Load, so opening
    // does not list by sales person.
    connect(m_ui->DBComboName, &QComboBox::activated, this,
            [this] { chooseSalesPerson(m_ui->DBComboName->currentText()); });
    connect(m_ui->CommandGo, &QPushButton::clicked, this, &FormContactsAll::search);
    connect(m_ui->TextFilter, &QLineEdit::returnPressed, this, &FormContactsAll::search);
    connect(m_ui->CommandReset, &QPushButton::clicked, this, &FormContactsAll::reset);
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormContactsAll::deleteContact);
    connect(m_ui->CommandPrint, &QPushButton::clicked, this, [this] { ScreenPrinter::print(this); });
    // Each button passes the number read at the moment of the click, so it follows the current
    // contact.
    connect(m_ui->CommandTel, &QPushButton::clicked, this, [this] { logCall(directTelephone()); });
    connect(m_ui->CommandCel, &QPushButton::clicked, this, [this] { logCall(cellphone()); });
    connect(m_ui->CommandMailMerge, &QPushButton::clicked, this, &FormContactsAll::offerMergeKinds);
    connect(m_ui->CommandCreateLetter, &QPushButton::clicked, this,
            [this] { startMerge(ComposeRequest::Kind::Letter); });
    connect(m_ui->CommandCreateFax, &QPushButton::clicked, this, [this] { startMerge(ComposeRequest::Kind::Telefax); });
    connect(m_ui->CommandCreateEMail, &QPushButton::clicked, this, [this] { startMerge(ComposeRequest::Kind::EMail); });
    // All three merge buttons run the same slot. The kind comes from the editor, set earlier by
    // startMerge.
    for (QPushButton* merge : {m_ui->CommandLetter, m_ui->CommandFax, m_ui->CommandEMail})
        connect(merge, &QPushButton::clicked, this, &FormContactsAll::mergeCurrent);
    // Without a record set, navigation and record-set signals stay unwired. The commands above
    // check for that themselves.
    if (!m_contacts)
        return;
    // A move that is refused (the record set says why) leaves the contact.
    connect(m_ui->CommandFirst, &QPushButton::clicked, m_contacts,
            [this] { static_cast<void>(m_contacts->moveFirst()); });
    connect(m_ui->CommandPrevious, &QPushButton::clicked, m_contacts, [this] {
        // At position 0, Previous does nothing instead of asking the record set to step off the
        // front.
        if (m_contacts->position() > 0)
            static_cast<void>(m_contacts->movePrevious());
    });
    connect(m_ui->CommandNext, &QPushButton::clicked, m_contacts, [this] {
        // On the last row (position 4 of a count of 5), 4 + 1 < 5 fails and Next does nothing.
        if (m_contacts->position() + 1 < m_contacts->recordCount())
            static_cast<void>(m_contacts->moveNext());
    });
    connect(m_ui->CommandLast, &QPushButton::clicked, m_contacts,
            [this] { static_cast<void>(m_contacts->moveLast()); });
    // A move runs currentMoved. A refresh that replaces the rows updates only the position label.
    connect(m_contacts, &RecordSet::currentChanged, this, &FormContactsAll::currentMoved);
    connect(m_contacts, &RecordSet::rowsReset, this, &FormContactsAll::showPosition);
    connect(m_contacts, &RecordSet::errorOccurred, this,
            [this](const QString& error) { MessageBox::critical(this, error); });
}

void FormContactsAll::installHints()
{
    // who reads the current names each time it is called, not when the hints are installed. The
    // Delete and memo hints therefore name whoever is current.
    const auto who = [this] { return firstName() + QLatin1Char(' ') + lastName(); };
    m_hints->setHint(m_ui->DBComboName,
                     QStringLiteral("Selecting your name will only display the contacts that you as a salesperson are "
                                    "responsible for. Not selecting your name will display all active contacts."));
    m_hints->setHint(
        m_ui->TextFilter,
        QStringLiteral("This function allows you to filter for keywords that you have allocated to a contact. E.g. if "
                       "you used 'Golf as a keyword, entering 'golf' will display all contacts that have 'Golf' as a "
                       "keyword and you might then invite them for a golf day. If you have 'Birthday: March 15' as a "
                       "keyword, entering 'march' will display all contacts with a birthday in March. Filters are not "
                       "case-sensitive. For more information, press F1."));
    m_hints->setHint(m_ui->DBComboSelect,
                     QStringLiteral("Start typing the name of the contact until the correct name is displayed. You can "
                                    "also use the 'arrow' keys on your keyboard to navigate."));
    m_hints->setHint(m_ui->CommandDelete, [who] { return QStringLiteral("Delete %1.").arg(who()); });
    m_hints->setHint(m_ui->CommandPrint, QStringLiteral("Print this form."));
    if (auto* help = findChild<QPushButton*>(QStringLiteral("CommandHelp")))
        m_hints->setHint(help, QStringLiteral("Tavrel Help"));
    if (auto* exit = findChild<QPushButton*>(QStringLiteral("CommandExit")))
        m_hints->setHint(exit, QStringLiteral("Exit and close the program."));
    m_hints->setHint(m_ui->MEMO01, [who] { return QStringLiteral("Enter any notes related to %1.").arg(who()); });
    m_hints->setHint(m_ui->MEMO02, [who] {
        return QStringLiteral("Enter any keywords related to %1. These keywords could be hobbies, birthdays, "
                              "newletters etc and can be extracted or filtered for when you generate a report on "
                              "your contacts.")
            .arg(who());
    });
    // OptionDial1 goes with the cellphone and OptionDial2 with the direct line, the same order
    // Autodial passes them to DialOptions.
    m_hints->setHint(m_ui->OptionDial1,
                     [this] { return QStringLiteral("Dial %1, using your modem.").arg(cellphone()); });
    m_hints->setHint(m_ui->OptionDial2,
                     [this] { return QStringLiteral("Dial %1, using your modem.").arg(directTelephone()); });
    m_hints->setHint(m_ui->CommandMailMerge, QStringLiteral("Create a document template to be used for mail merge."));
    m_hints->setHint(m_ui->CommandLetter, QStringLiteral("Generate a Letter."));
    m_hints->setHint(m_ui->CommandFax, QStringLiteral("Generate a Telefaxr."));
    m_hints->setHint(m_ui->CommandEMail, QStringLiteral("Generate an E-Mail."));
    m_hints->watch();
}

// Lists using whatever m_salesPerson holds, without the keyword filter. Without a record set it
// reports m_openError.
bool FormContactsAll::Load(QString* error)
{
    if (!m_contacts) {
        if (error)
            *error = m_openError;
        return false;
    }
    // The screen is as wide as the company screen.
    if (CurrentCompany* companies = CurrentCompany::loaded())
        resize(qMax(width(), companies->screen()->width()), height());
    // The pick list is read until a read succeeds. A failed read leaves m_salesPersonsRead false,
    // so the next Load tries again. setCurrentIndex(-1) shows no name until one is chosen.
    if (!m_salesPersonsRead) {
        QString why;
        PickListModel* names = PickListModel::read(m_contacts->database(), QStringLiteral("DataMT12"),
                                                   MasterListSql::all(MasterTables::SalesPersons), MasterColumns::Value,
                                                   m_ui->DBComboName, &why);
        m_ui->DBComboName->setModel(names);
        m_ui->DBComboName->setCurrentIndex(-1);
        m_salesPersonsRead = why.isEmpty();
        if (!why.isEmpty())
            MessageBox::critical(this, why);
    }
    return list(false, error);
}

bool FormContactsAll::list(bool byKeyword, QString* error)
{
    if (!m_contacts) {
        if (error)
            *error = m_openError;
        return false;
    }
    const QString keyword = m_ui->TextFilter->text();
    // The index narrows the contacts when the word is long enough for it;
    // without it every contact's keywords are read, with the same result.
    const bool indexed = byKeyword && TextSearchIndex::canUse(keyword) && prepareKeywordIndex();
    const AllContactsList::Query query = AllContactsList::query(m_salesPerson, byKeyword, keyword, indexed);
    // The busy pointer lasts through the refresh and the position update, and ends on either
    // return.
    BusyPointer busy;
    m_contacts->setRecordSource(query.sql, query.parameters);
    // On failure the record set's own error is returned and the position label is left as it was.
    if (!m_contacts->refresh()) {
        if (error)
            *error = m_contacts->lastError();
        return false;
    }
    showPosition();
    return true;
}

bool FormContactsAll::prepareKeywordIndex()
{
    return prepareSearchIndex(this, *m_contacts->database(), TextSearchIndex::Target::contactKeywords(),
                              QStringLiteral("Preparing the search of all keywords..."));
}

// Used by the UI commands, which have no caller to hand an error to, so the failure is shown here.
void FormContactsAll::listOrSay(bool byKeyword)
{
    QString error;
    if (!list(byKeyword, &error))
        MessageBox::critical(this, error);
}

void FormContactsAll::chooseSalesPerson(const QString& name)
{
    // An empty name changes nothing. A chosen name stays in m_salesPerson for every later list,
    // keyword searches included.
    if (name.isEmpty())
        return;
    m_salesPerson = name;
    m_ui->TextName->setText(name);
    // A keyword typed before waits for Go.
    listOrSay(false);
}

void FormContactsAll::search()
{
    // Reset is shown once a search has run. reset itself does not hide it again.
    m_ui->CommandReset->show();
    listOrSay(true);
}

void FormContactsAll::reset()
{
    // Clearing the filter before listing means a later Go starts from an empty word.
    m_ui->TextFilter->clear();
    listOrSay(false);
}

// Runs on every change of current row. The full name is stored before the label, dial options and
// entered line are read.
void FormContactsAll::currentMoved()
{
    syncFullName();
    showPosition();
    Autodial();
    refreshDerived();
}

void FormContactsAll::showPosition()
{
    if (!m_contacts)
        return;
    // Position -1 (no row) gives an empty label. Otherwise the number is 1-based: position 2 of 7
    // shows "RECORD 3 OF 7 RECORDS".
    const int position = m_contacts->position();
    m_ui->LabelPosition->setText(
        position < 0 ? QString()
                     : QStringLiteral("RECORD %1 OF %2 RECORDS").arg(position + 1).arg(m_contacts->recordCount()));
}

void FormContactsAll::Autodial()
{
    m_dial->show(cellphone(), directTelephone());
}

QString FormContactsAll::text(const QString& column) const
{
    // No record set or no current row gives an empty text, which the getters, hints and merge
    // fields rely on.
    if (!m_contacts || !m_contacts->hasCurrent())
        return {};
    const QVariant v = m_contacts->value(column);
    // Dates go through DateText::toDisplay. Everything else uses QVariant::toString, which gives
    // an empty text for a null value.
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

QString FormContactsAll::firstName() const
{
    return text(firstNameColumn());
}

QString FormContactsAll::lastName() const
{
    return text(lastNameColumn());
}

QString FormContactsAll::cellphone() const
{
    return text(AllContactsList::contactColumn(ContactColumns::Cellphone));
}

QString FormContactsAll::directTelephone() const
{
    return text(AllContactsList::contactColumn(ContactColumns::DirectTelephone));
}

QString FormContactsAll::companyName() const
{
    return text(AllContactsList::companyColumn(CompanyColumns::Name));
}

void FormContactsAll::syncFullName()
{
    if (!m_contacts || !m_contacts->hasCurrent())
        return;
    // The stored full name follows first and last name once the row is seen.
    const QString full = ContactTexts::fullName(firstName(), lastName());
    // Writing only when the text differs means a row whose full name already matches is not
    // changed by merely being shown.
    if (full == text(fullNameColumn()))
        return;
    // A failed write is only logged as a warning. The move itself still goes ahead.
    if (!m_contacts->setValue(fullNameColumn(), full))
        qWarning("The full name could not be kept: %s", qPrintable(m_contacts->lastError()));
}

// Runs on each clock tick and on each move. Without a current row the entered line is cleared.
void FormContactsAll::refreshDerived()
{
    ScreenClock::show(m_ui->LabelDateandTime);
    const bool current = m_contacts && m_contacts->hasCurrent();
    m_ui->LabelEntered->setText(
        current ? ContactTexts::entered(firstName(), lastName(),
                                        text(AllContactsList::contactColumn(ContactColumns::Entered)))
                : QString());
}

void FormContactsAll::deleteContact()
{
    // The question comes first, using the current names, which are empty when there is no row. The
    // checks follow only after a Yes.
    if (MessageBox::question(this, ContactTexts::deleteQuestion(firstName(), lastName())) != MessageBox::Yes)
        return;
    if (!m_contacts || !m_contacts->isOpen() || m_contacts->recordCount() == 0 || !m_contacts->hasCurrent()) {
        MessageBox::information(this, ContactTexts::noContactsToDelete());
        return;
    }
    // Only the contact's own row goes; its company stays.
    if (!m_contacts->deleteCurrent() || !m_contacts->refresh())
        MessageBox::critical(this, m_contacts->lastError());
    // Runs on every path after the checks, so the count drops after a delete and stays correct
    // after a failure.
    showPosition();
}

void FormContactsAll::logCall(const QString& number)
{
    // Nothing is logged without a current contact. The call is recorded with the number, "first
    // last" and the company name.
    if (!m_contacts || !m_contacts->hasCurrent())
        return;
    logTelephoneCall(this, number, firstName() + QLatin1Char(' ') + lastName(), companyName());
}

void FormContactsAll::offerMergeKinds()
{
    // Swaps the single mail-merge button for the question and its three create buttons and labels.
    m_ui->CommandMailMerge->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->LabelQuestion, m_ui->CommandCreateLetter, m_ui->CommandCreateFax,
                                         m_ui->CommandCreateEMail, m_ui->LabelLetter, m_ui->LabelFax, m_ui->LabelEMail})
        w->show();
}

void FormContactsAll::startMerge(ComposeRequest::Kind kind)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* editor = screens.screenAs<FormMailMerge>(QStringLiteral("FormMailMerge"));
    // When the registry gives no FormMailMerge, the choices stay on screen so another kind can be
    // tried.
    if (!editor) {
        MessageBox::information(this, QStringLiteral("The mail merge cannot be started."));
        return;
    }
    // The kind is chosen once for as long as this screen is open.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->LabelQuestion, m_ui->CommandCreateLetter, m_ui->CommandCreateFax,
                                         m_ui->CommandCreateEMail, m_ui->LabelLetter, m_ui->LabelFax, m_ui->LabelEMail})
        w->hide();
    // Only the button for the chosen kind is shown. Letter is taken for any kind other than EMail
    // and Telefax.
    QPushButton* press = kind == ComposeRequest::Kind::EMail     ? m_ui->CommandEMail
                         : kind == ComposeRequest::Kind::Telefax ? m_ui->CommandFax
                                                                 : m_ui->CommandLetter;
    press->show();
    press->setFocus();
    editor->setKind(kind);
    // The editor opens at this form's size, then is raised and activated so it comes in front.
    editor->resize(size());
    screens.show(QStringLiteral("FormMailMerge"));
    editor->raise();
    editor->activateWindow();
    if (QWidget* subject = editor->findChild<QWidget*>(QStringLiteral("TextSubject")))
        subject->setFocus();
}

void FormContactsAll::mergeCurrent()
{
    // Uses loaded() rather than screenAs. Until startMerge has shown the editor, or after
    // closeEvent unloads it, a press does nothing.
    auto* editor = qobject_cast<FormMailMerge*>(ScreenRegistry::instance().loaded(QStringLiteral("FormMailMerge")));
    if (!editor)
        return;
    if (!m_contacts || !m_contacts->hasCurrent()) {
        MessageBox::information(this, QStringLiteral("There is no contact to write to."));
        return;
    }
    const auto contact = [this](QLatin1StringView column) { return text(AllContactsList::contactColumn(column)); };
    const auto company = [this](QLatin1StringView column) { return text(AllContactsList::companyColumn(column)); };
    MergeRecipient to;
    to.title = contact(ContactColumns::Title);
    to.firstName = firstName();
    to.lastName = lastName();
    to.eMail = contact(ContactColumns::Email);
    to.fax = contact(ContactColumns::DirectTelefax);
    // The company key is read by CompanyColumns::Key directly, not through companyColumn.
    // toLongLong gives 0 for a null value.
    to.companyKey = m_contacts->value(CompanyColumns::Key).toLongLong();
    to.company = companyName();
    to.postalAddress = company(CompanyColumns::PostalAddress);
    to.postalCity = company(CompanyColumns::PostalCity);
    to.postalCode = company(CompanyColumns::PostalCode);
    // An e-mail merge is refused when the address is blank after trimming, such as "  ". Letters
    // and telefaxes go on with no check on the fax number.
    if (editor->kind() == ComposeRequest::Kind::EMail && to.eMail.trimmed().isEmpty()) {
        MessageBox::critical(this, ContactTexts::noEMailAddress(to.firstName, to.lastName));
        return;
    }
    QString error;
    bool merged = false;
    {
        // The inner scope ends the busy pointer before any error box appears.
        BusyPointer busy;
        merged = editor->merge(to, &error);
    }
    if (!merged)
        MessageBox::critical(this, error);
}

void FormContactsAll::closeEvent(QCloseEvent* event)
{
    // The full name kept on the last contact seen is stored now.
    if (m_contacts && !m_contacts->close()) {
        MessageBox::critical(this, m_contacts->lastError());
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    // The clock and any open line are stopped before the widgets they touch are destroyed.
    m_clock->stop();
    m_dial->dialler()->hangUp();
    // The template lasts as long as this screen.
    ScreenRegistry::instance().unload(QStringLiteral("FormMailMerge"));
    // Returns to the menu only when the screen was showing.
    if (isVisible())
        ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
    QWidget::closeEvent(event);
}

} // namespace tavrel
