#pragma once

#include "compose/ComposeRequest.h"
#include "office/CalendarItem.h"
#include "shell/CompanyScreen.h"

#include <memory>

namespace Ui {
class FormContacts;
}

namespace tavrel {

class ScreenClock;
class DialOptions;
class FieldBinder;
class RecordSet;
struct ContactParty;

// The contact screen: the people of the company that is current on the
// company screen, one at a time, with the list of all of them, the company
// picker, the edit lock, and the work started for the current contact (a
// task or an appointment in the desktop's calendar).
class FormContacts : public CompanyScreen
{
    Q_OBJECT

public:
    explicit FormContacts(QWidget* parent = nullptr);
    ~FormContacts() override;

    // Lists the contacts of the company screen's current company, the first
    // by first name current. Without a company the screen stays empty and
    // disabled and says so; false with a reason when the list cannot be read.
    bool Load(QString* error) override;
    // Shows each dial option with its number, or hides it when the current
    // contact has none.
    void Autodial();
    DialOptions* dialOptions() const { return m_dialOptions; }

    // The current contact; empty texts when there is none.
    QString title() const;
    QString firstName() const;
    QString lastName() const;
    QString cellphone() const;
    QString eMailAddress() const;
    QString directTelephone() const;
    QString directFax() const;
    // The company whose contacts are listed; 0 when none.
    qint64 companyKey() const { return loadedCompanyKey(); }
    RecordSet* contacts() const { return m_contacts; }

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    // One tick of the 100 ms timer: clock, entry date, caption, full name.
    void refreshDerived();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openRecordSets();
    void placeSharedControls();
    void bindFields();
    void connectCommands();
    void enableForCompany(bool hasCompany);
    void showCurrentInList();
    void pickContact(int row);
    void syncFullName();
    void syncPickLists();
    void fillPickLists();
    void newContact();
    void deleteContact();
    void makeCalendarItem(CalendarItem::Kind kind);
    // Adds a call to the contact on this number to the telephone log.
    void logCall(const QString& number);
    void writeEMail();
    void writeLetter(bool telefax);
    ComposeRequest composeRequest(ComposeRequest::Kind kind) const;
    void updateEMailCommand();
    void showLoading(bool loading);
    QString text(const QString& column) const;
    QString companyText(const QString& column) const;
    ContactParty party() const;

    std::unique_ptr<Ui::FormContacts> m_ui;
    RecordSet* m_contacts = nullptr;
    FieldBinder* m_binder = nullptr;
    DialOptions* m_dialOptions = nullptr;
    ScreenClock* m_clock = nullptr;
    QString m_openError;
    bool m_editing = false;
    bool m_showingRow = false;
    bool m_rowsChanging = false;
    bool m_pickListsFilled = false;
};

} // namespace tavrel
