/*
 * Runs the call-report wizard as a sequence of frames. Choosing a method shows the time and date
 * frames, choosing a date shows the contacts and Go, and each choice appends a line to the heading
 * text. The company's key, names, preamble and visit frequency are read once when the wizard is
 * built, so later steps and Go work on that company even if the company screen moves on. Go
 * records a meeting when the method is Meeting, hands the heading and preamble to the composer,
 * and then unloads the wizard. The contacts list is read again whenever the window is activated.
 */
#include "compose/FormCreateCallReport.h"
#include "ui_FormCreateCallReport.h"

#include "compose/CallReportText.h"
#include "compose/ComposeModule.h"
#include "compose/ComposeQueries.h"
#include "shell/CurrentCompany.h"
#include "shell/HelpKey.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QLocale>
#include <QTextCursor>

namespace tavrel {

FormCreateCallReport::FormCreateCallReport(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FormCreateCallReport>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormCreateCallReport"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Sized like the company screen when one is loaded.
    if (CurrentCompany* current = CurrentCompany::loaded())
        resize(current->screen()->size());
    m_ui->TextTime->setText(QLocale::system().toString(Clock::now().time(), QLocale::ShortFormat));
    m_ui->ComboTime->addItems(CallReportText::times());
    // No time is preselected; TextTime keeps the current clock time until an entry is chosen.
    m_ui->ComboTime->setCurrentIndex(-1);
    m_ui->ListMethod->addItems(CallReportText::methods());
    m_ui->MonthView1->setSelectedDate(Clock::today());
    m_contacts = new RecordSet(Databases::shared(), this);
    QString error;
    // A failed read is reported, but the wizard still opens; Go checks m_key for 0 before doing
    // anything.
    if (!readCompany(&error))
        MessageBox::information(this, error);
    m_ui->RichTextBoxHeader->setPlainText(CallReportText::heading(m_name, m_type, m_division, m_salesPerson));
    listContacts();

    connect(m_ui->ListMethod, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseMethod(item->text()); });
    connect(m_ui->ComboTime, &QComboBox::activated, this, &FormCreateCallReport::chooseTime);
    connect(m_ui->CheckFormat, &QCheckBox::clicked, this, &FormCreateCallReport::changeFormat);
    connect(m_ui->MonthView1, &QCalendarWidget::clicked, this, &FormCreateCallReport::chooseDate);
    connect(m_ui->DBListNames, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choosePerson(m_ui->DBListNames->row(item)); });
    connect(m_ui->CommandGo, &QPushButton::clicked, this, &FormCreateCallReport::go);
    HelpKey::install(this);
}

FormCreateCallReport::~FormCreateCallReport() = default;

bool FormCreateCallReport::readCompany(QString* error)
{
    CurrentCompany* current = CurrentCompany::loaded();
    // A missing current company, a missing list or an unreadable key each stop the read before any
    // field is copied.
    if (!current || !current->list() || !current->storedKey(&m_key, error)) {
        if (!current)
            *error = QStringLiteral("There is no company to write a call report for.");
        return false;
    }
    auto text = [current](QLatin1StringView column) { return current->value(column).toString(); };
    m_name = text(CompanyColumns::Name);
    m_type = text(CompanyColumns::CompanyType);
    m_division = text(CompanyColumns::Division);
    m_salesPerson = text(CompanyColumns::SalesPerson);
    m_preamble = text(CompanyColumns::Preamble);
    // A frequency above zero is what lets Go offer the reminder after a meeting.
    m_frequency = current->value(CompanyColumns::VisitFrequency).toLongLong();
    return true;
}

void FormCreateCallReport::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Reading again on activation picks up contacts changed while the wizard was in the
    // background.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        listContacts();
}

void FormCreateCallReport::listContacts()
{
    // The list is cleared before the refresh, so a refresh that fails leaves it empty.
    m_contacts->setRecordSource(ComposeSql::contactsOfCompany(), {m_key});
    m_ui->DBListNames->clear();
    if (!m_contacts->refresh())
        return;
    // The label column is found by name, so it does not depend on the column order that SELECT *
    // returns.
    const int column = m_contacts->columnIndex(ComposeSql::ContactLabel);
    for (int row = 0; row < m_contacts->recordCount(); ++row)
        m_ui->DBListNames->addItem(m_contacts->valueAt(row, column).toString());
}

QString FormCreateCallReport::headingText() const
{
    return m_ui->RichTextBoxHeader->toPlainText();
}

void FormCreateCallReport::appendLine(const QString& line)
{
    // A separate cursor on the document is used, so appending does not move the user's caret or
    // selection.
    QTextCursor cursor(m_ui->RichTextBoxHeader->document());
    cursor.movePosition(QTextCursor::End);
    // insertBlock starts a new paragraph, so each step's line sits below the heading and the lines
    // before it.
    cursor.insertBlock();
    cursor.insertText(line);
}

