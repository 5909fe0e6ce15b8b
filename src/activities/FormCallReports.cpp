/*
 * Shows one company's call reports through the shared company report screen, given call report
 * texts with the company in the mail subject. build() runs only after setupUi, as the base class
 * asks.
 */
#include "activities/FormCallReports.h"
#include "ui_FormCallReports.h"

#include "store/TableColumns.h"

namespace tavrel {

namespace {

CompanyReportScreen::Texts callReportTexts()
{
    CompanyReportScreen::Texts t;
    t.table = CallReportColumns::Table;
    t.caption = QStringLiteral("Call Reports");
    t.one = QStringLiteral("REPORT");
    t.many = QStringLiteral("REPORTS");
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this call report?");
    t.navigateHint = QStringLiteral("Navigate your call reports.");
    t.searchHint = QStringLiteral("Search call reports related to %1 containing text you enter. ");
    // Unlike the correspondence screen, the mail subject carries the company.
    t.subjectWithCompany = true;
    return t;
}

} // namespace

FormCallReports::FormCallReports(QWidget* parent)
    : CompanyReportScreen(QStringLiteral("FormCallReports"), callReportTexts(), parent),
      m_ui(std::make_unique<Ui::FormCallReports>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormCallReports"));
    build();
}

FormCallReports::~FormCallReports() = default;

} // namespace tavrel
