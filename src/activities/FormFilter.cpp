/*
 * Collects a call report filter and opens the list of all call reports with it. The two date
 * fields are filled from a calendar in turn, and the optional sales person and company are picked
 * from lists read from the shared database. filter builds the query with
 * ReportListSql::callReportsFiled, hands it to showAllCallReports and closes this screen only on
 * success. Clicking a date field puts its prompt back, and the next calendar click fills the first
 * field that still shows its prompt. The last statement built is kept in a hidden text field.
 */
#include "activities/FormFilter.h"
#include "ui_FormFilter.h"

#include "activities/ActivitiesModule.h"
#include "activities/ReportLists.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QGroupBox>
#include <QMouseEvent>

namespace tavrel {

namespace {

// pickDate fills a field only while it shows exactly its prompt, and the event filter puts the
// prompt back.
const QString kFrom = QStringLiteral("From which Date?");
const QString kUntil = QStringLiteral("Until which Date?");
// Used both to write a picked date and to read it back; text in any other form does not parse and
// counts as a missing date.
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

void fillPicker(QComboBox* combo, Database* db, const QString& name, const QString& sql, QString* error)
{
    combo->setModel(PickListModel::read(db, name, sql, MasterColumns::Value, combo, error));
    // Index -1 leaves the combo showing nothing until the user picks.
    combo->setCurrentIndex(-1);
}

} // namespace

FormFilter::FormFilter(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormFilter>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormFilter"));
    // Freed once closed; filter() closes it after a successful filter.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->TextSQL->hide();
    m_hints = new HintFrame(this);
    m_ui->layoutScreen->addWidget(m_hints->frame());

    const QDate today = Clock::today();
    // The calendar opens 60 days before today.
    m_ui->MonthView1->setSelectedDate(today.addDays(-60));
    if (Database* shared = Databases::shared()) {
        QString error;
        fillPicker(m_ui->DBCombo1, shared, QStringLiteral("DataSalesPerson"),
                   MasterListSql::sorted(MasterTables::SalesPersons), &error);
        fillPicker(m_ui->DBCombo2, shared, QStringLiteral("DataCompanies"), ReportListSql::activeCompanies(), &error);
        // Said once the filter shows, not while it is being built.
        if (!error.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, error] { MessageBox::critical(this, error); }, Qt::QueuedConnection);
    }
    connect(m_ui->MonthView1, &QCalendarWidget::clicked, this, &FormFilter::pickDate);
    // activated fires only on a user's choice. The copied text field, not the combo, is what
    // filterQuery reads, so an empty field adds no condition.
    connect(m_ui->DBCombo1, &QComboBox::activated, this,
            [this] { m_ui->TextSalesPerson->setText(m_ui->DBCombo1->currentText()); });
    connect(m_ui->DBCombo2, &QComboBox::activated, this,
            [this] { m_ui->TextCompany->setText(m_ui->DBCombo2->currentText()); });
    connect(m_ui->CommandFilter, &QPushButton::clicked, this, &FormFilter::filter);
    // A picked date is taken back by clicking its field.
    m_ui->TextFrom->installEventFilter(this);
    m_ui->TextUntil->installEventFilter(this);

    m_hints->setHint(m_ui->TextFrom, QStringLiteral("Click on a starting date for the range of reports you want to "
                                                    "filter. This selection is compulsory."));
    m_hints->setHint(m_ui->TextUntil, QStringLiteral("Click on an ending date for the range of reports you want to "
                                                     "filter. This selection is compulsory."));
    m_hints->setHint(m_ui->DBCombo1, QStringLiteral("Select a sales person for the range of reports you want to "
                                                    "filter. This selection is optional."));
    m_hints->setHint(m_ui->DBCombo2, QStringLiteral("Select a company for the range of reports you want to filter. "
                                                    "This selection is optional."));
    m_hints->setHint(m_ui->CommandFilter, QStringLiteral("Apply filter and display."));
    m_hints->watch();
}

FormFilter::~FormFilter() = default;

void FormFilter::pickDate(const QDate& date)
{
    // From is tried first; if neither field shows its prompt, the click changes nothing.
    if (m_ui->TextFrom->text() == kFrom)
        m_ui->TextFrom->setText(date.toString(kDateFormat));
    else if (m_ui->TextUntil->text() == kUntil)
        m_ui->TextUntil->setText(date.toString(kDateFormat));
}

QDate FormFilter::dateOf(const QString& text) const
{
    // Gives an invalid date for a prompt or an empty field.
    return QDate::fromString(text, kDateFormat);
}

bool FormFilter::filterQuery(ReportQuery* query) const
{
    const QDate from = dateOf(m_ui->TextFrom->text());
    const QDate until = dateOf(m_ui->TextUntil->text());
    if (!from.isValid() || !until.isValid())
        return false;
    // The end date counts whole: everything filed before the next day.
    QVariantList params = {DateText::toStored(from), DateText::toStored(until.addDays(1))};
    // An empty choice leaves its condition out, so reports with no stored
    // company or sales person are listed too.
    const bool byCompany = !m_ui->TextCompany->text().isEmpty();
    if (byCompany)
        params << literalPattern(m_ui->TextCompany->text());
    const bool bySalesPerson = !m_ui->TextSalesPerson->text().isEmpty();
    if (bySalesPerson)
        params << literalPattern(m_ui->TextSalesPerson->text());
    *query = {ReportListSql::callReportsFiled(byCompany, bySalesPerson), params};
    return true;
}

bool FormFilter::filter()
{
    ReportQuery query;
    if (!filterQuery(&query)) {
        MessageBox::information(this, QStringLiteral("You must Select Starting and Ending Dates."));
        return false;
    }
    // The hidden field keeps the last statement built.
    m_ui->TextSQL->setText(query.sql);
    QString error;
    if (!showAllCallReports(QStringLiteral("Filter Call Reports"), query, &error)) {
        // If showAllCallReports fails without an error text, the date message is shown in its
        // place.
        MessageBox::information(this,
                                error.isEmpty() ? QStringLiteral("You must Select Starting and Ending Dates.") : error);
        return false;
    }
    // Closes only on success, so the user can change the filter after a failure.
    close();
    return true;
}

bool FormFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a date field resets it to its prompt; the base result is returned, so the press
    // still reaches the field.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_ui->TextFrom)
            m_ui->TextFrom->setText(kFrom);
        else if (watched == m_ui->TextUntil)
            m_ui->TextUntil->setText(kUntil);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrel
