#pragma once

#include "prices/SalesFigures.h"
#include "shell/CompanyScreen.h"

#include <memory>

namespace Ui {
class FormSalesFigures;
}

class QChartView;
class QTimer;

namespace tavrel {

class RecordSet;

// The imported sales rows of the company current on the company screen,
// matched by its account number, newest first, with a chart of the monthly
// totals of one numeric column over the last two years of its sales.
class FormSalesFigures : public CompanyScreen
{
    Q_OBJECT

public:
    explicit FormSalesFigures(QWidget* parent = nullptr);
    ~FormSalesFigures() override;

    // Lists the company's rows; false with "Your sales figures have not been
    // imported correctly." when the table or a named column is missing.
    bool Load(QString* error) override;
    bool leavesWhenLoadFails() const override { return true; }
    // Sends the company's rows to a new workbook.
    void PrintSales();

    RecordSet* figures() const { return m_figures; }
    QChartView* chartView() const { return m_chartView; }
    QString account() const { return m_account; }
    QList<SalesFigures::Month> chartMonths() const { return m_months; }

    void refreshDerived();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillChartColumns();
    void chooseChartColumn(int index);
    void drawChart();
    // Names as many months under the bars as fit whole at the chart's width.
    void nameMonths();
    int monthLabelStep(const QFont& font) const;

    std::unique_ptr<Ui::FormSalesFigures> m_ui;
    RecordSet* m_figures = nullptr;
    QChartView* m_chartView = nullptr;
    QTimer* m_timer = nullptr;
    QString m_openError;
    QString m_account;
    QString m_accountColumn;
    QString m_dateColumn;
    QList<SalesFigures::Month> m_months;
};

} // namespace tavrel
