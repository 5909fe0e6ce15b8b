#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormSales;
}

namespace tavrel {

class HintFrame;

// Copies one sheet of the user's sales workbook into User.db. The workbook,
// sheet and the two column headings are kept in the user's settings; once a
// workbook is chosen its sheets and headings are offered to pick from.
class FormSales : public QWidget
{
    Q_OBJECT

public:
    explicit FormSales(QWidget* parent = nullptr);
    ~FormSales() override;

    // Takes the workbook: its path is kept and its sheets offered.
    void chooseWorkbook(const QString& path);
    // Imports with the settings shown; tells the user how it went.
    void Import();

private:
    void loadSettings();
    void storeSettings();
    void offerSheets();
    void offerHeadings();
    void updateCommands();

    std::unique_ptr<Ui::FormSales> m_ui;
    HintFrame* m_hints = nullptr;
};

} // namespace tavrel
