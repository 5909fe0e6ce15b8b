/*
 * Asks whether to put a reminder task in the desktop calendar for the company that is current on
 * the company screen, and saves that task when Go is pressed. The constructor ties the form to the
 * company screen through a QPointer, and every handler looks the company up again through
 * company(). Yes proposes a due date in m_due and shows the month view and Go. A click on the
 * calendar overwrites m_due. Go saves the task, marks the company's appointment as scheduled and
 * unloads the form. No sets the note to None and unloads.
 */
#include "projects/FormReminder.h"
#include "ui_FormReminder.h"

#include "office/CalendarItem.h"
#include "projects/ReminderDate.h"
#include "shell/CurrentCompany.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/TableColumns.h"

#include <QApplication>
#include <QGroupBox>
#include <QLocale>

namespace tavrel {

namespace {

const QString kName = QStringLiteral("FormReminder");

} // namespace

FormReminder::FormReminder(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormReminder>())
{
    m_ui->setupUi(this);
    setObjectName(kName);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    m_hints = new HintFrame(this);
    m_ui->layoutScreen->addWidget(m_hints->frame());
    // The hint is a function, so its text uses the calendar's selection at the time it is called.
    // It therefore follows the date the user picks, not the date selected at construction.
    m_hints->setHint(m_ui->MonthView1, [this] {
        return QStringLiteral("Your reminder will be set at ") + DateText::toDisplay(m_ui->MonthView1->selectedDate()) +
               QStringLiteral(", which is 2 days before a meeting is due. You can however choose a different date, "
                              "using the calendar.");
    });
    m_hints->watch();
    // With no company loaded, the label is built with an empty name and m_companyScreen stays
    // null.
    CurrentCompany* current = CurrentCompany::loaded();
    m_companyScreen = current ? current->screen() : nullptr;
    const QString name = current ? current->name() : QString();
    m_ui->LabelReminder->setText(QStringLiteral("Do you want to set a Reminder in MS-Outlook, advising you when ") +
                                 name + QStringLiteral(" is due for a Meeting again?"));
    connect(m_ui->CommandYes, &QPushButton::clicked, this, &FormReminder::yes);
    connect(m_ui->CommandNo, &QPushButton::clicked, this, &FormReminder::no);
    connect(m_ui->CommandGo, &QPushButton::clicked, this, &FormReminder::go);
    // Both clicked and activated (a double click or Enter) set the date, so a keyboard choice also
    // reaches m_due.
    connect(m_ui->MonthView1, &QCalendarWidget::clicked, this, &FormReminder::chooseDate);
    connect(m_ui->MonthView1, &QCalendarWidget::activated, this, &FormReminder::chooseDate);
}

FormReminder::~FormReminder() = default;

CurrentCompany* FormReminder::company() const
{
    // m_companyScreen reads null once the company screen is destroyed while the reminder is open,
    // so every caller checks this result for null.
    return CurrentCompany::loadedAs(m_companyScreen);
}

void FormReminder::yes()
{
    CurrentCompany* current = company();
    // A company screen can be loaded with no current row; that case gets the same message as no
    // company at all.
    if (!current || !current->hasCurrent()) {
        MessageBox::critical(this, QStringLiteral("There is no company to set a reminder for."));
        return;
    }
    const std::optional<QDate> date =
        ReminderDate::proposed(current->value(CompanyColumns::LastVisited).toDate(),
                               current->value(CompanyColumns::VisitFrequency), Clock::today());
    if (!date) {
        // Without a visit frequency no visit falls due, so no date is proposed.
        MessageBox::information(this, current->name() + QStringLiteral(" has no visit frequency."));
        return;
    }
    // m_due is set here because setSelectedDate does not emit clicked, so chooseDate would not
    // run. Without this, Go would see an invalid date until the user clicked.
    m_due = *date;
    m_ui->TextDay->setText(QLocale().dayName(date->dayOfWeek()));
    m_ui->TextDueDate->setText(DateText::toDisplay(*date));
    m_ui->MonthView1->setSelectedDate(*date);
    m_ui->MonthView1->show();
    m_ui->CommandGo->show();
    m_ui->CommandYes->hide();
    m_ui->CommandNo->hide();
    m_ui->LabelReminder->hide();
    // Showing the calendar and Go and hiding the question changes the form's size hint.
    adjustSize();
}

void FormReminder::chooseDate(const QDate& date)
{
    m_due = date;
    m_ui->TextDueDate->setText(DateText::toDisplay(date));
}

void FormReminder::go()
{
    CurrentCompany* current = company();
    // Go before a successful Yes leaves m_due invalid, and the click is ignored without a message.
    if (!m_due.isValid() || !current)
        return;
    m_ui->ImageOutlook->show();
    m_ui->LabelLoad->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString path, error;
    // The due date travels as a date; its text is only for the note.
    const bool saved =
        CalendarItem::task(QStringLiteral("Make an Appointment with ") + current->name(), m_due).save(&path, &error);
    // The cursor and the busy widgets are restored before the result is checked, so a failed save
    // does not leave the wait cursor on behind the message box.
    QApplication::restoreOverrideCursor();
    m_ui->ImageOutlook->hide();
    m_ui->LabelLoad->hide();
    if (!saved) {
        MessageBox::critical(this, error);
        return;
    }
    // Stored with the company row at the company screen's next move.
    current = company();
    if (!current || !current->setAppointmentNote(CurrentCompany::AppointmentNote::Scheduled, m_due, &error)) {
        // When there is no company, setAppointmentNote never ran and error would still be empty,
        // so the message is supplied here.
        if (!current)
            error = QStringLiteral("There is no company to set a reminder for.");
        MessageBox::critical(this, error);
        return;
    }
    // Unloading only on full success keeps the form open after a failure, so Go can be pressed
    // again.
    ScreenRegistry::instance().unload(kName);
}

void FormReminder::no()
{
    QString error;
    CurrentCompany* current = company();
    // No unloads the form in every case, even after a failed note. With no current company it
    // skips the note silently.
    if (current && current->hasCurrent() &&
        !current->setAppointmentNote(CurrentCompany::AppointmentNote::None, {}, &error))
        MessageBox::critical(this, error);
    ScreenRegistry::instance().unload(kName);
}

} // namespace tavrel
