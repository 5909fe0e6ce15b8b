#pragma once

#include "reports/ReportDescription.h"

#include <QWidget>

#include <memory>

class QCheckBox;

namespace Ui {
class FormReports;
}

namespace tavrel {

class HintFrame;
class ProgressShapes;

// "Reports": the five spreadsheet reports (companies and contacts with the
// fields the user ticks), and the call report filter, the call report search
// and the overdue visits. After every report the screen is idle again: no
// selection frame, no ticks, no notice or progress bar, every command
// available, whether the report was made or not.
class FormReports : public QWidget
{
    Q_OBJECT

public:
    explicit FormReports(QWidget* parent = nullptr);
    ~FormReports() override;

    enum class Mode
    {
        Idle,
        Companies,
        Contacts
    };
    Mode mode() const { return m_mode; }
    ProgressShapes* progress() const { return m_progress.get(); }
    // The workbook the last report was saved as; empty when it failed.
    QString lastReport() const { return m_lastReport; }

private:
    void showSelection(Mode mode);
    void selectAll();
    QList<QCheckBox*> checks() const;
    QList<bool> ticked(int count) const;
    // Runs a report with the loading notice and the progress bar, shows
    // what went wrong, and goes back to idle.
    void runReport(const ReportDescription& report);
    void runSales();
    void searchCallReports();
    void backToIdle();
    void setCommandsEnabled(bool enabled);
    void installHints();

    std::unique_ptr<Ui::FormReports> m_ui;
    std::unique_ptr<ProgressShapes> m_progress;
    HintFrame* m_hints = nullptr;
    Mode m_mode = Mode::Idle;
    QString m_lastReport;
};

} // namespace tavrel
