#pragma once

#include "companies/NameReplacement.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FormFindandReplace;
}

namespace tavrel {

// Moves every company of one sales person, or of one sales manager, to
// another by replacing the name in all company rows, archived ones too.
// The master tables editor loads it for the list it serves.
class FormFindandReplace : public QWidget
{
    Q_OBJECT

public:
    explicit FormFindandReplace(QWidget* parent = nullptr);
    ~FormFindandReplace() override;

    // Fills the two lists with the names of the sales people or managers;
    // nothing is chosen in either.
    bool Load(ReplacedName which, QString* error = nullptr);
    ReplacedName replacedName() const { return m_which; }

    // Replaces the name chosen in Find by the one chosen in Replace, says so
    // and closes, together with the company screen, which shows the new
    // names when it is opened next. A failure changes nothing and says so.
    void replaceNames();

private:
    std::unique_ptr<Ui::FormFindandReplace> m_ui;
    ReplacedName m_which = ReplacedName::SalesPerson;
};

} // namespace tavrel
