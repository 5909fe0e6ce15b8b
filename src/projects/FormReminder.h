#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class FormReminder;
}

namespace tavrel {

class CurrentCompany;
class HintFrame;

// Offers a task in the desktop's calendar reminding the user to make the
// next appointment with the company screen's current company, and notes the
// planned appointment on the company.
class FormReminder : public QWidget
{
    Q_OBJECT

public:
    explicit FormReminder(QWidget* parent = nullptr);
    ~FormReminder() override;

    // The day the task falls due; invalid until Yes proposed one.
    QDate dueDate() const { return m_due; }

private:
    // The company screen the reminder was opened over, while it is loaded.
    CurrentCompany* company() const;
    void yes();
    void no();
    void go();
    void chooseDate(const QDate& date);

    std::unique_ptr<Ui::FormReminder> m_ui;
    HintFrame* m_hints = nullptr;
    QPointer<QWidget> m_companyScreen;
    QDate m_due;
};

} // namespace tavrel
