/*
 * Runs the projects screen for the company that the company screen has loaded. A projects record
 * set, filtered by company and status, feeds the list and the bound fields. Picking a project
 * reads its steps into a second record set, which the step grid shows. Load and every status
 * change go through requery, which first clears the pick so that no steps or status stay from the
 * previous list. A new project is built in stages, industry group then name then Done, and an
 * unnamed new project or a new step without text is deleted before a reload or a close, while a
 * 100 ms timer keeps the clock, entry date and caption current.
 */
#include "projects/FormProjects.h"
#include "ui_FormProjects.h"

#include "office/CalendarItem.h"
#include "projects/ActionStepModel.h"
#include "projects/ProjectHints.h"
#include "projects/ProjectQueries.h"
#include "projects/ProjectTexts.h"
#include "shell/DateDelegate.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/FieldBinder.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

namespace tavrel {

namespace {

// Turning on auto-fill makes the widget paint the palette's Window colour itself, so the colour
// shows behind its children.
void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Because the timer calls this every 100 ms, a label is only set when its text really differs, not
// on every tick.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// The record sets are opened before fields are bound and commands connected, because bindFields
// does nothing without the projects set. The timer is started last, so its first tick finds every
// control already built.
FormProjects::FormProjects(QWidget* parent)
    : CompanyScreen(QStringLiteral("FormProjects"), parent), m_ui(std::make_unique<Ui::FormProjects>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormProjects"));
    setWindowTitle(ProjectTexts::caption(QString()));
    setBackground(this, Qt::white);
    // The combo holds the three statuses in this order, and browsing starts with the active
    // projects.
    m_ui->ComboStatus->addItems({ProjectTexts::active(), ProjectTexts::cancelled(), ProjectTexts::completed()});
    m_status = ProjectTexts::active();
    placeSharedControls();
    openRecordSets();
    bindFields();
    connectCommands();
    installProjectHints(
        this, hints(), [this] { return companyName(); }, [this] { return projectText(ProjectColumns::Name); });
    connect(m_ui->CommandSummary, &QPushButton::clicked, this, [this] {
        // The summary reads the company's stored rows, so pending edits go first.
        if (!commitEdits())
            return;
        if (m_projects && m_projects->isOpen() && !m_projects->storePending()) {
            MessageBox::critical(this, m_projects->lastError());
            return;
        }
        ScreenRegistry::instance().run(QStringLiteral("ShowProjectSummary"));
    });
    followCompanyScreen(m_ui->DBComboSelect);
    finishBuilding();
    m_ui->TextAction->installEventFilter(this);

    // Every 100 ms refreshDerived redraws the clock, the entry date and the caption; the ticks go
    // on until closeEvent stops the timer.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerLoad"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &FormProjects::refreshDerived);
    m_timer->start();
}

FormProjects::~FormProjects() = default;

void FormProjects::placeSharedControls()
{
    // The shared edit toolbar goes on top, and the navigation bar and the hint frame go below the
    // body.
    m_ui->layoutScreen->insertWidget(0, editToolbar());
    m_ui->layoutCommands->addWidget(helpButton());
    m_ui->layoutCommands->addWidget(exitButton());
    m_ui->layoutScreen->addWidget(navigationBar());
    hints()->frame()->setMinimumHeight(70);
    m_ui->layoutScreen->addWidget(hints()->frame());
    const QDate today = Clock::today();
    m_ui->MonthView1->setSelectedDate(today);
    m_ui->MonthView2->setSelectedDate(today);
    // Steps are read in full; they change only once Edit allows it.
    m_ui->DBGrid1->setEnabled(true);
    m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // A step is shown whole, wrapped, however long: the steps take the
    // right half of the screen down to the commands.
    m_ui->DBGrid1->setWordWrap(true);
    m_ui->DBGrid1->setTextElideMode(Qt::ElideNone);
    m_ui->DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The body's three parts share its spare width 2 : 2 : 3, so the third part gets three of
    // every seven parts.
    m_ui->layoutBody->setStretch(0, 2);
    m_ui->layoutBody->setStretch(1, 2);
    m_ui->layoutBody->setStretch(2, 3);
    // The action frame takes whatever height is left in the right-hand column.
    m_ui->layoutRight->setStretchFactor(m_ui->FrameAction, 1);
    // The two lists are only picked from, one row at a time; a click picks a row, it never edits
    // one.
    for (QListView* list : {m_ui->DBListProjects, m_ui->DBListIndustryGroup}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void FormProjects::openRecordSets()
{
    // Without the shared database no record set is made and m_openError holds the reason, which
    // Load returns.
    Database* shared = Databases::shared(&m_openError);
    if (!shared)
        return;
    m_projects = new RecordSet(shared, this);
    m_projects->setObjectName(QStringLiteral("DataTABLE06"));
    // Only projects and steps are given a table to write to; the two master lists are only read,
    // through their queries.
    m_projects->setUpdatableTable(ProjectColumns::Table);
    m_steps = new RecordSet(shared, this);
    m_steps->setObjectName(QStringLiteral("DataTABLE07"));
    m_steps->setUpdatableTable(ProjectStepColumns::Table);
    m_industryGroups = new RecordSet(shared, this);
    m_industryGroups->setObjectName(QStringLiteral("DataMT04"));
    m_industryGroups->setRecordSource(MasterListSql::all(MasterTables::IndustryGroups));
    m_projectTypes = new RecordSet(shared, this);
    m_projectTypes->setObjectName(QStringLiteral("DataMT06"));
    m_projectTypes->setRecordSource(MasterListSql::all(MasterTables::ProjectNames));
}

void FormProjects::bindFields()
{
    if (!m_projects)
        return;
    m_binder = new FieldBinder(m_projects, this);
    m_binder->bind(m_ui->TEXT02, ProjectColumns::Name);
    m_binder->bind(m_ui->TEXT05, ProjectColumns::Value);
    // Each probability typed is passed through acceptProbability, which can refuse it.
    m_binder->bind(m_ui->TEXT06, ProjectColumns::Probability, {},
                   [this](const QVariant& value) { return acceptProbability(value); });
    m_ui->DBListProjects->setModel(new PickListModel(m_projects, ProjectColumns::Name, m_ui->DBListProjects));
    m_ui->DBListIndustryGroup->setModel(
        new PickListModel(m_industryGroups, MasterColumns::Value, m_ui->DBListIndustryGroup));
    m_ui->DBComboProjectName->setModel(
        new PickListModel(m_projectTypes, MasterColumns::Value, m_ui->DBComboProjectName));
    // The name combo starts with nothing selected, so its placeholder shows.
    m_ui->DBComboProjectName->setCurrentIndex(-1);
    m_ui->DBComboProjectName->lineEdit()->setPlaceholderText(QStringLiteral("Select Project Name..."));
    // The step model works on m_steps; the date delegate edits the date cells, and this screen's
    // eventFilter sees the grid's events.
    m_stepModel = new ActionStepModel(m_steps, m_ui->DBGrid1);
    m_ui->DBGrid1->setModel(m_stepModel);
    m_ui->DBGrid1->setItemDelegate(new DateDelegate(m_ui->DBGrid1));
    m_ui->DBGrid1->installEventFilter(this);
}

void FormProjects::connectCommands()
{
    connect(m_ui->OptionActiveProjects, &QRadioButton::clicked, this, [this] { changeStatus(ProjectTexts::active()); });
    connect(m_ui->OptionCancelledProjects, &QRadioButton::clicked, this,
            [this] { changeStatus(ProjectTexts::cancelled()); });
    connect(m_ui->OptionCompletedProjects, &QRadioButton::clicked, this,
            [this] { changeStatus(ProjectTexts::completed()); });
    // Both clicked and activated pick a row, so a project can be picked with the mouse or the
    // keyboard.
    connect(m_ui->DBListProjects, &QListView::clicked, this, [this](const QModelIndex& i) { pickProject(i.row()); });
    connect(m_ui->DBListProjects, &QListView::activated, this, [this](const QModelIndex& i) { pickProject(i.row()); });
    // The status is written only while the current row is still the picked project. The list is
    // then read again under the status being browsed, so a project moved to another status leaves
    // the list, and requery clears the pick.
    connect(m_ui->ComboStatus, &QComboBox::activated, this, [this](int index) {
        if (m_picked == 0 || !m_projects)
            return;
        const QString status = m_ui->ComboStatus->itemText(index);
        if (m_projects->value(ProjectColumns::Key).toLongLong() != m_picked)
            return;
        QString error;
        if (!m_projects->setValue(ProjectColumns::Status, status))
            MessageBox::critical(this, m_projects->lastError());
        else if (!requery(m_status, &error))
            MessageBox::critical(this, error);
    });
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormProjects::newProject);
    connect(m_ui->DBListIndustryGroup, &QListView::clicked, this,
            [this](const QModelIndex& i) { chooseIndustryGroup(i.row()); });
    // Every change to the name text writes the name of the new project; nameProject ignores the
    // change when no new row is open.
    connect(m_ui->DBComboProjectName, &QComboBox::editTextChanged, this, &FormProjects::nameProject);
    // A name picked from the list is complete, so Done takes the focus; while
    // typing the focus stays in the name.
    connect(m_ui->DBComboProjectName, &QComboBox::activated, this, [this] { m_ui->CommandDone->setFocus(); });
    connect(m_ui->CommandDone, &QPushButton::clicked, this, &FormProjects::finishProject);
    connect(m_ui->CommandNewAction, &QPushButton::clicked, this, &FormProjects::newActionStep);
    connect(m_ui->MonthView1, &QCalendarWidget::clicked, this, &FormProjects::chooseStepDate);
    connect(m_ui->MonthView1, &QCalendarWidget::activated, this, &FormProjects::chooseStepDate);
    connect(m_ui->TextAction, &QPlainTextEdit::textChanged, this, &FormProjects::actionTextChanged);
    connect(m_ui->CommandSaveAction, &QPushButton::clicked, this, &FormProjects::saveActionStep);
    connect(m_ui->CommandFollowUp, &QPushButton::clicked, this, &FormProjects::startFollowUp);
    connect(m_ui->MonthView2, &QCalendarWidget::clicked, this, &FormProjects::chooseFollowUpDate);
    connect(m_ui->MonthView2, &QCalendarWidget::activated, this, &FormProjects::chooseFollowUpDate);
    connect(m_ui->Check1, &QCheckBox::toggled, this, &FormProjects::followUpAllToggled);
    // textEdited fires for the user's typing only, and the note is written only while a project is
    // picked.
    connect(m_ui->TEXT04, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_projects && m_picked && !m_projects->setValue(ProjectColumns::FollowUpNote, text))
            MessageBox::critical(this, m_projects->lastError());
    });
    connect(m_ui->CommandOutlook, &QPushButton::clicked, this, &FormProjects::saveFollowUp);
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormProjects::deleteProject);
    // Edit makes the steps editable; clearPick and pickProject turn editing off again.
    connect(m_ui->CommandEdit, &QPushButton::clicked, this, [this] { setEditingSteps(true); });
}

