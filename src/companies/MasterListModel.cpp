/*
 * Shows a RecordSet as one column of values, with an extra new-row line after the last record, so
 * rowCount is recordCount plus one. setData sends a commit on that line to addValue and a commit
 * on a value row to changeValue; both store at once through storePending. Commits are accepted
 * only after setEditable(true), and the column heading comes from setHeading.
 */
#include "companies/MasterListModel.h"

#include "store/TableColumns.h"

namespace tavrel {

MasterListModel::MasterListModel(RecordSet* records, QObject* parent) : RecordSetModel(records, parent) {}

void MasterListModel::setEditable(bool editable)
{
    // Nothing is emitted; views pick up the new flags the next time they ask for them.
    m_editable = editable;
}

void MasterListModel::setHeading(const QString& heading)
{
    m_heading = heading;
    // Only section 0 exists, so only its header is announced as changed.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int MasterListModel::newRowLine() const
{
    // A closed record set has no values, so the new-row line is row 0.
    return m_records && m_records->isOpen() ? m_records->recordCount() : 0;
}

int MasterListModel::columnOfField(const QString& field) const
{
    return field.compare(MasterColumns::Value, Qt::CaseInsensitive) == 0 ? 0 : -1;
}

int MasterListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_records || !m_records->isOpen())
        return 0;
    // With 3 records, rows 0 to 2 are values and row 3 is the new-row line.
    return m_records->recordCount() + 1;
}

int MasterListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant MasterListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_records || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The new-row line shows an empty text.
    if (index.row() >= newRowLine())
        return QString();
    return m_records->valueAt(index.row(), 0).toString();
}

Qt::ItemFlags MasterListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant MasterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Vertical headers number value rows from 1 and mark the new-row line with "*", e.g. 1, 2, 3,
    // * for three values.
    if (orientation == Qt::Horizontal)
        return section == 0 ? QVariant(m_heading) : QVariant();
    // The new-row line is marked as data sheets mark it.
    return section == newRowLine() ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
}

bool MasterListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_editable || !m_records || index.column() != 0)
        return false;
    const QString text = value.toString().trimmed();
    // Trimming comes first, so a value of only blanks counts as empty and is refused.
    if (text.isEmpty())
        return false;
    // Row 3 of three values adds a new record; rows 0 to 2 change an existing one.
    return index.row() >= newRowLine() ? addValue(text) : changeValue(index.row(), text);
}

bool MasterListModel::addValue(const QString& value)
{
    if (!m_records->addNew())
        return false;
    if (m_records->setValue(MasterColumns::Value, value) && m_records->storePending())
        return true;
    // A row that could not be stored does not stay behind as an empty line.
    [[maybe_unused]] const bool dropped = m_records->deleteCurrent();
    return false;
}

bool MasterListModel::changeValue(int row, const QString& value)
{
    if (!m_records->moveTo(row))
        return false;
    // An unchanged value writes nothing and still counts as a success.
    if (m_records->value(MasterColumns::Value).toString() == value)
        return true;
    return m_records->setValue(MasterColumns::Value, value) && m_records->storePending();
}

} // namespace tavrel
