#pragma once

#include "store/RecordSetModel.h"

#include <QAbstractTableModel>

namespace tavrel {

// A grid over a record set: every column, headed by the query's column names
// or aliases; rows are read as they scroll into view.
class GridModel : public RecordSetModel<QAbstractTableModel>
{
    Q_OBJECT

public:
    explicit GridModel(RecordSet* records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columnOfField(const QString& field) const override;
};

} // namespace tavrel