// Loading switches the screen to the company screen's current company and always shows its active
// projects first.
bool FormProjects::Load(QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_projects)
        return failed(m_openError);
    followCompanyScreen(m_ui->DBComboSelect);
    qint64 key = 0;
    QString stored;
    // When readCompanyKey fails, its second output holds the reason that is returned.
    if (!readCompanyKey(&key, &stored))
        return failed(stored);
    // Unfinished new rows are dropped and the steps are closed before the key changes, so nothing
    // pending is kept across the change of company.
    if (!discardUnfinishedRows() || !m_steps->close())
        return failed(m_steps->lastError());
    setLoadedCompanyKey(key);
    {
        // The Active option is checked with its signals blocked, so the requery below is the only
        // one.
        const QSignalBlocker blocker(m_ui->OptionActiveProjects);
        m_ui->OptionActiveProjects->setChecked(true);
    }
    QString why;
    if (!requery(ProjectTexts::active(), &why))
        return failed(why);
    // With no company loaded (key 0), these controls are disabled, because there is nothing to
    // browse or add to.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->FrameGoTo, m_ui->FrameProjects, m_ui->FrameStatus, m_ui->CommandNew,
                                         m_ui->CommandDelete, m_ui->TEXT05, m_ui->TEXT06, m_ui->DBComboSelect})
        w->setEnabled(key != 0);
    refreshDerived();
    if (isVisible())
        m_ui->DBComboSelect->setFocus();
    return true;
}

