#pragma once

#include "store/ChangeSet.h"

#include <QList>
#include <QString>

namespace tavrel {

// One side of an exchange. The replica and a master kept in a file are
// SQLite files; another master (a database server) can join by implementing
// the same operations, without any change to the replicas.
class SyncPeer
{
public:
    virtual ~SyncPeer() = default;

    virtual QString replicaId() = 0;
    // The local change counter: every change gets a higher number than the last.
    virtual qint64 changeCounter() = 0;
    // How far the given peer's changes have been received here.
    virtual qint64 receivedFrom(const QString& peer) = 0;
    [[nodiscard]] virtual bool collectChanges(qint64 since, ChangeSet* changes) = 0;

    // Applies the other side's changes and the conflicts, and records how far
    // that side has been received, all in one transaction left open until
    // commit() or rollback().
    [[nodiscard]] virtual bool begin() = 0;
    [[nodiscard]] virtual bool apply(const ChangeSet& changes, const QList<ConflictRecord>& conflicts,
                                     const QString& peer, qint64 peerCounter) = 0;
    [[nodiscard]] virtual bool commit() = 0;
    virtual void rollback() = 0;

    virtual QString error() const = 0;
};

} // namespace tavrel
