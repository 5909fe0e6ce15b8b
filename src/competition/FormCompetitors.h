#pragma once

#include "shell/CompanyScreen.h"

#include <memory>

namespace Ui {
class FormCompetitors;
}

class QComboBox;
class QTimer;

namespace tavrel {

class FieldBinder;
class RecordSet;

// Which competitor products the company current on the company screen
// buys: product group, product, units a year and cost per unit, newest edit
// first. A row is edited in the panel over the grid and stored by Finish.
class FormCompetitors : public CompanyScreen
{
    Q_OBJECT

public:
    explicit FormCompetitors(QWidget* parent = nullptr);
    ~FormCompetitors() override;

    // Lists the rows of the company screen's current company; false with a
    // reason when they cannot be read.
    bool Load(QString* error) override;
    // A half-typed number of units is checked first.
    bool commitEdits() override;

    qint64 companyKey() const { return loadedCompanyKey(); }
    RecordSet* rows() const { return m_rows; }
    RecordSet* products() const { return m_products; }
    bool isEditing() const;

    // One tick of the timer: clock and caption, set only when they change.
    void refreshDerived();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void placeSharedControls();
    void openRecordSets();
    void bindFields();
    void connectCommands();
    void installHints();
    void newRow();
    void toggleEdit();
    void startEditing(QWidget* focus);
    void finishEditing();
    void showPanel(bool editing);
    void deleteRow();
    void chooseCurrency(int index);
    void completePick(QComboBox* combo, const QString& typed);
    void showPickedTexts();
    // False, with the set's lastError(), when a column was refused.
    bool fillCompanyColumns();
    // The whole number typed, without grouping; false when it is none.
    static bool readUnits(const QString& typed, QString* plain);
    // Tells the user and leaves the field to be put right.
    bool refuseUnits();
    bool requery(QString* error);
    bool discardEmptyNewRow();

    std::unique_ptr<Ui::FormCompetitors> m_ui;
    RecordSet* m_rows = nullptr;
    RecordSet* m_products = nullptr;
    RecordSet* m_productGroups = nullptr;
    FieldBinder* m_binder = nullptr;
    QTimer* m_timer = nullptr;
    QString m_openError;
    bool m_refusing = false;
    bool m_completing = false;
};

} // namespace tavrel
