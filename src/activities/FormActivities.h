#pragma once

#include "activities/CompanyReportScreen.h"

#include <memory>

namespace Ui {
class FormActivities;
}

namespace tavrel {

// The letters, telefaxes and e-mails filed for the company screen's current
// company, newest first. E-mails are plain text and go back to the mail
// client; letters and telefaxes are rich text and go to the word processor.
class FormActivities : public CompanyReportScreen
{
    Q_OBJECT

public:
    explicit FormActivities(QWidget* parent = nullptr);
    ~FormActivities() override;

    // The kind of the current item: "EMAIL", "LETTER" or "TELEFAX".
    QString kind() const;
    // The commands of every report list, then which hand-off the current
    // item's kind allows.
    void updateCommands() override;

protected:
    QList<QWidget*> recoloured() const override;

private:
    std::unique_ptr<Ui::FormActivities> m_ui;
};

} // namespace tavrel