// Every change of list goes through this method. m_status takes the new status even when the
// refresh fails, so a later requery of m_status reads that status again.
bool FormProjects::requery(const QString& status, QString* error)
{
    clearPick();
    m_status = status;
    m_projects->setRecordSource(ProjectSql::projectsOfCompany(), {loadedCompanyKey(), status});
    if (!m_projects->refresh()) {
        if (error)
            *error = m_projects->lastError();
        return false;
    }
    showBrowsing();
    return true;
}

void FormProjects::clearPick()
{
    // The steps shown belong to the picked project only: without one there
    // are none, and nothing can be added to them.
    m_picked = 0;
    // The steps set is closed unless a new step row is being written, and a failed close is
    // reported.
    if (m_steps && !m_steps->isNewRow() && !m_steps->close())
        MessageBox::critical(this, m_steps->lastError());
    setEditingSteps(false);
    m_ui->FrameAction->hide();
    m_ui->CommandEdit->hide();
    m_ui->CommandNewAction->hide();
    m_ui->DBListProjects->clearSelection();
    // The status shown is the picked project's: with none picked, none.
    const QSignalBlocker blocker(m_ui->ComboStatus);
    m_ui->ComboStatus->setCurrentIndex(-1);
}

// Hides everything used to create a project or a follow-up and shows the list, its status and the
// go-to frame. New is enabled only when a company is loaded.
void FormProjects::showBrowsing()
{
    m_ui->FrameIndustryGroup->hide();
    m_ui->FrameProjectName->hide();
    m_ui->CommandDone->hide();
    m_ui->FrameNew->hide();
    m_ui->MonthView1->hide();
    m_ui->FrameFollowUp->hide();
    m_ui->FrameProjects->show();
    m_ui->FrameGoTo->show();
    m_ui->FrameStatus->show();
    m_ui->CommandNew->setEnabled(loadedCompanyKey() != 0);
    m_ui->CommandNewAction->setEnabled(true);
    m_ui->DBListProjects->setEnabled(true);
    // A prompt for a date belongs to the sequence that has ended.
    hints()->hide();
}

