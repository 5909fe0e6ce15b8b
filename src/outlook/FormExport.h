#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormExport;
}

namespace tavrel {

class RecordSet;

// The contacts of one sales person's companies, shown in a grid and written
// to Temp/Contacts.csv and Temp/Contacts.vcf for the mail client's import.
class FormExport : public QWidget
{
    Q_OBJECT

public:
    explicit FormExport(QWidget* parent = nullptr);
    ~FormExport() override;

    // Writes the two files for the chosen sales person; true once both are whole.
    bool OutlookContacts(QString* error);

private:
    void nameChosen();
    void exportContacts();

    std::unique_ptr<Ui::FormExport> m_ui;
    RecordSet* m_rows = nullptr;
    QString m_openError;
};

} // namespace tavrel
