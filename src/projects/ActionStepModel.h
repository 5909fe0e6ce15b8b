#pragma once

#include "store/GridModel.h"

namespace tavrel {

// The action steps of one project in the grid: read-only until editing is
// allowed, then a step's date and text can be changed in place. A changed
// step is stored at once, as one paragraph.
class ActionStepModel : public GridModel
{
    Q_OBJECT

public:
    using GridModel::GridModel;

    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Deletes the step on the row.
    bool removeStep(int row);

private:
    bool m_editable = false;
};

} // namespace tavrel