// A status option requeries the list under the chosen status and reports any failure.
void FormProjects::changeStatus(const QString& status)
{
    if (!m_projects)
        return;
    QString error;
    if (!requery(status, &error))
        MessageBox::critical(this, error);
}

void FormProjects::pickProject(int row)
{
    if (!m_projects || row < 0)
        return;
    // A row that cannot be reached is reported as having nothing to choose from, and the pick
    // stays as it was.
    if (!m_projects->moveTo(row)) {
        MessageBox::critical(this, ProjectTexts::noRecordsToChooseFrom());
        return;
    }
    setEditingSteps(false);
    // The key is kept so that later handlers can check that the current row is still the picked
    // project.
    m_picked = m_projects->value(ProjectColumns::Key).toLongLong();
    {
        const QSignalBlocker blocker(m_ui->ComboStatus);
        m_ui->ComboStatus->setCurrentText(projectText(ProjectColumns::Status));
    }
    m_ui->FrameStatus->show();
    // The steps are read by the picked project's key; if the read fails, the pick is dropped
    // again.
    m_steps->setRecordSource(ProjectSql::stepsOfProject(), {m_picked});
    if (!m_steps->refresh()) {
        m_picked = 0;
        MessageBox::critical(this, ProjectTexts::noRecordsToChooseFrom());
        return;
    }
    // Columns 2 and 3 hold the step's keys, which the grid keeps hidden; the date column is sized
    // to its contents.
    m_ui->DBGrid1->setColumnHidden(2, true);
    m_ui->DBGrid1->setColumnHidden(3, true);
    m_ui->DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ui->FrameAction->show();
    m_ui->CommandNewAction->show();
    m_ui->CommandEdit->show();
    refreshDerived();
}

