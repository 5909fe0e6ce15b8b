#pragma once

#include <QObject>
#include <QPointer>

class QComboBox;
class QWidget;

namespace tavrel {

class FormCompanies;
class RecordScreen;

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
    CompanyPicker(QComboBox* combo, FormCompanies* companies, QObject* parent = nullptr);

    // Puts the picker of the loaded company screen on the company selector of
    // a screen of one company, which takes the company screen's place and
    // size. Nothing changes while the same company screen stays loaded; true
    // when a new picker was made (its picked() is then the caller's to join).
    static bool follow(QWidget* screen, QComboBox* selector, QPointer<FormCompanies>& companies,
                       CompanyPicker*& picker);
    // follow() for a screen that reads the picked company again with its
    // Load, showing what went wrong.
    static void followReloading(RecordScreen* screen, QComboBox* selector, QPointer<FormCompanies>& companies,
                                CompanyPicker*& picker);
    // The screen takes the place and size the company screen has, or had
    // when it last showed (a screen made ahead of time is placed again when
    // it is shown).
    static void takePlaceOf(QWidget* screen, const FormCompanies* companies);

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
    QPointer<FormCompanies> m_companies;
    bool m_showing = false;
    bool m_picking = false;
};

} // namespace tavrel
