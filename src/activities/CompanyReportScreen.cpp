/*
 * Shows one company's reports, which are call reports or letters depending on m_texts.table, in a
 * ReportViewer over a RecordSet on the shared database. build must run first: it creates the
 * record set, viewer and field binder, wires the commands and starts a 100 ms caption timer. Load
 * lists the current company's rows and remembers which company they belong to; changeEvent
 * compares against that on activation and reloads when the company screen has moved on. Search
 * shows the find controls, find replaces the list with matching rows, and reset returns to the
 * full list. updateCommands, run after every change of rows, enables the buttons and ends edit
 * mode when no report is left.
 */
#include "activities/CompanyReportScreen.h"

#include "activities/ReportLists.h"
#include "activities/ReportViewer.h"
#include "shell/CompanyPicker.h"
#include "shell/CurrentCompany.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/FieldBinder.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace tavrel {

// The parts are found and wired only in build.
CompanyReportScreen::CompanyReportScreen(const QString& name, const Texts& texts, QWidget* parent)
    : CompanyScreen(name, parent), m_texts(texts)
{
}

void CompanyReportScreen::build()
{
    setWindowTitle(m_texts.caption);
    placeSharedControls();
    // If the shared database cannot be had, the reason is kept in m_openError, which Load hands
    // back when m_records is null.
    Database* shared = Databases::shared(&m_openError);
    m_records = new RecordSet(shared, this);
    m_records->setObjectName(QStringLiteral("Data") + m_texts.table);
    m_records->setUpdatableTable(m_texts.table);

    ReportViewer::Controls c;
    c.view = part<QTextEdit>("RichTextBox1");
    c.position = part<QLabel>("LabelPosition");
    c.find = part<QLineEdit>("TextFind");
    c.zoomIn = part<QPushButton>("CommandZoomIn");
    c.zoomOut = part<QPushButton>("CommandZoomOut");
    c.word = part<QPushButton>("CommandWord");
    c.outlook = part<QPushButton>("CommandOutlook");
    c.load = part<QLabel>("LabelLoad");
    c.imageWord = part<QLabel>("ImageWord");
    c.imageOutlook = part<QLabel>("ImageOutlook");
    // The viewer must exist before setEditing below, which calls it without a null check.
    m_viewer = new ReportViewer(this, c, m_records);
    m_viewer->setCountWords(m_texts.one, m_texts.many);
    // The subject reads "Call Report - <company>" only when the texts ask for the company and one
    // is current; otherwise it is empty.
    m_viewer->setMailSubject([this] {
        const CurrentCompany* current = company();
        return m_texts.subjectWithCompany && current ? QStringLiteral("Call Report - ") + current->name() : QString();
    });
    bindHiddenFields();

    // The find controls stay hidden until startSearch shows them.
    for (const char* hidden : {"TextFind", "CommandFind", "CommandReset"})
        part<QWidget>(hidden)->hide();
    connect(part<QPushButton>("CommandSearch"), &QPushButton::clicked, this, &CompanyReportScreen::startSearch);
    connect(part<QPushButton>("CommandFind"), &QPushButton::clicked, this, &CompanyReportScreen::find);
    connect(part<QLineEdit>("TextFind"), &QLineEdit::returnPressed, this, &CompanyReportScreen::find);
    connect(part<QPushButton>("CommandReset"), &QPushButton::clicked, this, &CompanyReportScreen::reset);
    connect(part<QPushButton>("CommandEdit"), &QPushButton::clicked, this, [this] { setEditing(!isEditing()); });
    connect(part<QPushButton>("CommandDelete"), &QPushButton::clicked, this, &CompanyReportScreen::deleteReport);
    connectMoves(this, m_records);
    // The commands follow the rows, not the caption's timer.
    connect(m_records, &RecordSet::currentChanged, this, &CompanyReportScreen::updateCommands);
    followCompanyScreen(part<QComboBox>("DBComboSelect"));
    addHints();
    // Starts locked: the edit toolbar is hidden and the background is white.
    setEditing(false);
    updateCommands();
    finishBuilding();
    // The screen opens ready for another company's name.
    part<QComboBox>("DBComboSelect")->setFocus();

    m_captionTimer = new QTimer(this);
    // The object name depends on the table: "Timer1" for call reports, "TimerLoad" for anything
    // else. At 100 ms, the caption is refreshed ten times a second.
    m_captionTimer->setObjectName(m_texts.table == CallReportColumns::Table ? QStringLiteral("Timer1")
                                                                            : QStringLiteral("TimerLoad"));
    m_captionTimer->setInterval(100);
    connect(m_captionTimer, &QTimer::timeout, this, &CompanyReportScreen::refreshDerived);
    m_captionTimer->start();
}