void FormProjects::newProject()
{
    // A new project needs a loaded company, whose key it is stored under.
    if (!m_projects || loadedCompanyKey() == 0)
        return;
    // Clearing the pick first means the new row is not mistaken for a picked project by the status
    // and follow-up handlers.
    clearPick();
    if (!m_projects->addNew()) {
        MessageBox::critical(this, m_projects->lastError());
        return;
    }
    // The new row starts out under the loaded company, entered today, with status active.
    if (!m_projects->setValues({{ProjectColumns::CompanyKey, loadedCompanyKey()},
                                {ProjectColumns::Entered, Clock::today()},
                                {ProjectColumns::Status, ProjectTexts::active()}})) {
        MessageBox::critical(this, m_projects->lastError());
        return;
    }
    {
        const QSignalBlocker blocker(m_ui->ComboStatus);
        m_ui->ComboStatus->setCurrentText(ProjectTexts::active());
    }
    // An empty industry group list gets the same message as a failed read, because no group can be
    // chosen either way.
    if (!m_industryGroups->refresh() || m_industryGroups->recordCount() == 0)
        MessageBox::critical(this, ProjectTexts::noIndustryGroup());
    {
        // The name combo's signals are blocked while it is refilled and cleared, so nameProject
        // does not write an empty name into the new row.
        const QSignalBlocker blocker(m_ui->DBComboProjectName);
        // Without the list a name can still be typed.
        if (!m_projectTypes->refresh())
            MessageBox::critical(this, m_projectTypes->lastError());
        m_ui->DBComboProjectName->setCurrentIndex(-1);
        m_ui->DBComboProjectName->clearEditText();
    }
    m_ui->FrameIndustryGroup->show();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->FrameProjects, m_ui->FrameAction, m_ui->FrameGoTo, m_ui->FrameStatus})
        w->hide();
    m_ui->CommandNew->setEnabled(false);
}

void FormProjects::chooseIndustryGroup(int row)
{
    const int column = m_industryGroups->columnIndex(MasterColumns::Value);
    // A group can only be set on the new row that newProject opened; any other case gets the
    // no-industry-group message.
    if (row < 0 || column < 0 || !m_projects->isNewRow()) {
        MessageBox::critical(this, ProjectTexts::noIndustryGroup());
        return;
    }
    if (!m_projects->setValue(ProjectColumns::IndustryGroup, m_industryGroups->valueAt(row, column))) {
        MessageBox::critical(this, m_projects->lastError());
        return;
    }
    m_ui->FrameProjectName->show();
    // Choosing a group moves the sequence on to the name, and the status frame stays hidden until
    // Done.
    m_ui->FrameStatus->hide();
}

void FormProjects::nameProject(const QString& name)
{
    if (!m_projects || !m_projects->isNewRow())
        return;
    if (!m_projects->setValue(ProjectColumns::Name, name))
        MessageBox::critical(this, m_projects->lastError());
    // Done shows only for a name with visible text: a name of "  " trims to empty, so Done stays
    // hidden.
    m_ui->CommandDone->setVisible(!name.trimmed().isEmpty());
}

void FormProjects::finishProject()
{
    // An unnamed new row is deleted before the list is read again; if that delete fails, the
    // screen stays as it is.
    if (m_projects->isNewRow() && projectText(ProjectColumns::Name).trimmed().isEmpty() &&
        !m_projects->deleteCurrent()) {
        MessageBox::critical(this, m_projects->lastError());
        return;
    }
    QString error;
    if (!requery(m_status, &error))
        MessageBox::critical(this, error);
    // New Action Step shows, but asks for a project to be picked first.
    m_ui->CommandNewAction->show();
    m_ui->CommandEdit->show();
}

