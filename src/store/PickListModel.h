#pragma once

#include "store/RecordSetModel.h"

#include <QAbstractListModel>

namespace tavrel {

// A pick list over a record set: one column of every row, in the record
// set's order. A combo box shows it; binding the combo box's current text to
// another record set's column (FieldBinder) writes the choice there.
class PickListModel : public RecordSetModel<QAbstractListModel>
{
    Q_OBJECT

public:
    PickListModel(RecordSet* records, const QString& column, QObject* parent = nullptr);

    // A pick list read now from its own record set (named setName, on the
    // query sql), both owned by owner. A list that could not be read is
    // empty, and *error says why; *error is left alone otherwise.
    static PickListModel* read(Database* db, const QString& setName, const QString& sql, const QString& column,
                               QObject* owner, QString* error);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    int columnOfField(const QString& field) const override;

private:
    QString m_column;
};

} // namespace tavrel
