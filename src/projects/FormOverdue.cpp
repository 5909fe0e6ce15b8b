#include "projects/FormOverdue.h"
#include "ui_FormOverdue.h"

#include "projects/OverdueVisits.h"
#include "projects/ProjectQueries.h"
#include "shell/CurrentCompany.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/GridModel.h"
#include "store/RecordSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

namespace tavrel {

FormOverdue::FormOverdue(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormOverdue>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormOverdue"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    resize(1000, 600);
    QString error;
    if (Database* shared = Databases::shared(&error)) {
        m_overdue = new RecordSet(shared, this);
        m_overdue->setObjectName(QStringLiteral("Data1"));
        m_overdue->setRecordSource(ProjectSql::overdueCompanies(), {QStringLiteral("Company")});
        m_ui->MSFlexGrid1->setModel(new GridModel(m_overdue, m_ui->MSFlexGrid1));
    }
    m_ui->MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->MSFlexGrid1->verticalHeader()->hide();
}

FormOverdue::~FormOverdue() = default;

void FormOverdue::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The screen shows "Calculating" first, then does the work.
    QTimer::singleShot(0, this, &FormOverdue::calculate);
}

void FormOverdue::calculate()
{
    if (m_done || !m_overdue)
        return;
    m_started = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CurrentCompany* companies = CurrentCompany::loaded();
    QString error;
    // The company screen's pending edit is stored first, so the update
    // neither overwrites it nor is overwritten by it.
    bool ok = !companies || companies->storePending(&error);
    OverdueVisits::Result result;
    if (ok && !OverdueVisits::update(*m_overdue->database(), Clock::today(), &result, &error))
        ok = false;
    // The company screen shows the new figures on the row it was on.
    if (ok && companies && result.changed > 0)
        ok = companies->reread(&error);
    if (ok && !m_overdue->refresh()) {
        ok = false;
        error = m_overdue->lastError();
    }
    QApplication::restoreOverrideCursor();
    m_ui->LabelCalculate->hide();
    m_ui->LabelCompany->hide();
    m_done = ok;
    if (!ok) {
        MessageBox::critical(this, error);
        return;
    }
    m_ui->MSFlexGrid1->show();
    sizeColumns();
}

void FormOverdue::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

void FormOverdue::sizeColumns()
{
    QTableView* grid = m_ui->MSFlexGrid1;
    if (!grid->model() || grid->model()->columnCount() < 7)
        return;
    const int width = grid->viewport()->width();
    // A column is never narrower than its heading.
    QHeaderView* header = grid->horizontalHeader();
    auto fit = [grid, header](int column, int wanted) {
        grid->setColumnWidth(column, qMax(wanted, header->sectionSizeHint(column)));
    };
    // 1500 and 1000 twips.
    fit(3, 100);
    fit(4, 67);
    fit(5, 67);
    // The names take a seventh each and the appointment a quarter of what
    // is left, in those proportions (4 : 4 : 4 : 7), so that the columns
    // fill the grid.
    const int left = width - grid->columnWidth(3) - grid->columnWidth(4) - grid->columnWidth(5);
    for (int column : {0, 1, 2})
        fit(column, left * 4 / 19);
    fit(6, left - grid->columnWidth(0) - grid->columnWidth(1) - grid->columnWidth(2));
}

} // namespace tavrel
