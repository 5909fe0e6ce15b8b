#pragma once

#include "store/RecordSet.h"

#include <QAbstractItemModel>
#include <QPointer>

namespace tavrel {

// What every model over a record set shares: the record set's paired
// announcements become Qt's begin/end calls, so views, selection models and
// proxies see the old rows while a change is announced and the new ones
// after it. Base is the Qt model class the model is built on.
template <typename Base> class RecordSetModel : public Base
{
public:
    RecordSet* records() const { return m_records; }

protected:
    explicit RecordSetModel(RecordSet* records, QObject* parent = nullptr) : Base(parent), m_records(records)
    {
        QObject::connect(records, &RecordSet::aboutToReset, this, [this] { this->beginResetModel(); });
        QObject::connect(records, &RecordSet::rowsReset, this, [this] { this->endResetModel(); });
        QObject::connect(records, &RecordSet::rowAboutToBeInserted, this,
                         [this](int row) { this->beginInsertRows({}, row, row); });
        QObject::connect(records, &RecordSet::rowInserted, this, [this] { this->endInsertRows(); });
        QObject::connect(records, &RecordSet::rowAboutToBeRemoved, this,
                         [this](int row) { this->beginRemoveRows({}, row, row); });
        QObject::connect(records, &RecordSet::rowRemoved, this, [this] { this->endRemoveRows(); });
        QObject::connect(records, &RecordSet::valueChanged, this, [this](const QString& field) {
            const int column = columnOfField(field);
            if (column < 0 || !m_records->hasCurrent())
                return;
            const QModelIndex cell = this->index(m_records->position(), column);
            emit this->dataChanged(cell, cell);
        });
    }

    // The model's column that shows a field of the record set; -1 when the
    // model does not show it.
    virtual int columnOfField(const QString& field) const = 0;

    // A model is destroyed with its record set's owner at the latest; the
    // pointer is guarded for owners that go first.
    QPointer<RecordSet> m_records;
};

} // namespace tavrel
