#pragma once

#include "shell/CurrentCompany.h"
#include "shell/RecordScreen.h"

#include <memory>

class QAbstractItemModel;

namespace Ui {
class FormCompanies;
}

namespace tavrel {

class ScreenClock;
class CompanyFieldsPanel;
class CompanyPicker;
class PickListModel;
class RecordSet;
class UserSettings;

// The company screen: one company at a time from the active or archived
// list. Its current row is the current company of the whole program; the
// other screens of one company read it through the accessors below and move
// it through pickCompany() or a CompanyPicker of their own.
class FormCompanies : public RecordScreen, public CurrentCompany
{
    Q_OBJECT

public:
    explicit FormCompanies(QWidget* parent = nullptr);
    ~FormCompanies() override;

    // False when the screen's record sets could not be opened (the database
    // was locked or damaged); such a screen is unloaded and made anew.
    bool isReady() const;

    // The shared operations of the main menu and the other screens.
    void OpenCompanies();
    void OpenArchive();

    // The current company; 0 and empty texts when there is none.
    qint64 companyKey() const;
    QString companyName() const;
    QString companyKind() const; // "Company" or "Archive"
    QString userSetting() const; // a sales person's name or "All Companies"
    bool isArchiveList() const { return m_archiveList; }
    RecordSet* companies() const { return m_companies; }
    // The list of company names every company picker shows.
    QAbstractItemModel* listModel() const override;

    // The current company's key for the screens of one company; a company
    // just entered is stored first, so that rows filed under it have a key.
    // False with the reason when it cannot be stored; 0 without a company.
    bool storedCompanyKey(qint64* key, QString* error);

    // Makes the company with the key current, as every company picker does.
    // Pending edits are stored first; when they cannot be, the user is told
    // and the screen stays on its company.
    bool pickCompany(qint64 key) override;
    // Makes the named company (or the one with the key) current without
    // telling the user. False when it is not in the list.
    bool makeCurrent(const QString& name);
    bool makeCurrentKey(qint64 key);

    bool isEditing() const;
    void setEditing(bool editing);

    // The memo zoom writes its text back here, locked or not, into the
    // company it was opened for (by key), current or not.
    bool writeMemo(qint64 key, const QString& column, const QString& text, QString* error);

    // Checks a half-typed visit frequency.
    bool commitEdits() override;

    // The current company for the other screens.
    QWidget* screen() override { return this; }
    qint64 key() const override { return companyKey(); }
    QString name() const override { return companyName(); }
    bool hasCurrent() const override;
    QVariant value(const QString& column) const override;
    bool storedKey(qint64* key, QString* error) override { return storedCompanyKey(key, error); }
    bool storePending(QString* error) override;
    bool setAppointmentNote(AppointmentNote note, const QDate& date, QString* error) override;
    bool setVisited(const QDate& date, QString* error) override;
    bool reread(QString* error) override;
    const RecordSet* list() const override { return m_companies; }
    int findName(const QString& prefix) override;
    // listModel() and pickCompany() serve the picker too.

    // F3 here opens the correspondence and then the contacts.
    QString actionForKey(int key) const override;

    // One tick of the 100 ms timer: labels, days overdue, caption, clock.
    void refreshDerived();
    // Hides the fields whose display setting is "0".
    void applyDisplaySettings();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openRecordSets();
    void placeSharedControls();
    void connectCommands();
    void openList(bool archived);
    void chooseAllCompanies();
    void chooseMyCompanies();
    void chooseName(int index);
    bool storeWhose(const QString& whose);
    void showWhose();
    bool moveAllowed();
    void newCompany();
    void archiveCompany();
    void unarchiveCompany();
    void openMap();
    void openWebsite();
    void zoom(const QString& column, const QString& suffix);
    QString text(const QString& column) const;
    QString displaySetting(int n) const;
    void showError(const QString& error);

    std::unique_ptr<Ui::FormCompanies> m_ui;
    RecordSet* m_companies = nullptr;
    std::unique_ptr<UserSettings> m_settings;
    PickListModel* m_listModel = nullptr;
    CompanyFieldsPanel* m_fields = nullptr;
    CompanyPicker* m_picker = nullptr;
    ScreenClock* m_clock = nullptr;
    QString m_openError;
    bool m_archiveList = false;
};

} // namespace tavrel
