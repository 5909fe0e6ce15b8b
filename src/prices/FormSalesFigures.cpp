/*
 * Shows, for the company chosen on the screen, its rows from the imported SALES table, a bar chart
 * of monthly totals for one numeric column, and an export of those sales. Load reads the account
 * and date column names from the user's settings, checks that SALES has them, and queries the rows
 * for the current account number. It then fills the list of chartable columns, which draws the
 * chart, which names the months under the bars. Resizing the chart view names the months again,
 * and a timer keeps the clock and the caption current. Closing closes the record set and stops the
 * timer.
 */
#include "prices/FormSalesFigures.h"
#include "ui_FormSalesFigures.h"

#include "shell/CurrentCompany.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ReportExport.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenRegistry.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/GridModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"
#include "store/UserSettings.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QValueAxis>

namespace tavrel {

namespace {

// Shared by Load, when the settings' columns are missing or the query fails, and by PrintSales
// before any columns are known.
QString notImported()
{
    return QStringLiteral("Your sales figures have not been imported correctly.");
}

} // namespace

FormSalesFigures::FormSalesFigures(QWidget* parent)
    : CompanyScreen(QStringLiteral("FormSalesFigures"), parent), m_ui(std::make_unique<Ui::FormSalesFigures>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormSalesFigures"));
    setWindowTitle(QStringLiteral("Sales"));
    // The screen is painted white, which needs autofill for the palette's window colour to show.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    arrangeSharedControls(m_ui->layoutScreen, m_ui->layoutCommands);
    m_ui->DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    m_ui->ComboChartColumn->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    m_chartView = new QChartView(new QChart, m_ui->FrameChart);
    m_chartView->setObjectName(QStringLiteral("ChartSales"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(360);
    m_chartView->chart()->legend()->hide();
    m_ui->layoutChart->addWidget(m_chartView, 1);
    // The months named under the bars follow the chart's width.
    m_chartView->installEventFilter(this);
    // The chart stays hidden until fillChartColumns finds a numeric column to total.
    m_ui->FrameChart->hide();

    // Without a user database m_figures stays null and the reason is kept, so each later Load
    // fails with that same reason.
    if (Database* user = Databases::user(&m_openError)) {
        m_figures = new RecordSet(user, this);
        m_figures->setObjectName(QStringLiteral("DataSales"));
        m_ui->DBGrid1->setModel(new GridModel(m_figures, m_ui->DBGrid1));
    }
    connect(m_ui->CommandExcel, &QPushButton::clicked, this, &FormSalesFigures::PrintSales);
    connect(m_ui->ComboChartColumn, &QComboBox::activated, this, &FormSalesFigures::chooseChartColumn);
    // Given as a function, the hint names the company current when it is shown, not the one
    // current at construction.
    hints()->setHint(m_ui->CommandExcel, [this] {
        return QStringLiteral("Display sales to %1 in MS-Excel.").arg(company() ? company()->name() : QString());
    });
    hints()->setHint(m_ui->DBComboSelect,
                     QStringLiteral("Start typing the name of the company until the correct name is displayed. You "
                                    "can also use the 'arrow' keys on your keyboard to navigate."));
    hints()->setHint(m_ui->ComboChartColumn, QStringLiteral("Choose the column whose monthly totals the chart shows."));
    followCompanyScreen(m_ui->DBComboSelect);
    finishBuilding();

    // Every 100 ms the clock and caption are refreshed.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerLoad"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &FormSalesFigures::refreshDerived);
    m_timer->start();
}

FormSalesFigures::~FormSalesFigures() = default;

// Every failure goes through failed, which stores the reason for the caller and hides the chart.
// Column names from the settings must be non-empty and are matched to SALES case-insensitively.
// With no current company the account is empty and the query still runs with it.
bool FormSalesFigures::Load(QString* error)
{
    auto failed = [this, error](const QString& why) {
        if (error)
            *error = why;
        m_ui->FrameChart->hide();
        return false;
    };
    if (!m_figures)
        return failed(m_openError);
    followCompanyScreen(m_ui->DBComboSelect);
    Database* user = m_figures->database();
    UserSettings settings(user);
    if (!settings.load())
        return failed(settings.lastError());
    m_accountColumn = settings.salesAccountColumn().trimmed();
    m_dateColumn = settings.salesDateColumn().trimmed();
    const QStringList columns =
        user->tableExists(QStringLiteral("SALES")) ? user->columnNames(QStringLiteral("SALES")) : QStringList();
    auto has = [&columns](const QString& name) {
        return !name.isEmpty() && columns.contains(name, Qt::CaseInsensitive);
    };
    if (!has(m_accountColumn) || !has(m_dateColumn))
        return failed(notImported());
    CurrentCompany* current = company();
    m_account = current && current->hasCurrent() ? current->value(CompanyColumns::AccountNumber).toString().trimmed()
                                                 : QString();
    // The account number is passed as a bound parameter, not pasted into the SQL.
    m_figures->setRecordSource(SalesFigures::figuresSql(m_accountColumn, m_dateColumn), {m_account});
    if (!m_figures->refresh())
        return failed(notImported() + QLatin1Char('\n') + m_figures->lastError());
    fillChartColumns();
    refreshDerived();
    return true;
}

// An error reading the numeric columns is shown, but whatever list came back is still used. The
// saved chart column is kept only if it is still numeric, otherwise the last one is used: with Qty
// and Value numeric and Cost saved, Value is charted.
void FormSalesFigures::fillChartColumns()
{
    Database* user = m_figures->database();
    QStringList numeric;
    QString error;
    const bool read = SalesFigures::numericColumns(*user, m_accountColumn, &numeric, &error);
    if (!read)
        MessageBox::critical(this, error);
    // Without a numeric column there is nothing to total.
    if (numeric.isEmpty()) {
        m_ui->FrameChart->hide();
        m_months.clear();
        return;
    }
    UserSettings settings(user);
    // Without the settings the last numeric column is the one charted.
    QString chosen = settings.load() ? settings.salesChartColumn() : QString();
    if (!numeric.contains(chosen))
        chosen = numeric.last();
    // Refilled under a blocker; the chart is drawn once, directly, afterwards.
    const QSignalBlocker blocker(m_ui->ComboChartColumn);
    m_ui->ComboChartColumn->clear();
    m_ui->ComboChartColumn->addItems(numeric);
    m_ui->ComboChartColumn->setCurrentText(chosen);
    m_ui->FrameChart->show();
    drawChart();
}

// activated fires only on the user's own choice. The choice is saved, and the chart is redrawn
// even when saving fails.
void FormSalesFigures::chooseChartColumn(int index)
{
    if (!m_figures || index < 0)
        return;
    UserSettings settings(m_figures->database());
    if (!settings.load() || !settings.setSalesChartColumn(m_ui->ComboChartColumn->itemText(index)))
        MessageBox::critical(this, settings.lastError());
    drawChart();
}

// A failed total clears the months and shows the error, leaving an empty chart titled to say so.
// Series and axes are rebuilt on every draw.
void FormSalesFigures::drawChart()
{
    QString error;
    const QString column = m_ui->ComboChartColumn->currentText();
    if (!SalesFigures::monthlyTotals(*m_figures->database(), m_accountColumn, m_dateColumn, column, m_account,
                                     &m_months, &error)) {
        m_months.clear();
        MessageBox::critical(this, error);
    }
    QChart* chart = m_chartView->chart();
    chart->removeAllSeries();
    // A removed axis is handed back to its caller, not deleted with the chart.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(m_months.isEmpty() ? QStringLiteral("No sales to chart")
                                       : QStringLiteral("%1 by month").arg(column));
    if (m_months.isEmpty())
        return;
    auto* set = new QBarSet(column);
    for (const SalesFigures::Month& m : m_months)
        *set << m.total;
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* months = new QCategoryAxis;
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bar i sits on value i, so a half-unit margin each side centres every bar: twelve months give
    // a range of -0.5 to 11.5.
    months->setRange(-0.5, m_months.size() - 0.5);
    months->setGridLineVisible(false);
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    // Called once the axis is attached, since nameMonths finds it among the chart's horizontal
    // axes.
    nameMonths();
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // Applied after the series is attached, so the nice range is worked out from the totals.
    values->applyNiceNumbers();
}

// Each name's width is a sample label plus three average characters. Before the chart is laid out
// its plot width is zero, so the view's width less 80 is used instead. The step is the month count
// divided by the number that fit, rounded up: a 600-wide plot and 75-wide names fit 8, so 20
// months give a step of 3. With no months, or when all fit, the step is 1.
int FormSalesFigures::monthLabelStep(const QFont& font) const
{
    // As many months are named, under their own bars, as their names fit
    // side by side at the chart's width: a name is never shortened.
    const QFontMetrics metrics(font);
    const int nameWidth = metrics.horizontalAdvance(QStringLiteral("Sep 2026")) + metrics.averageCharWidth() * 3;
    const qreal plotWidth = m_chartView->chart()->plotArea().width() > 0 ? m_chartView->chart()->plotArea().width()
                                                                         : m_chartView->width() - 80;
    const int fit = qMax(1, static_cast<int>(plotWidth / nameWidth));
    const int count = static_cast<int>(m_months.size());
    return qMax(1, (count + fit - 1) / fit);
}

// Old labels are removed first, so a resize never leaves a stale name. Starting at (count-1) %
// step lands on the last index: 20 months with step 3 name indices 1, 4, and so on up to 19.
void FormSalesFigures::nameMonths()
{
    const QList<QAbstractAxis*> axes = m_chartView->chart()->axes(Qt::Horizontal);
    auto* months = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
    if (!months)
        return;
    for (const QString& label : months->categoriesLabels())
        months->remove(label);
    const int step = monthLabelStep(months->labelsFont());
    // Labels go in rising order, the newest month always named.
    for (int i = (static_cast<int>(m_months.size()) - 1) % step; i < m_months.size(); i += step)
        months->append(m_months.at(i).month.toString(QStringLiteral("MMM yyyy")), i);
}

// The filter sees the resize before the view handles it, so naming is deferred until the chart's
// new plot area is known.
bool FormSalesFigures::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chartView && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &FormSalesFigures::nameMonths);
    return CompanyScreen::eventFilter(watched, event);
}

// The column names are known only once Load has read them from the settings; before that nothing
// can be exported.
void FormSalesFigures::PrintSales()
{
    if (m_accountColumn.isEmpty() || m_dateColumn.isEmpty()) {
        MessageBox::critical(this, notImported());
        return;
    }
    exportReport(this, SalesFigures::exportReport(m_accountColumn, m_dateColumn, m_account));
}

// The caption is set only when it differs, not on every tick.
void FormSalesFigures::refreshDerived()
{
    ScreenClock::show(m_ui->LabelDateandTime);
    const QString companyName = company() ? company()->name() : QString();
    const QString caption = companyName.isEmpty() ? QStringLiteral("Sales") : QStringLiteral("Sales - ") + companyName;
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

// A refused close is only logged, and the timer is stopped before the base class finishes the
// close.
void FormSalesFigures::closeEvent(QCloseEvent* event)
{
    // The figures are only read here; a close refused still lets the screen go.
    if (m_figures && !m_figures->close())
        qWarning("%s", qPrintable(m_figures->lastError()));
    m_timer->stop();
    CompanyScreen::closeEvent(event);
}

} // namespace tavrel
