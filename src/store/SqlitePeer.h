#pragma once

#include "store/SqliteStatement.h"
#include "store/SyncPeer.h"
#include "store/Transaction.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace tavrel {

class Database;

// A replica (or a master) kept in a SQLite file with the bookkeeping of
// ReplicationSchema. It keeps prepared statements on the database's handle:
// the peer must be gone before the database is closed.
class SqlitePeer : public SyncPeer
{
public:
    // The role names the points at which tests may end the process.
    explicit SqlitePeer(Database& db, const QByteArray& role = {});
    ~SqlitePeer() override;

    QString replicaId() override;
    qint64 changeCounter() override;
    qint64 receivedFrom(const QString& peer) override;
    // Changes since the counter, leaving out what came from the given peer.
    [[nodiscard]] bool collectChangesFor(const QString& peer, qint64 since, ChangeSet* changes);
    [[nodiscard]] bool collectChanges(qint64 since, ChangeSet* changes) override
    {
        return collectChangesFor({}, since, changes);
    }

    [[nodiscard]] bool begin() override;
    [[nodiscard]] bool apply(const ChangeSet& changes, const QList<ConflictRecord>& conflicts, const QString& peer,
                             qint64 peerCounter) override;
    [[nodiscard]] bool commit() override;
    void rollback() override;
    QString error() const override { return m_error; }

private:
    bool fail(const QString& error);
    bool failStatement(const SqliteStatement& statement);
    SqliteStatement& statement(const QString& sql);
    const QStringList& columns(const QString& table);
    bool hasColumn(const QString& table, const QString& column);
    // The read of one column of a row by its rowid; none for a column the
    // table lacks.
    SqliteStatement* columnRead(const QString& table, const QString& column);
    [[nodiscard]] bool readRow(const QString& table, qint64 rowId, QMap<QString, ColumnChange>* columns,
                               const Stamp& stamp);
    [[nodiscard]] bool applyRow(const RowChange& change, const QString& peer, qint64 seq);
    [[nodiscard]] bool insertRow(const RowChange& change, const QString& peer, qint64 seq);
    // Columns of rows that exist on both sides are merged in bulk: gathered
    // in a table of the connection's temporary schema, then compared with
    // the local stamps, stamped and written by a few statements.
    [[nodiscard]] bool beginMerge();
    [[nodiscard]] bool stageColumns(const RowChange& change, qint64 rowId, const Stamp& rowStamp, qint64 rowRef);
    // Gathers the columns when the row is here and not deleted; *staged says
    // whether it was.
    [[nodiscard]] bool stageIfLive(const RowChange& change, bool* staged);
    [[nodiscard]] bool mergeStaged(const QString& peer, qint64 seq);
    // Both sides write the same log row, so it is sent on like any other row.
    [[nodiscard]] bool writeConflict(const ConflictRecord& conflict, qint64 seq);

    Database& m_db;
    QByteArray m_role;
    QHash<QString, QStringList> m_columns;
    QHash<QString, QSet<QString>> m_columnSets;
    QHash<QString, SqliteStatement*> m_statements;
    // Reads by table and column, and by table.
    QHash<QString, QHash<QString, SqliteStatement*>> m_columnReads;
    QHash<QString, SqliteStatement*> m_rowReads;
    std::vector<std::unique_ptr<SqliteStatement>> m_owned;
    // The statements that gather a received row's columns, kept at hand as
    // they run for every row.
    SqliteStatement* m_stageAtHint = nullptr;
    SqliteStatement* m_stageById = nullptr;
    std::unique_ptr<Transaction> m_transaction;
    int m_staged = 0;
    QString m_error;
};

} // namespace tavrel
