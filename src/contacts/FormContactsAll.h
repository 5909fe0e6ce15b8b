#pragma once

#include "compose/ComposeRequest.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FormContactsAll;
}

class QTimer;

namespace tavrel {

class ScreenClock;
class DialOptions;
class FieldBinder;
class HintFrame;
class RecordSet;

// The contacts of every active company at once, opened from the main menu:
// narrowed to one sales person's companies and to a keyword, walked through
// one contact at a time, and from the current contact a number dialled, a
// call logged, a
// mail-merge letter, telefax or e-mail written, or the contact deleted. The
// details are shown, not edited, here.
class FormContactsAll : public QWidget
{
    Q_OBJECT

public:
    explicit FormContactsAll(QWidget* parent = nullptr);
    ~FormContactsAll() override;

    // Lists every contact of every active company again, by first name,
    // with no sales person chosen and no keyword; false with a reason when
    // the list cannot be read.
    bool Load(QString* error);
    // Shows each dial option with its number, or hides it when the current
    // contact has none.
    void Autodial();

    // Lists the contacts of the chosen sales person's companies (empty:
    // all), with the keyword filter when byKeyword.
    bool list(bool byKeyword, QString* error);

    RecordSet* contacts() const { return m_contacts; }
    // The chosen sales person; empty while none has been chosen.
    QString salesPerson() const { return m_salesPerson; }

    // The current contact; empty texts when there is none.
    QString firstName() const;
    QString lastName() const;
    QString cellphone() const;
    QString directTelephone() const;
    QString companyName() const;

    // One tick of the 100 ms timer: the clock and the entry date.
    void refreshDerived();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openRecordSets();
    void placeControls();
    void bindFields();
    void connectCommands();
    void installHints();
    void chooseSalesPerson(const QString& name);
    void search();
    void reset();
    void listOrSay(bool byKeyword);
    // The keyword index installed and up to date; false leaves the search
    // to read every contact's keywords.
    bool prepareKeywordIndex();
    void currentMoved();
    void showPosition();
    void syncFullName();
    void deleteContact();
    void logCall(const QString& number);
    void offerMergeKinds();
    void startMerge(ComposeRequest::Kind kind);
    // One merge press for the current contact.
    void mergeCurrent();
    QString text(const QString& column) const;

    std::unique_ptr<Ui::FormContactsAll> m_ui;
    RecordSet* m_contacts = nullptr;
    FieldBinder* m_binder = nullptr;
    DialOptions* m_dial = nullptr;
    HintFrame* m_hints = nullptr;
    ScreenClock* m_clock = nullptr;
    QString m_openError;
    QString m_salesPerson;
    bool m_salesPersonsRead = false;
};

} // namespace tavrel
