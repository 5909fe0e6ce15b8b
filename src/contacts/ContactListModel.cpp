/*
 * Adapts the contacts record set to a one-column list whose row count is the record set's count
 * and whose rows show full names. The current row is rebuilt from its first and last name values,
 * so edits show at once. Each move of the current record repaints both the row left and the row
 * reached.
 */
#include "contacts/ContactListModel.h"

#include "contacts/ContactList.h"
#include "contacts/ContactTexts.h"
#include "store/TableColumns.h"

namespace tavrel {

ContactListModel::Columns ContactListModel::contactList()
{
    return {ContactColumns::FirstName, ContactColumns::LastName, ContactList::fullName()};
}

ContactListModel::ContactListModel(RecordSet* contacts, Columns columns, QObject* parent)
    : RecordSetModel(contacts, parent), m_columns(std::move(columns))
{
    connect(contacts, &RecordSet::currentChanged, this, &ContactListModel::currentMoved);
}

void ContactListModel::currentMoved()
{
    // The row left shows its stored name again, the row reached its name as typed.
    const int count = rowCount();
    // The row left is the one remembered at the last move. Either row may be -1, or past the end
    // after the rows changed, and is then skipped.
    for (const int row : {m_shownCurrent, m_records ? m_records->position() : -1})
        if (row >= 0 && row < count)
            emit dataChanged(index(row), index(row));
    m_shownCurrent = m_records ? m_records->position() : -1;
}

int ContactListModel::columnOfField(const QString& field) const
{
    return field.compare(m_columns.first, Qt::CaseInsensitive) == 0 ||
                   field.compare(m_columns.last, Qt::CaseInsensitive) == 0
               ? 0
               : -1;
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_records ? 0 : m_records->recordCount();
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_records || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() == m_records->position())
        return ContactTexts::fullName(m_records->value(m_columns.first).toString(),
                                      m_records->value(m_columns.last).toString());
    // Rows other than the current one read the full-name column computed by the query, looked up
    // by its name on each call.
    return m_records->valueAt(index.row(), m_records->columnIndex(m_columns.full)).toString();
}

} // namespace tavrel
