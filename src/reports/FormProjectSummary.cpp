/*
 * Shows one company's active projects in a read-only grid and sends the same report to a workbook
 * or a printer. Load takes the report description from ReportCatalog and runs it through
 * ReportRunner with every column made visible, filling m_model one item per cell. fitColumns then
 * divides the viewport's width by the shares in kShares. Both buttons lead to Report, which tells
 * printing from export by the button already disabled. reportDone enables both again when the work
 * calls back.
 */
#include "reports/FormProjectSummary.h"
#include "ui_FormProjectSummary.h"

#include "reports/ReportCatalog.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportRunner.h"
#include "shell/HelpKey.h"
#include "shell/MessageBox.h"
#include "shell/ReportExport.h"
#include "store/Database.h"
#include "store/DateText.h"

#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyle>

namespace tavrel {

namespace {

// Shares of the grid's width: industry group, date entered, division,
// project name, action date, action taken.
constexpr double kShares[] = {0.175, 0.11, 0.11, 0.145, 0.11, 0.35};

// Dates and date-times are shown as display dates, with any time dropped; other values are shown
// as text. Every item is read-only.
QStandardItem* itemFor(const QVariant& cell)
{
    auto* item = new QStandardItem;
    if (cell.typeId() == QMetaType::QDate)
        item->setText(DateText::toDisplay(cell.toDate()));
    else if (cell.typeId() == QMetaType::QDateTime)
        item->setText(DateText::toDisplay(cell.toDate()));
    else
        item->setText(cell.toString());
    item->setEditable(false);
    return item;
}

} // namespace

FormProjectSummary::FormProjectSummary(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FormProjectSummary>()), m_model(new QStandardItemModel(this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormProjectSummary"));
    m_ui->CommandExcel->setIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"),
                                                 style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    m_ui->CommandPrint->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    m_ui->CommandExcel->setText(QStringLiteral("E&xcel"));
    m_ui->CommandPrint->setText(QStringLiteral("&Print"));
    QTableView* grid = m_ui->MSFlexGridProjects;
    grid->setModel(m_model);
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // 500 / 15 is integer division, giving a header 33 pixels high.
    grid->horizontalHeader()->setFixedHeight(500 / 15);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The filter on the viewport lets its resize events refit the columns.
    grid->viewport()->installEventFilter(this);
    connect(m_ui->CommandExcel, &QPushButton::clicked, this, [this] {
        // The pressed button is disabled before Report runs, because Report reads that state to
        // choose print or export.
        m_ui->CommandExcel->setEnabled(false);
        Report();
    });
    connect(m_ui->CommandPrint, &QPushButton::clicked, this, [this] {
        m_ui->CommandPrint->setEnabled(false);
        Report();
    });
    HelpKey::install(this);
}

FormProjectSummary::~FormProjectSummary() = default;

bool FormProjectSummary::Load(qint64 companyKey, const QString& companyName, QString* error)
{
    setWindowTitle(QStringLiteral("Active Projects for ") + companyName);
    // m_report keeps the catalog's column flags; Report and the printer use it later.
    m_report = ReportCatalog::projectSummary(companyKey, companyName);
    // clear() also drops the header labels, which is why they are set again right after.
    m_model->clear();
    QStringList headings;
    for (const ReportColumn& c : m_report.columns)
        headings << c.heading;
    m_model->setHorizontalHeaderLabels(headings);
    // The grid shows every column, the industry group too.
    ReportDescription all = m_report;
    for (ReportColumn& c : all.columns)
        c.inWorkbook = true;
    Database* db = ReportRunner::databaseFor(all, error);
    if (!db)
        return false;
    const bool ok = ReportRunner::forEachRow(
        all, *db, nullptr,
        [this](const QVariantList& cells) {
            QList<QStandardItem*> row;
            for (const QVariant& cell : cells)
                row << itemFor(cell);
            m_model->appendRow(row);
            return true;
        },
        error);
    // The columns are fitted even when the run failed, so any rows already appended are laid out.
    fitColumns();
    return ok;
}

void FormProjectSummary::Report()
{
    // The button pressed is the one disabled; both stay so until the work
    // is over, so nothing is started twice.
    const bool printing = !m_ui->CommandPrint->isEnabled();
    m_ui->CommandExcel->setEnabled(false);
    m_ui->CommandPrint->setEnabled(false);
    m_lastReport.clear();
    // The guard makes the callback do nothing if the form is destroyed before the work finishes.
    const QPointer<FormProjectSummary> guard(this);
    const ReportDone done = [guard, printing](bool ok, const QString& path, const QString& error) {
        if (guard)
            guard->reportDone(printing, ok, path, error);
    };
    // A printed summary is kept as a workbook too, as one sent to the
    // spreadsheet is, but not opened.
    if (printing)
        startReportWorkbook(this, m_report, done);
    else
        startReport(this, m_report, done);
}

void FormProjectSummary::reportDone(bool printing, bool ok, const QString& path, const QString& error)
{
    m_lastReport = path;
    QString why = error;
    // Printing happens only after the workbook succeeded; a print failure puts its own message in
    // why.
    if (ok && printing)
        ok = ReportPrinter::print(m_report, this, &why);
    m_ui->CommandExcel->setEnabled(true);
    m_ui->CommandPrint->setEnabled(true);
    // A failure with an empty message shows nothing.
    if (!ok && !why.isEmpty())
        MessageBox::critical(this, why);
}

bool FormProjectSummary::eventFilter(QObject* watched, QEvent* event)
{
    // The columns follow the grid's width whenever it changes.
    if (watched == m_ui->MSFlexGridProjects->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void FormProjectSummary::fitColumns()
{
    QTableView* grid = m_ui->MSFlexGridProjects;
    const int width = grid->viewport()->width();
    // The loop stops at the last model column or the sixth share; any further column keeps its
    // width. A 1000-pixel viewport gives 175, 110, 110, 145, 110 and 350 pixels, and the cast
    // truncates any fraction.
    for (int c = 0; c < m_model->columnCount() && c < int(std::size(kShares)); ++c)
        grid->setColumnWidth(c, static_cast<int>(width * kShares[c]));
}

} // namespace tavrel
