/*
 * Makes only the date and text cells of the steps grid editable, and only while editing is
 * allowed. An accepted edit moves the record set to the edited row, writes the value and stores it
 * at once, then tells the view that one cell changed.
 */
#include "projects/ActionStepModel.h"

#include "projects/ProjectTexts.h"

#include <QDate>

namespace tavrel {

namespace {

// The grid shows the step's date and text; the keys that follow stay hidden.
constexpr int kDateColumn = 0;
constexpr int kTextColumn = 1;

} // namespace

Qt::ItemFlags ActionStepModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = GridModel::flags(index);
    if (m_editable && (index.column() == kDateColumn || index.column() == kTextColumn))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ActionStepModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    RecordSet* steps = records();
    if (!m_editable || role != Qt::EditRole || !index.isValid() || !steps)
        return false;
    QVariant stored;
    // A value that is not a valid date is refused before the record set is moved or touched.
    if (index.column() == kDateColumn) {
        // A step always has a date.
        if (value.typeId() != QMetaType::QDate || !value.toDate().isValid())
            return false;
        stored = value;
    } else if (index.column() == kTextColumn) {
        stored = ProjectTexts::oneLine(value.toString());
    } else {
        return false;
    }
    if (!steps->moveTo(index.row()))
        return false;
    // The model column's position picks the record set column by name, so the grid's columns must
    // stay in the record set's order.
    const QString column = steps->columnNames().value(index.column());
    if (!steps->setValue(column, stored) || !steps->storePending())
        return false;
    emit dataChanged(index, index);
    return true;
}

bool ActionStepModel::removeStep(int row)
{
    RecordSet* steps = records();
    return m_editable && steps && steps->moveTo(row) && steps->deleteCurrent();
}

} // namespace tavrel
