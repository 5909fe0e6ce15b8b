#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace tavrel {

class FieldBinder;
class RecordSet;

// The company fields of the company screen (Frame1, the web site and the
// hidden fields): bound to the company list, locked or open for editing,
// pick lists in place of their fields while editing, the fields each user
// hides, and the check of the visit frequency.
class CompanyFieldsPanel : public QObject
{
    Q_OBJECT

public:
    // screen holds the widgets by their names; companies may be null when
    // the database could not be opened.
    CompanyFieldsPanel(QWidget* screen, RecordSet* companies, QObject* parent = nullptr);

    void setEditing(bool editing, const std::function<QString(int)>& displaySetting);
    bool isEditing() const { return m_editing; }

    // Hides the fields whose display setting is "0"; fields stay hidden
    // until the screen is loaded anew.
    void hideBySettings(const std::function<QString(int)>& displaySetting);

    // The visit frequency as typed is a whole number from -32768 to 32767 (an
    // emptied field counts as 0). A half-typed number is no error while
    // typing; it is checked when the field is left or the row is stored.
    bool frequencyIsValid() const;
    // Tells the user and puts the cursor back in the field when it is not.
    bool checkFrequency();

    QWidget* widget(const QString& name) const;
    // Why a pick list could not be read; empty when all were.
    QString readError() const { return m_readError; }

private:
    void bindFields(RecordSet* companies);
    void fillPickLists(RecordSet* companies);
    bool acceptFrequencyEdit(const QVariant& value);
    QLineEdit* frequency() const;

    QWidget* m_screen;
    QGroupBox* m_frame;
    FieldBinder* m_binder = nullptr;
    RecordSet* m_companies;
    QList<QPair<QComboBox*, QLineEdit*>> m_pickLists;
    bool m_editing = false;
    QString m_readError;
    bool m_checking = false;
};

} // namespace tavrel