void FormCreateCallReport::chooseMethod(const QString& method)
{
    m_method = method;
    appendLine(QStringLiteral("Method of Contact: ") + method);
    m_ui->FrameMethod->hide();
    m_ui->FrameTime->show();
    m_ui->FrameDate->show();
    m_ui->ComboTime->setFocus();
    // A meeting is recorded on the company only by Go, with the chosen date.
}

void FormCreateCallReport::chooseTime(int index)
{
    m_ui->TextTime->setText(m_ui->ComboTime->itemText(index));
    // A fresh choice is shown in the 12-hour form it is listed in, so the 24-hour box is cleared
    // to match.
    m_ui->CheckFormat->setChecked(false);
    m_ui->CheckFormat->show();
}

void FormCreateCallReport::changeFormat(bool twentyFour)
{
    // Reads the combo, not TextTime, so switching back and forth always starts from the listed
    // 12-hour entry; an empty entry fails to parse and leaves the text alone.
    const QTime time = CallReportText::parse(m_ui->ComboTime->currentText());
    if (!time.isValid())
        return;
    m_ui->TextTime->setText(twentyFour ? CallReportText::twentyFourHour(time) : CallReportText::twelveHour(time));
}

void FormCreateCallReport::chooseDate(const QDate& date)
{
    m_date = date;
    // The line uses whatever TextTime shows at this moment: the chosen entry in its current
    // format, or the clock time set at construction when no entry was chosen.
    appendLine(QStringLiteral("Date and Time: ") + DateText::toDisplay(date) + QLatin1Char(' ') +
               m_ui->TextTime->text());
    m_ui->FrameTime->hide();
    m_ui->FrameDate->hide();
    m_ui->FrameContacts->show();
    m_ui->CommandGo->show();
}

void FormCreateCallReport::choosePerson(int row)
{
    // Rows outside the list, such as -1, add nothing.
    if (row >= 0 && row < m_ui->DBListNames->count())
        appendLine(QStringLiteral("Person Contacted: ") + m_ui->DBListNames->item(row)->text());
}

bool FormCreateCallReport::recordMeeting(QString* error)
{
    // Without a clicked date, the calendar's selection is used; it starts at today.
    const QDate visited = m_date.isValid() ? m_date : m_ui->MonthView1->selectedDate();
    CurrentCompany* current = CurrentCompany::loaded();
    if (current && current->key() == m_key) {
        // Stored with the company at the company screen's next move.
        return current->setVisited(visited, error);
    }
    // The company screen has moved on: the row of the report's own company.
    RecordSet row(Databases::shared());
    row.setRecordSource(ComposeSql::company(), {m_key});
    row.setUpdatableTable(CompanyColumns::Table);
    // The chain stops at the first failing step; a refresh that finds no row leaves lastError
    // empty, and that case is read as the company no longer existing.
    if (row.refresh() && row.hasCurrent() && row.setValue(CompanyColumns::LastVisited, visited) &&
        row.setValue(CompanyColumns::AppointmentNote, QString()) && row.close())
        return true;
    *error = row.lastError().isEmpty() ? QStringLiteral("The company no longer exists.") : row.lastError();
    return false;
}

bool FormCreateCallReport::go()
{
    QString error;
    const bool meeting = m_method == CallReportText::meeting();
    {
        BusyPointer busy;
        if (m_key == 0)
            error = QStringLiteral("There is no company to write a call report for.");
        else if (meeting)
            recordMeeting(&error);
    }
    if (!error.isEmpty()) {
        MessageBox::information(this, error);
        return false;
    }
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::Report;
    request.companyKey = m_key;
    request.companyName = m_name;
    request.salesPerson = m_salesPerson;
    request.openingText = CallReportText::composerText(headingText(), m_preamble);
    // Hidden before the composer opens and shown again if the composer refuses the request.
    hide();
    if (!openComposer(request)) {
        // The heading stays for another Go.
        show();
        return false;
    }
    // The reminder works on the company screen's current company: offered
    // only while that is still the report's company.
    const CurrentCompany* current = CurrentCompany::loaded();
    // For example, a meeting for a company with a visit frequency of 0 opens the composer but
    // offers no reminder.
    if (meeting && m_frequency > 0 && current && current->key() == m_key)
        ScreenRegistry::instance().run(QStringLiteral("ShowReminder"));
    // Unloaded last, after everything it needed has been read, so the next wizard starts afresh.
    ScreenRegistry::instance().unload(QStringLiteral("FormCreateCallReport"));
    return true;
}

} // namespace tavrel
