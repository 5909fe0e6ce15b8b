#pragma once

#include "activities/ReportQuery.h"

#include <QDate>
#include <QWidget>

#include <memory>

namespace Ui {
class FormFilter;
}

namespace tavrel {

class HintFrame;

// "Filter Call Reports...": a date range, and optionally one company and one
// sales person as filed in the reports, shown on the screen of all call
// reports.
class FormFilter : public QWidget
{
    Q_OBJECT

public:
    explicit FormFilter(QWidget* parent = nullptr);
    ~FormFilter() override;

    // A click on a date of the calendar: fills the first date still empty.
    void pickDate(const QDate& date);
    // The chosen range and names as a query; false when a date is missing.
    bool filterQuery(ReportQuery* query) const;
    // "&Filter": shows the reports and unloads this screen.
    bool filter();

    HintFrame* hints() const { return m_hints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate dateOf(const QString& text) const;

    std::unique_ptr<Ui::FormFilter> m_ui;
    HintFrame* m_hints = nullptr;
};

} // namespace tavrel
