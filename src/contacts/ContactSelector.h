#pragma once

#include <QObject>

class QComboBox;

namespace tavrel {

class RecordSet;

// "Select a Contact..." over a long list of contacts ordered by first name
// (case ignored as SQLite's NOCASE does): typing completes the first
// contact whose name starts with the text, found by halving the list rather
// than by reading it; Enter makes it current, as does a pick in the list.
// The selector always shows the current contact.
class ContactSelector : public QObject
{
    Q_OBJECT

public:
    // The names of the list's first, last and full name columns.
    ContactSelector(QComboBox* combo, RecordSet* contacts, QString firstName, QString lastName,
                    QObject* parent = nullptr);

    // The first line whose name starts with the text (case ignored); -1 when none.
    int find(const QString& typed) const;
    // Shows the current contact.
    void showCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typeAhead(const QString& typed);
    void pick(int position);
    QString nameAt(int position) const;

    QComboBox* m_combo;
    RecordSet* m_contacts;
    QString m_firstName;
    QString m_lastName;
    bool m_showing = false;
};

} // namespace tavrel
