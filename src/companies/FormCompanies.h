#pragma once

#include "RecordScreen.h"

#include <QHash>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tavrel {

class FieldBinder;
class RecordSet;

// The company screen: one company at a time from the active or archived
// list. Its current row is the current company of the whole program; the
// other screens of one company read it through the accessors below.
class FormCompanies : public RecordScreen
{
    Q_OBJECT

public:
    explicit FormCompanies(QWidget* parent = nullptr);
    ~FormCompanies() override;

    // The shared operations of the main menu and the other screens.
    void OpenCompanies();
    void OpenArchive();

    // The current company; 0 and empty texts when there is none.
    qint64 companyKey() const;
    QString companyName() const;
    QString companyKind() const; // "Company" or "Archive"
    QString userSetting() const; // a sales person's name or "All Companies"
    RecordSet* companies() const { return m_companies; }

    // Makes the named company (or the one with the key) current, as a company
    // picker of another screen does. False when it is not in the list.
    bool makeCurrent(const QString& name);
    bool makeCurrentKey(qint64 key);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    // The memo zoom writes its text back here, locked or not.
    void writeMemo(const QString& column, const QString& text);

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
    struct Field;
    struct PickList;
    void build();
    void buildFields(QGroupBox* frame);
    void buildPickLists();
    void buildCommands(QWidget* column);
    void buildHints();
    void openList(bool archived);
    void rebuildList();
    void chooseAllCompanies();
    void chooseMyCompanies();
    void chooseName(int index);
    void pickCompany(int index);
    void typeAhead(const QString& text);
    void syncPicker();
    bool acceptFrequency(const QVariant& value);
    void newCompany();
    void archiveCompany();
    void unarchiveCompany();
    void openMap();
    void openWebsite();
    void zoom(const QString& column, const QString& suffix);
    QString text(const QString& column) const;
    QLineEdit* lineEdit(const char* name) const;
    QString displaySetting(int n) const;

    RecordSet* m_companies = nullptr;
    RecordSet* m_user = nullptr;
    FieldBinder* m_binder = nullptr;
    FieldBinder* m_userBinder = nullptr;
    QHash<QString, QWidget*> m_widgets;
    QList<QPair<QComboBox*, QLineEdit*>> m_pickLists;
    QGroupBox* m_frame1 = nullptr;
    QComboBox* m_select = nullptr;
    QComboBox* m_name = nullptr;
    QLabel* m_labelName = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_mine = nullptr;
    QLineEdit* m_userName = nullptr;
    QLabel* m_labelOverdue = nullptr;
    QLabel* m_labelVisited = nullptr;
    QLabel* m_labelEntered = nullptr;
    QLabel* m_labelClock = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_archive = nullptr;
    QPushButton* m_unarchive = nullptr;
    QPushButton* m_reminder = nullptr;
    QTimer* m_timer = nullptr;
    bool m_editing = false;
    bool m_syncingPicker = false;
};

} // namespace tavrel
