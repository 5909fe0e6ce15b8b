/*
 * Shows a record set as a flat table model, with one row per record and one column per query
 * column. Values are fetched from the record set on each data() call, and dates are turned into
 * display text only for showing.
 */
#include "store/GridModel.h"

#include "store/DateText.h"

#include <QDate>

namespace tavrel {

GridModel::GridModel(RecordSet* records, QObject* parent) : RecordSetModel(records, parent) {}

int GridModel::columnOfField(const QString& field) const
{
    // -1 stands for no column when there is no record set.
    return m_records ? m_records->columnIndex(field) : -1;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_records ? 0 : m_records->recordCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_records ? 0 : static_cast<int>(m_records->columnNames().size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_records || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = m_records->valueAt(index.row(), index.column());
    // The edit role keeps the QDate so that an editor receives a date; only the display role
    // converts it to DateText's display form.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return DateText::toDisplay(v.toDate());
    return v;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_records)
        return {};
    if (orientation == Qt::Horizontal)
        return m_records->columnNames().value(section);
    // Vertical headers count from 1: section 0 shows 1.
    return section + 1;
}

} // namespace tavrel
