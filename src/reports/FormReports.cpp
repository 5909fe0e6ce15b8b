/*
 * Builds the reports screen at the main menu's size, adds the icons, the progress shapes and the
 * hint frame, then wires each command. Companies and Contacts show the selection frame with that
 * mode's tick captions. Their Go buttons build the catalog description, hide the unticked fields
 * through applyTicks and pass it to runReport. runReport turns the commands off, shows the loading
 * notice and starts the report as a background task that advances the progress shapes. Its
 * completion callback returns to idle through backToIdle and keeps the path it reports. The
 * remaining commands open other screens by name through ScreenRegistry.
 */
#include "reports/FormReports.h"
#include "ui_FormReports.h"

#include "reports/ReportCatalog.h"
#include "reports/ReportRunner.h"
#include "shell/BackgroundTask.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ModuleProgress.h"
#include "shell/Pointer.h"
#include "shell/ReportExport.h"
#include "shell/ScreenRegistry.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>

namespace tavrel {

namespace {

// Check boxes are found by object name, Check1 to Check20; index i of checks() holds Check(i+1).
constexpr int kChecks = 20;
// Select All is Check18, so it sits at index 17 of checks(), after the 17 company field ticks.
constexpr int kSelectAll = 18; // Check18

// The main menu's size, which this screen shares.
QSize menuSize()
{
    // The menu's size is taken only if the menu is loaded when this screen is built; otherwise 760
    // by 520 is used.
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        return menu->size();
    return {760, 520};
}

} // namespace

FormReports::FormReports(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormReports>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormReports"));
    setWindowTitle(QStringLiteral("Reports"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    // The size is fixed once, at construction; a later change to the menu's size is not followed.
    setFixedSize(menuSize());

    // The theme icon is used when the theme has one; otherwise the style's detailed-view icon
    // stands in for it.
    const QIcon workbook = QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"),
                                            style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QPushButton* b : {m_ui->CommandCompanies, m_ui->CommandContacts, m_ui->CommandProjects,
                           m_ui->CommandCompetitors, m_ui->CommandSales})
        b->setIcon(workbook);
    m_ui->CommandCallReports->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->CommandSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    m_ui->CommandOverdue->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_ui->Image1->setPixmap(workbook.pixmap(24, 24));

    // The progress shapes are owned here and must exist before backToIdle runs at the end of the
    // constructor, since it resets them; the stretch after the frame keeps the shapes at the start
    // of the row.
    m_progress = std::make_unique<ProgressShapes>(this);
    m_ui->layoutProgress->addWidget(m_progress->frame());
    m_ui->layoutProgress->addStretch();
    // The hint frame is parented to this screen, so Qt deletes it with the screen.
    m_hints = new HintFrame(this);
    m_ui->layoutScreen->addWidget(m_hints->frame());

    connect(m_ui->CommandCompanies, &QPushButton::clicked, this, [this] { showSelection(Mode::Companies); });
    connect(m_ui->CommandContacts, &QPushButton::clicked, this, [this] { showSelection(Mode::Contacts); });
    // clicked is emitted only for user clicks, not for setChecked, so selectAll and backToIdle
    // ticking or unticking boxes never call back into selectAll.
    connect(m_ui->Check18, &QCheckBox::clicked, this, &FormReports::selectAll);
    connect(m_ui->CommandGoCompanies, &QPushButton::clicked, this, [this] {
        ReportDescription report = ReportCatalog::companies();
        // Only as many boxes are read as the description has ticks: 17 for companies (Check1 to
        // Check17), so Select All's own state is never passed in.
        report.applyTicks(ticked(static_cast<int>(report.ticks.size())));
        runReport(report);
    });
    connect(m_ui->CommandGoContacts, &QPushButton::clicked, this, [this] {
        ReportDescription report = ReportCatalog::contacts();
        report.applyTicks(ticked(static_cast<int>(report.ticks.size())));
        runReport(report);
    });
    connect(m_ui->CommandProjects, &QPushButton::clicked, this, [this] { runReport(ReportCatalog::activeProjects()); });
    connect(m_ui->CommandCompetitors, &QPushButton::clicked, this,
            [this] { runReport(ReportCatalog::competitorActivities()); });
    connect(m_ui->CommandSales, &QPushButton::clicked, this, &FormReports::runSales);
    connect(m_ui->CommandCallReports, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowCallReportFilter")); });
    connect(m_ui->CommandSearch, &QPushButton::clicked, this, &FormReports::searchCallReports);
    connect(m_ui->CommandOverdue, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().show(QStringLiteral("FormOverdue")); });
    connect(m_ui->CommandHelp, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });

    // Hints are installed after the widgets exist, and backToIdle sets the starting state: every
    // box unticked and hidden, and every command enabled.
    installHints();
    backToIdle();
    HelpKey::install(this);
}

FormReports::~FormReports() = default;

void FormReports::installHints()
{
    // Each pair maps a control to its hint text; the texts are Latin-1 and converted below.
    const QList<QPair<QWidget*, const char*>> hints = {
        {m_ui->CommandCompanies, "Select and filter reports on companies. Press F1 for help."},
        {m_ui->CommandContacts, "Select and filter reports on contacts. Press F1 for help."},
        {m_ui->CommandProjects, "Select and filter reports on projects. Press F1 for help."},
        {m_ui->CommandCallReports, "Filter call reports by date, salesperson or division.  Press F1 for help."},
        {m_ui->CommandSearch, "Search all call reports for key phrases.  Press F1 for help."},
        {m_ui->CommandOverdue, "Search for overdue customer visits. Press F1 for help."},
        {m_ui->CommandCompetitors, "List all competitor's products sold.  Press F1 for help."},
        {m_ui->CommandSales, "Displays all sales figures. Press F1 for help."},
    };
    for (const auto& [control, text] : hints)
        m_hints->setHint(control, QString::fromLatin1(text));
    // watch is called once, after every hint has been set.
    m_hints->watch();
}

QList<QCheckBox*> FormReports::checks() const
{
    QList<QCheckBox*> out;
    // The boxes are looked up by name on every call, so the list always follows the form's current
    // children.
    for (int i = 1; i <= kChecks; ++i)
        out << findChild<QCheckBox*>(QStringLiteral("Check%1").arg(i));
    return out;
}

QList<bool> FormReports::ticked(int count) const
{
    QList<bool> out;
    const QList<QCheckBox*> boxes = checks();
    // The count is capped by the number of boxes; for example, ticked(17) on 20 boxes returns the
    // states of Check1 to Check17.
    for (int i = 0; i < count && i < boxes.size(); ++i)
        out << boxes.at(i)->isChecked();
    return out;
}

void FormReports::showSelection(Mode mode)
{
    const QList<QCheckBox*> boxes = checks();
    // Hiding every box first removes the previous mode's extra boxes: going from companies (17
    // captions) to contacts (10) leaves Check11 to Check17 hidden.
    for (QCheckBox* box : boxes)
        box->hide();
    // The ticks stay as they are: both modes share Check1 to Check10.
    const QStringList captions =
        mode == Mode::Companies ? ReportCatalog::companyTicks() : ReportCatalog::contactTicks();
    for (int i = 0; i < captions.size(); ++i) {
        boxes.at(i)->setText(captions.at(i));
        boxes.at(i)->show();
    }
    // Select All is shown in both modes, and its caption is reset each time.
    QCheckBox* all = boxes.at(kSelectAll - 1);
    all->setText(QStringLiteral("Select All"));
    all->show();
    m_ui->CommandGoCompanies->setVisible(mode == Mode::Companies);
    m_ui->CommandGoContacts->setVisible(mode == Mode::Contacts);
    m_ui->FrameDisplay->show();
    m_mode = mode;
}

void FormReports::selectAll()
{
    // Select All only ever ticks.
    const QList<QCheckBox*> boxes = checks();
    // The first 17 boxes are ticked in either mode; in contacts mode Check11 to Check17 are hidden
    // but ticked, and ticked(10) never reads them.
    for (int i = 0; i < 17; ++i)
        boxes.at(i)->setChecked(true);
}

void FormReports::setCommandsEnabled(bool enabled)
{
    // The Go buttons are included, so no second report can start while one runs.
    for (QPushButton* b :
         {m_ui->CommandCompanies, m_ui->CommandContacts, m_ui->CommandProjects, m_ui->CommandCallReports,
          m_ui->CommandSearch, m_ui->CommandOverdue, m_ui->CommandCompetitors, m_ui->CommandSales,
          m_ui->CommandGoCompanies, m_ui->CommandGoContacts})
        b->setEnabled(enabled);
}

void FormReports::backToIdle()
{
    // Unticking here means the next selection starts with every field unticked, so a report run
    // without ticks hides every tickable column.
    for (QCheckBox* box : checks()) {
        box->setChecked(false);
        box->hide();
    }
    m_ui->FrameDisplay->hide();
    m_ui->CommandGoCompanies->hide();
    m_ui->CommandGoContacts->hide();
    m_ui->Image1->hide();
    m_ui->LabelLoad->hide();
    m_progress->reset();
    setCommandsEnabled(true);
    m_mode = Mode::Idle;
}

void FormReports::runReport(const ReportDescription& report)
{
    // The last path is cleared before starting, so it stays empty until the completion callback
    // sets it.
    m_lastReport.clear();
    setCommandsEnabled(false);
    m_ui->Image1->show();
    m_ui->LabelLoad->show();
    AdvanceProgress(*m_progress);
    // The workbook is written on a worker: the notice and the bar keep
    // painting, and the commands stay off until it is done.
    BackgroundTask* task = startReport(this, report, [this](bool ok, const QString& path, const QString& error) {
        backToIdle();
        m_lastReport = path;
        if (!ok)
            MessageBox::critical(this, error);
    });
    // The progress connection is made only when a task is returned.
    if (task)
        connect(task, &BackgroundTask::advanced, this, [this] { AdvanceProgress(*m_progress); });
}

void FormReports::runSales()
{
    QString error;
    // When no user database is returned, error holds the reason shown below.
    Database* user = Databases::user(&error);
    // The date column is only looked up when the user database opened.
    const QString dateColumn = user ? ReportCatalog::salesDateColumn(*user) : QString();
    if (!user) {
        MessageBox::critical(this, error);
    } else if (dateColumn.isEmpty()) {
        MessageBox::information(this, QStringLiteral("Import your sales figures first (5. Import Sales)."));
    } else {
        runReport(ReportCatalog::sales(dateColumn));
        return;
    }
    // Reached only on the two failure branches; the report path returns early because runReport's
    // callback goes back to idle itself.
    backToIdle();
}

void FormReports::searchCallReports()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    // When the search screen does not run, nothing else happens; otherwise the find box of the
    // call report list gets focus if that screen and its box exist.
    if (!screens.run(QStringLiteral("SearchCallReports")))
        return;
    if (QWidget* all = screens.loaded(QStringLiteral("FormAllCallReports")))
        if (auto* find = all->findChild<QLineEdit*>(QStringLiteral("TextFind")))
            find->setFocus();
}

} // namespace tavrel
