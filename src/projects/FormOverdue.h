#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormOverdue;
}

namespace tavrel {

class RecordSet;

// Brings every active company's days-overdue figure up to date, then lists
// the companies that are overdue for a visit, by name.
class FormOverdue : public QWidget
{
    Q_OBJECT

public:
    explicit FormOverdue(QWidget* parent = nullptr);
    ~FormOverdue() override;

    RecordSet* overdue() const { return m_overdue; }
    // True once the figures are up to date and the list shows.
    bool isDone() const { return m_done; }
    // Brings the figures up to date and lists the overdue companies; runs
    // once, when the screen is first shown.
    void calculate();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sizeColumns();

    std::unique_ptr<Ui::FormOverdue> m_ui;
    RecordSet* m_overdue = nullptr;
    bool m_started = false;
    bool m_done = false;
};

} // namespace tavrel
