#pragma once

#include "reports/ReportDescription.h"

#include <QWidget>

#include <memory>

class QStandardItemModel;

namespace Ui {
class FormProjectSummary;
}

namespace tavrel {

// "Active Projects for <company>": every action step of the company's active
// projects, the company being the one current on the company screen when the
// screen opens (chosen by its key). Send to MS-Excel writes the workbook and
// hands it to the desktop; Print prints the same rows through the print
// dialog. Both buttons are available again afterwards, whatever happened.
class FormProjectSummary : public QWidget
{
    Q_OBJECT

public:
    explicit FormProjectSummary(QWidget* parent = nullptr);
    ~FormProjectSummary() override;

    // Shows the steps of a company's active projects; false with a reason.
    bool Load(qint64 companyKey, const QString& companyName, QString* error);
    // Writes the workbook on a worker and opens it, or prints when
    // CommandPrint was the button pressed (it is disabled then).
    void Report();

    QString lastReport() const { return m_lastReport; }
    QStandardItemModel* model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void reportDone(bool printing, bool ok, const QString& path, const QString& error);

    std::unique_ptr<Ui::FormProjectSummary> m_ui;
    QStandardItemModel* m_model;
    ReportDescription m_report;
    QString m_lastReport;
};

} // namespace tavrel
