#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

namespace tavrel {

// A version stamp: a Lamport counter and the replica that wrote. Every
// replica orders two stamps the same way, so all of them pick the same winner.
struct Stamp
{
    qint64 version = 0;
    QString replica;

    bool operator<(const Stamp& other) const
    {
        return version != other.version ? version < other.version : replica < other.replica;
    }
    bool operator==(const Stamp& other) const = default;
};

struct ColumnChange
{
    QVariant value;
    Stamp stamp;
};

// What changed in one row since a peer last heard of it: a tombstone, a whole
// new row, or some of its columns.
struct RowChange
{
    QString uuid;
    QString table;
    bool deleted = false;
    bool whole = false;
    Stamp stamp; // when the row was made, or deleted
    QMap<QString, ColumnChange> columns;
    // The rowid of the row's bookkeeping on the side that sent it. Files made
    // from one another share these for the rows they had then, so the other
    // side tries it before looking the id up; it is checked against the id.
    qint64 rowRef = 0;
};

class ChangeSet
{
public:
    void add(RowChange change)
    {
        m_index.insert(change.uuid, static_cast<int>(m_rows.size()));
        m_rows.push_back(std::move(change));
    }
    void reserve(int rows)
    {
        m_rows.reserve(static_cast<size_t>(rows));
        m_index.reserve(rows);
    }
    const RowChange* find(const QString& uuid) const
    {
        const auto it = m_index.constFind(uuid);
        return it == m_index.constEnd() ? nullptr : &m_rows[*it];
    }
    const std::vector<RowChange>& rows() const { return m_rows; }
    int size() const { return static_cast<int>(m_rows.size()); }
    qint64 highestVersion() const
    {
        qint64 v = 0;
        for (const RowChange& r : m_rows) {
            v = qMax(v, r.stamp.version);
            for (const ColumnChange& c : r.columns)
                v = qMax(v, c.stamp.version);
        }
        return v;
    }

private:
    std::vector<RowChange> m_rows;
    QHash<QString, int> m_index;
};

// One conflict of an exchange, written to the conflict log of both sides.
struct ConflictRecord
{
    QString table;
    QString rowUuid;
    QString column; // empty for an edit against a delete
    QString kind;
    QString valueA, valueB;
    Stamp stampA, stampB;
    QString winner;
    QString time; // UTC, ISO; the same on both sides
};

} // namespace tavrel
