#pragma once

#include <QAbstractListModel>

namespace tavrel {

class RecordSet;

// A pick list over a record set: one column of every row, in the record
// set's order. A combo box shows it; binding the combo box's current text to
// another record set's column (FieldBinder) writes the choice there.
class PickListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    PickListModel(RecordSet* records, const QString& column, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    RecordSet* records() const { return m_records; }

private:
    RecordSet* m_records;
    QString m_column;
};

} // namespace tavrel
