#pragma once

#include <QObject>
#include <QPointer>

class QComboBox;
class QWidget;

namespace tavrel {

class CurrentCompany;

// "Select a Company...": a combo box over the company screen's own list.
// Typing completes the first company whose name starts with the text; Enter
// or Tab makes the typed company current, a click in the list the chosen
// one (by key, so the second of two companies with one name is reachable).
// Every choice moves the company screen; the picker always shows its
// current company.
class CompanyPicker : public QObject
{
    Q_OBJECT

public:
    CompanyPicker(QComboBox* combo, CurrentCompany* companies, QObject* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    // Shows the company screen's current company.
    void showCurrent();

signals:
    // The company screen has made the company chosen here current.
    void picked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickPosition(int position);
    void pickTyped();
    void typeAhead(const QString& typed);
    int currentPosition() const;

    QComboBox* m_combo;
    CurrentCompany* company() const;

    QPointer<QWidget> m_screen;
    CurrentCompany* m_company;
    bool m_showing = false;
    bool m_picking = false;
};

} // namespace tavrel
