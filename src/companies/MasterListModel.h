#pragma once

#include "store/RecordSetModel.h"

#include <QAbstractTableModel>

namespace tavrel {

// The one-column grid of a master list: its values, then a new-row line
// where a value typed in becomes a new row. Values are stored trimmed as
// soon as they are committed. A pick list offers every row of its master
// table, so an empty value is never stored: committed on the new-row line it
// adds nothing, on an existing row it leaves the value as it was.
class MasterListModel : public RecordSetModel<QAbstractTableModel>
{
    Q_OBJECT

public:
    MasterListModel(RecordSet* records, QObject* parent = nullptr);

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setHeading(const QString& heading);

    // The row of the new-row line, after the values.
    int newRowLine() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columnOfField(const QString& field) const override;

private:
    bool addValue(const QString& value);
    bool changeValue(int row, const QString& value);

    bool m_editable = false;
    QString m_heading;
};

} // namespace tavrel
