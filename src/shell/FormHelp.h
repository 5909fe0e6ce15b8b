#pragma once

#include <QWidget>

#include <memory>

class QPdfDocument;

namespace Ui {
class FormHelp;
}

namespace tavrel {

// "Tavrel Help": the user manual, opened at the page of the screen the user
// is working on. The page is chosen when the screen is loaded; showing it
// again keeps the page it shows.
class FormHelp : public QWidget
{
    Q_OBJECT

public:
    explicit FormHelp(QWidget* parent = nullptr);
    ~FormHelp() override;

    // The page of the manual asked for, counted from 1; 0 when the manual
    // shows nothing.
    int page() const;

    // The page of the manual for the screens visible now: the last visible
    // one in the table's order decides; 0 when none is visible.
    static int pageForVisibleScreens();
    static QList<QPair<QString, int>> pageTable();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::FormHelp> m_ui;
    QPdfDocument* m_document;
    int m_page = 0;
    bool m_placed = false;
};

} // namespace tavrel
