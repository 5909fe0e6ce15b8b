#pragma once

#include "companies/NameReplacement.h"

#include <QLatin1StringView>
#include <QWidget>

#include <memory>

namespace Ui {
class FormMastertables;
}

class QPushButton;

namespace tavrel {

class HintFrame;
class MasterListModel;
class RecordSet;

// Where an administrator keeps the pick lists of the other screens: one
// command per master table loads its values into the grid, which stays
// locked until Edit. The sales person and sales manager lists also offer to
// move every company from one name to another.
class FormMastertables : public QWidget
{
    Q_OBJECT

public:
    // A list the screen keeps: its command, the label beside it, its table
    // and the hint of its command.
    struct List
    {
        const char* command;
        QString label;
        QLatin1StringView table;
        QString hint;
    };
    static const QList<List>& lists();

    explicit FormMastertables(QWidget* parent = nullptr);
    ~FormMastertables() override;

    // Lists the values of the table in the grid, in alphabetical order.
    bool showList(const List& list, QString* error = nullptr);
    // The table shown now; empty before a list was chosen.
    QLatin1StringView tableShown() const { return m_table; }
    RecordSet* values() const { return m_values; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void installHints();
    void edit();
    void openReplacement(ReplacedName which);
    void deleteCurrentValue();

    std::unique_ptr<Ui::FormMastertables> m_ui;
    RecordSet* m_values = nullptr;
    MasterListModel* m_model = nullptr;
    HintFrame* m_hints = nullptr;
    QLatin1StringView m_table;
    QString m_openError;
};

} // namespace tavrel
