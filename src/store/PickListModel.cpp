#include "PickListModel.h"

#include "DateText.h"
#include "RecordSet.h"

#include <QDate>

namespace tavrel {

PickListModel::PickListModel(RecordSet* records, const QString& column, QObject* parent)
    : QAbstractListModel(parent), m_records(records), m_column(column)
{
    connect(records, &RecordSet::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(records, &RecordSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(records, &RecordSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    connect(records, &RecordSet::valueChanged, this, [this](const QString& column) {
        if (column.compare(m_column, Qt::CaseInsensitive) == 0 && m_records->hasCurrent()) {
            const QModelIndex i = index(m_records->position());
            emit dataChanged(i, i);
        }
    });
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_records->recordCount();
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = m_records->valueAt(index.row(), m_records->columnIndex(m_column));
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

} // namespace tavrel