void FormProjects::deleteProject()
{
    if (MessageBox::question(this, ProjectTexts::deleteQuestion()) != MessageBox::Yes)
        return;
    // The delete goes ahead only while the current row is still the picked project.
    if (!m_projects || m_picked == 0 || m_projects->value(ProjectColumns::Key).toLongLong() != m_picked) {
        MessageBox::information(this, ProjectTexts::noProjectsToDelete());
        return;
    }
    // The project goes with its steps, or neither goes. The steps record set
    // lists exactly the picked project's steps, so they are deleted through
    // it: a step still being written goes with them instead of being stored
    // later under a project that no longer exists.
    const auto deleteSteps = [this] {
        if (m_steps->isNewRow() && !m_steps->deleteCurrent())
            return false;
        // The loop ends only when no row is current, so the steps are deleted one current row at a
        // time from the first one.
        if (m_steps->recordCount() > 0 && !m_steps->moveFirst())
            return false;
        while (m_steps->hasCurrent()) {
            if (!m_steps->deleteCurrent())
                return false;
        }
        return true;
    };
    // Both deletions go through the projects set's database, so one transaction covers them, and
    // the first error met is kept in why.
    Database* db = m_projects->database();
    Transaction transaction(*db);
    bool deleted = false;
    QString why;
    if (!transaction.isActive())
        why = db->lastError();
    else if (!deleteSteps())
        why = m_steps->lastError();
    else if (!m_projects->deleteCurrent())
        why = m_projects->lastError();
    else if (!transaction.commit())
        why = db->lastError();
    else
        deleted = true;
    if (!deleted) {
        transaction.rollback();
        MessageBox::information(this, ProjectTexts::noProjectsToDelete() + QStringLiteral("\n") + why);
        // The sets forgot rows the rollback brought back.
        clearPick();
        if (!m_projects->refresh())
            MessageBox::critical(this, m_projects->lastError());
        return;
    }
    // After a delete the pick is cleared and the list is read again under the status being
    // browsed.
    clearPick();
    QString error;
    if (!requery(m_status, &error))
        MessageBox::critical(this, error);
}

// Probability values that ProjectTexts accepts pass straight through. m_refusing makes a call that
// arrives while the message, the clearing or the focus change is under way refuse without showing
// a second message.
bool FormProjects::acceptProbability(const QVariant& value)
{
    if (ProjectTexts::isProbability(value.toString()))
        return true;
    if (m_refusing)
        return false;
    m_refusing = true;
    MessageBox::information(this, ProjectTexts::probabilityRefused());
    m_ui->TEXT06->clear();
    m_ui->TEXT06->setFocus();
    m_refusing = false;
    return false;
}

bool FormProjects::discardUnfinishedRows()
{
    // A project without a name, or a step without text, is not kept.
    bool ok = true;
    // Each delete comes before "&& ok", so the step is still deleted even when the project delete
    // has already failed.
    if (m_projects && m_projects->isNewRow() && projectText(ProjectColumns::Name).trimmed().isEmpty())
        ok = m_projects->deleteCurrent() && ok;
    if (m_steps && m_steps->isNewRow() && m_steps->value(ProjectSql::StepText).toString().trimmed().isEmpty())
        ok = m_steps->deleteCurrent() && ok;
    return ok;
}

void FormProjects::reopen()
{
    // Back to browsing the active projects, as when the screen opens.
    QString error;
    if (!Load(&error))
        MessageBox::critical(this, error);
}

// Returns empty when no project row is current; a date is shown in display form, and any other
// value is shown as its string.
QString FormProjects::projectText(const QString& column) const
{
    if (!m_projects || !m_projects->hasCurrent())
        return {};
    const QVariant v = m_projects->value(column);
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

void FormProjects::refreshDerived()
{
    ScreenClock::show(m_ui->LabelDateandTime);
    const bool current = m_projects && m_projects->hasCurrent();
    // With no current project the entry label is emptied.
    setTextIfChanged(m_ui->LabelEntered,
                     current ? ProjectTexts::entered(projectText(ProjectColumns::Entered)) : QString());
    const QString caption = ProjectTexts::caption(companyName());
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

// Unfinished rows are dropped first, and then the steps set is closed before the projects set.
// When a close fails on a close the user started, the close is cancelled so the work can be kept;
// a close started by code goes on after the message.
void FormProjects::closeEvent(QCloseEvent* event)
{
    discardUnfinishedRows();
    for (RecordSet* records : {m_steps, m_projects}) {
        if (records && !records->close()) {
            MessageBox::critical(this, records->lastError());
            if (event->spontaneous()) {
                event->ignore();
                return;
            }
        }
    }
    // The timer is stopped so refreshDerived does not run on a closed screen.
    m_timer->stop();
    CompanyScreen::closeEvent(event);
}

} // namespace tavrel