void CompanyReportScreen::placeSharedControls()
{
    // Inserting at index 0 puts the edit toolbar above the form, while the navigation bar and
    // hints go below it.
    auto* screen = qobject_cast<QBoxLayout*>(layout());
    screen->insertWidget(0, editToolbar());
    auto* commands = findChild<QBoxLayout*>(QStringLiteral("layoutCommands"));
    commands->addWidget(helpButton());
    commands->addWidget(exitButton());
    screen->addWidget(navigationBar());
    hints()->frame()->setMinimumHeight(70);
    screen->addWidget(hints()->frame());
    QSizePolicy keep = editToolbar()->sizePolicy();
    // Keeps the toolbar's room when it is hidden outside edit mode, so the form does not shift
    // when editing is toggled.
    keep.setRetainSizeWhenHidden(true);
    editToolbar()->setSizePolicy(keep);
    // Buttons of one sign need no room for a word: the row of commands then
    // fits the company screen's width on a small display.
    for (const char* narrow :
         {"CommandFirst", "CommandPrevious", "CommandNext", "CommandLast", "CommandZoomIn", "CommandZoomOut"})
        part<QWidget>(narrow)->setMaximumWidth(44);
    // Buttons that carry a word get more room than the 44 allowed to the sign buttons.
    for (QWidget* word : {part<QWidget>("CommandEdit"), part<QWidget>("CommandDelete"),
                          static_cast<QWidget*>(helpButton()), static_cast<QWidget*>(exitButton())})
        word->setMaximumWidth(64);
    commands->setSpacing(3);
}

void CompanyReportScreen::bindHiddenFields()
{
    // The composer files a new report through these fields.
    m_binder = new FieldBinder(m_records, this);
    // Each field bears the name of its column; the sales person is a call
    // report's only.
    const std::pair<const char*, QLatin1StringView> fields[] = {
        {"NUMBER01", FiledColumns::CompanyKey},
        {"TEXT01", FiledColumns::CompanyName},
        {"TEXT03", CallReportColumns::SalesPerson},
        {"DATE01", FiledColumns::Date},
    };
    // A field the form lacks is skipped, so screens without TEXT03 bind only the other three.
    for (const auto& [name, column] : fields)
        if (auto* field = part<QLineEdit>(name)) {
            field->hide();
            m_binder->bind(field, column);
        }
}

void CompanyReportScreen::addHints()
{
    HintFrame* h = hints();
    h->setHint(part<QWidget>("CommandZoomIn"), QStringLiteral("Zoom in."));
    h->setHint(part<QWidget>("CommandZoomOut"), QStringLiteral("Zoom out."));
    h->setHint(part<QWidget>("CommandDelete"), QStringLiteral("Delete this record."));
    // The hint is a function, so it shows the text for the editing state at the time it appears.
    h->setHint(part<QWidget>("CommandEdit"), [this] {
        return isEditing() ? QStringLiteral("Lock the controls when finished editing.")
                           : QStringLiteral("Edit information.");
    });
    h->setHint(part<QWidget>("CommandOutlook"), QStringLiteral("Send to MS-Outlook"));
    h->setHint(part<QWidget>("CommandWord"), QStringLiteral("Send to MS-Word"));
    // The company's name fills searchHint's placeholder; with no company, it is filled with an
    // empty string.
    h->setHint(part<QWidget>("CommandSearch"), [this] {
        const CurrentCompany* current = company();
        return m_texts.searchHint.arg(current ? current->name() : QString()) +
               QStringLiteral("Searches are not case sensitive.");
    });
    for (const char* move : {"CommandFirst", "CommandPrevious", "CommandNext", "CommandLast"})
        h->setHint(part<QWidget>(move), m_texts.navigateHint);
    h->setHint(part<QWidget>("TextFind"), QStringLiteral("Enter the phrase you are looking for."));
    h->setHint(part<QWidget>("DBComboSelect"),
               QStringLiteral("Start typing the name of the company until the correct name is displayed. You can also "
                              "use the 'arrow' keys on your keyboard to navigate."));
}

// Without a company, the query is bound to an empty name and key 0.
ReportQuery CompanyReportScreen::listQuery() const
{
    const CurrentCompany* current = company();
    const QString name = current ? current->name() : QString();
    const qint64 key = current ? current->key() : 0;
    return {ReportListSql::ofCompany(m_texts.table), {name, key}};
}

// The phrase becomes a containment pattern and is matched only within the current company's key.
ReportQuery CompanyReportScreen::searchQuery(const QString& phrase) const
{
    const CurrentCompany* current = company();
    const qint64 key = current ? current->key() : 0;
    return {ReportListSql::ofCompanyContaining(m_texts.table), {key, containsPattern(phrase)}};
}

// Returns false with m_openError if build produced no record set. Other failures go to error when
// one is given, and otherwise to a message box.
bool CompanyReportScreen::Load(QString* error)
{
    if (!m_records) {
        if (error)
            *error = m_openError;
        return false;
    }
    followCompanyScreen(part<QComboBox>("DBComboSelect"));
    const CurrentCompany* current = company();
    // The previous company is kept so that it can be restored if showRows fails.
    const qint64 previousKey = m_loadedKey;
    const QString previousName = m_loadedName;
    m_loadedKey = current ? current->key() : 0;
    m_loadedName = current ? current->name() : QString();
    if (picker())
        picker()->showCurrent();
    QString why;
    const bool ok = m_viewer->showRows(listQuery(), &why);
    updateCommands();
    if (!ok) {
        // The rows shown are still the earlier company's: the next
        // activation tries again.
        m_loadedKey = previousKey;
        m_loadedName = previousName;
        if (error)
            *error = why;
        else
            MessageBox::critical(this, why);
    }
    // The caption is refreshed whether or not the rows loaded.
    refreshDerived();
    return ok;
}

