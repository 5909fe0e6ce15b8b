#pragma once

#include "activities/CompanyReportScreen.h"

#include <memory>

namespace Ui {
class FormCallReports;
}

namespace tavrel {

// The call reports of the company screen's current company, newest first;
// also where the composer files a new call report.
class FormCallReports : public CompanyReportScreen
{
    Q_OBJECT

public:
    explicit FormCallReports(QWidget* parent = nullptr);
    ~FormCallReports() override;

private:
    std::unique_ptr<Ui::FormCallReports> m_ui;
};

} // namespace tavrel
