#pragma once

#include "store/RecordSetModel.h"

#include <QAbstractListModel>

namespace tavrel {

// The contact list: each row's FullName. The current row shows its name as
// it is being typed (a new contact too), since FullName is only computed
// when the row is read from the database.
class ContactListModel : public RecordSetModel<QAbstractListModel>
{
    Q_OBJECT

public:
    explicit ContactListModel(RecordSet* contacts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    int columnOfField(const QString& field) const override;

private:
    void currentMoved();

    int m_shownCurrent = -1;
};

} // namespace tavrel
