#include "store/RecordSet.h"

#include "store/Database.h"
#include "store/FieldValues.h"
#include "store/RecordSetSql.h"

#include <sqlite3.h>

// The row writer: new rows, changed fields and deletes, each written to the
// updatable table as one statement with bound values.
namespace tavrel {

using recordsql::quoteIdentifier;

bool RecordSet::storePending()
{
    if (!m_open || !hasPendingEdits())
        return true;
    if (!m_db || !m_db->isOpen())
        return fail(QStringLiteral("The database is not open; the changes could not be stored."));
    return m_isNew ? writeNewRow() : writeChanges();
}

bool RecordSet::writeNewRow()
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        names << quoteIdentifier(m_columns[it.key()].originColumn);
        marks << QStringLiteral("?");
        values << it.value();
    }
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_table))
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(quoteIdentifier(m_table), names.join(", "), marks.join(", "));
    SqliteStatement insert(m_db->handle(), sql);
    if (!insert.isValid() || !insert.bindAll(values) || !insert.run())
        return fail(m_db->describe(insert.error()));
    qint64 rowId = sqlite3_last_insert_rowid(m_db->handle());
    // In a replicable database a counter key given by the engine may be moved
    // into this file's own key range; the row then lives under its new key.
    if (m_db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {rowId})
            .toInt() == 0) {
        const QVariant moved = m_db->scalar(QStringLiteral("SELECT last FROM _sync_keys WHERE tbl = ?"), {m_table});
        if (moved.isValid())
            rowId = moved.toLongLong();
    }
    m_rowIds.push_back(rowId);
    m_isNew = false;
    QVector<QVariant> stored;
    if (fetchRow(rowId, &stored)) {
        m_current = stored;
    } else {
        // The new row falls outside this record source; it stays listed
        // until the next refresh, as it was typed.
        for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
            m_current[it.key()] = it.value();
    }
    m_pending.clear();
    return true;
}

bool RecordSet::writeChanges()
{
    QStringList assignments;
    QVariantList values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        if (fieldvalue::same(it.value(), m_current[it.key()]))
            continue;
        assignments << quoteIdentifier(m_columns[it.key()].originColumn) + QStringLiteral(" = ?");
        values << it.value();
    }
    if (assignments.isEmpty()) {
        m_pending.clear();
        return true;
    }
    const qint64 rowId = m_rowIds[m_position];
    values << rowId;
    SqliteStatement update(
        m_db->handle(),
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdentifier(m_table), assignments.join(", ")));
    if (!update.isValid() || !update.bindAll(values) || !update.run())
        return fail(m_db->describe(update.error()));
    m_cache.remove(rowId);
    if (sqlite3_changes(m_db->handle()) == 0) {
        // The row was removed meanwhile; there is nothing left to store into.
        m_pending.clear();
        return fail(QStringLiteral("The row was deleted by another user; the changes to it could not be stored."));
    }
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        m_current[it.key()] = it.value();
    m_pending.clear();
    return true;
}

bool RecordSet::addNew()
{
    if (!m_open)
        return fail(QStringLiteral("The list is not open."));
    if (m_eager || m_table.isEmpty())
        return fail(QStringLiteral("Rows cannot be added to this list."));
    if (!storePending())
        return false;
    const int position = storedCount();
    emit rowAboutToBeInserted(position);
    m_isNew = true;
    m_position = position;
    m_pending.clear();
    m_current = QVector<QVariant>(m_columns.size());
    emit rowInserted(m_position);
    emit currentChanged();
    return true;
}

bool RecordSet::deleteCurrent()
{
    if (!hasCurrent())
        return fail(QStringLiteral("There is no current row to delete."));
    const int removed = m_position;
    if (m_isNew) {
        m_pending.clear();
        emit rowAboutToBeRemoved(removed);
        m_isNew = false;
    } else {
        if (m_eager)
            return fail(QStringLiteral("Rows cannot be deleted from this list."));
        const qint64 rowId = m_rowIds[m_position];
        SqliteStatement del(m_db->handle(),
                            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)));
        if (!del.isValid() || !del.bindAll({rowId}) || !del.run())
            return fail(m_db->describe(del.error()));
        // The row's edits go with it. A view told of the removal may move
        // the set to another row meanwhile: nothing of the deleted row is left
        // to store then, and the row that leaves the list is still this one.
        m_pending.clear();
        emit rowAboutToBeRemoved(removed);
        m_cache.remove(rowId);
        m_rowIds.erase(m_rowIds.begin() + removed);
    }
    m_pending.clear();
    // The row that followed becomes current before the removal is reported,
    // so whoever reads the rows then reads the new ones.
    m_position = recordCount() == 0 ? 0 : qMin(removed, recordCount() - 1);
    loadCurrent();
    emit rowRemoved(removed);
    emit currentChanged();
    return true;
}

} // namespace tavrel
