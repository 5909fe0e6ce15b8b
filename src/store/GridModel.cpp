#include "GridModel.h"

#include "DateText.h"
#include "RecordSet.h"

#include <QDate>

namespace tavrel {

GridModel::GridModel(RecordSet* records, QObject* parent) : QAbstractTableModel(parent), m_records(records)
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
        if (!m_records->hasCurrent())
            return;
        const QModelIndex i = index(m_records->position(), m_records->columnIndex(column));
        emit dataChanged(i, i);
    });
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_records->recordCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records->columnNames().size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = m_records->valueAt(index.row(), index.column());
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return DateText::toDisplay(v.toDate());
    return v;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_records->columnNames().value(section);
    return section + 1;
}

} // namespace tavrel