// This only reveals the find controls; the search itself runs in find.
void CompanyReportScreen::startSearch()
{
    for (const char* shown : {"TextFind", "CommandFind", "CommandReset"})
        part<QWidget>(shown)->show();
    part<QLineEdit>("TextFind")->setFocus();
}

bool CompanyReportScreen::find()
{
    QString error;
    // A failed search is shown in a message box, and the result is returned.
    const bool ok = m_viewer->search(searchQuery(part<QLineEdit>("TextFind")->text()), &error);
    updateCommands();
    if (!ok)
        MessageBox::critical(this, error);
    return ok;
}

bool CompanyReportScreen::reset()
{
    // Search mode ends before the full list is queried again.
    m_viewer->stopSearch();
    auto* text = part<QLineEdit>("TextFind");
    text->clear();
    text->setFocus();
    QString error;
    const bool ok = m_viewer->showRows(listQuery(), &error);
    updateCommands();
    if (!ok)
        MessageBox::critical(this, error);
    return ok;
}

// The user is asked before checking for a current row. The method returns true once the row is
// deleted, even if the refreshed list then fails to load; that failure is reported separately.
bool CompanyReportScreen::deleteReport()
{
    if (MessageBox::question(this, m_texts.deleteQuestion) != MessageBox::Yes)
        return false;
    if (!m_records->hasCurrent())
        return false;
    if (!m_records->deleteCurrent()) {
        MessageBox::information(this, QStringLiteral("There are no records to delete"));
        return false;
    }
    const bool listed = m_records->refresh();
    m_viewer->showCurrent();
    updateCommands();
    if (!listed)
        MessageBox::critical(this, m_records->lastError());
    return true;
}

bool CompanyReportScreen::isEditing() const
{
    // Null-safe, so updateCommands can run before the viewer exists.
    return m_viewer && m_viewer->isEditing();
}

void CompanyReportScreen::setEditing(bool editing)
{
    m_viewer->setEditing(editing);
    editToolbar()->setVisible(editing);
    colourFor(editing);
}

QList<QWidget*> CompanyReportScreen::recoloured() const
{
    // The screen and the position label are the two widgets coloured for edit mode.
    return {const_cast<CompanyReportScreen*>(this), part<QWidget>("LabelPosition")};
}

void CompanyReportScreen::colourFor(bool editing)
{
    // In edit mode, the background takes the palette's button colour; otherwise it is white.
    const QColor colour = editing ? QPalette().color(QPalette::Button) : QColor(Qt::white);
    for (QWidget* w : recoloured()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        // Without auto fill, the Window colour set above would not be painted.
        w->setAutoFillBackground(true);
    }
}

void CompanyReportScreen::refreshDerived()
{
    const CurrentCompany* current = company();
    const QString name = current ? current->name() : QString();
    // E.g. caption "Call Reports" with company "Example Ltd" gives "Call Reports - Example Ltd";
    // with no name, only the caption is shown.
    setWindowTitle(name.isEmpty() ? m_texts.caption : m_texts.caption + QStringLiteral(" - ") + name);
}

void CompanyReportScreen::updateCommands()
{
    // Without a company there is nothing to search or delete; without a
    // report on view, nothing to edit or hand on.
    const CurrentCompany* current = company();
    // A company counts if it has either a nonzero key or a name.
    const bool hasCompany = current && (current->key() != 0 || !current->name().isEmpty());
    const bool hasReport = m_records && m_records->hasCurrent();
    for (const char* command : {"CommandSearch", "CommandDelete"})
        part<QWidget>(command)->setEnabled(hasCompany);
    for (const char* command : {"CommandEdit", "CommandWord", "CommandOutlook"})
        part<QWidget>(command)->setEnabled(hasReport);
    // Edit mode ends with the last report it could act on.
    if (isEditing() && !hasReport)
        setEditing(false);
}

void CompanyReportScreen::changeEvent(QEvent* event)
{
    // Back in front: the list follows the company screen when its company
    // has changed meanwhile; otherwise the report on view stays.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_records) {
        const CurrentCompany* current = company();
        if (current && (current->key() != m_loadedKey || current->name() != m_loadedName))
            Load(nullptr);
    }
    CompanyScreen::changeEvent(event);
}

void CompanyReportScreen::closeEvent(QCloseEvent* event)
{
    // If the record set cannot close, the error is shown. A close the user started is then refused
    // so the screen stays open, while a close from code goes ahead anyway.
    if (m_records && !m_records->close()) {
        MessageBox::critical(this, m_records->lastError());
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    CompanyScreen::closeEvent(event);
}

} // namespace tavrel
