/*
 * Shows one named column of a record set as a flat Qt list model, one model row per record. read
 * builds the record set and the model under the same owner and refreshes the record set at once.
 */
#include "store/PickListModel.h"

#include "store/DateText.h"

#include <QDate>

namespace tavrel {

PickListModel::PickListModel(RecordSet* records, const QString& column, QObject* parent)
    : RecordSetModel(records, parent), m_column(column)
{
}

PickListModel* PickListModel::read(Database* db, const QString& setName, const QString& sql, const QString& column,
                                   QObject* owner, QString* error)
{
    auto* records = new RecordSet(db, owner);
    records->setObjectName(setName);
    records->setRecordSource(sql);
    // A failed refresh still yields a model; its rowCount is 0, because a record set that is not
    // open reports no records.
    if (!records->refresh() && error)
        *error = records->lastError();
    return new PickListModel(records, column, owner);
}

int PickListModel::columnOfField(const QString& field) const
{
    // Only the list's own column maps to model column 0; any other field gets -1.
    return field.compare(m_column, Qt::CaseInsensitive) == 0 ? 0 : -1;
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_records ? 0 : m_records->recordCount();
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_records || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = m_records->valueAt(index.row(), m_records->columnIndex(m_column));
    // Dates are turned into display text; every other value is shown as its string form.
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

} // namespace tavrel
