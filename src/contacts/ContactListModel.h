#pragma once

#include "store/RecordSetModel.h"

#include <QAbstractListModel>

namespace tavrel {

// The contact list: each row's full name. The current row shows its name as
// it is being typed (a new contact too), since the full name is only
// computed when the row is read from the database.
class ContactListModel : public RecordSetModel<QAbstractListModel>
{
    Q_OBJECT

public:
    // The names of the list's columns of first, last and full name.
    struct Columns
    {
        QString first;
        QString last;
        QString full;
    };
    // The contact screen's list (ContactList).
    static Columns contactList();

    explicit ContactListModel(RecordSet* contacts, QObject* parent = nullptr)
        : ContactListModel(contacts, contactList(), parent)
    {
    }
    ContactListModel(RecordSet* contacts, Columns columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    int columnOfField(const QString& field) const override;

private:
    void currentMoved();

    Columns m_columns;
    int m_shownCurrent = -1;
};

} // namespace tavrel
