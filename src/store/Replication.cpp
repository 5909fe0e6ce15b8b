#include "Replication.h"

#include "ConflictFinder.h"
#include "Database.h"
#include "ReplicationFiles.h"
#include "ReplicationSchema.h"
#include "SqlitePeer.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <csignal>
#include <memory>

// The exchange between a replica and its master, and the check of a file.
namespace tavrel {

using namespace replicationfiles;

namespace {

// Tests end the process here, as a killed program would, to prove that every
// point of an exchange leaves both files whole.
void crashPoint(const char* name)
{
    static const QByteArray at = qgetenv("TAVREL_SYNC_CRASH_AT");
    if (!at.isEmpty() && at == name)
        ::raise(SIGKILL);
}

} // namespace

bool Replication::synchronise(const QString& replicaPath, const QString& masterPath, SyncReport* report, QString* error)
{
    SyncReport ignored;
    if (!report)
        report = &ignored;
    const QString master = QFileInfo(masterPath).absoluteFilePath();
    const QString replica = QFileInfo(replicaPath).absoluteFilePath();
    if (!QFileInfo(master).isFile()) {
        *error = QStringLiteral("The master database %1 cannot be found.").arg(master);
        return false;
    }
    if (master == replica) {
        *error = QStringLiteral("The replica and the master are the same file.");
        return false;
    }
    QElapsedTimer total;
    total.start();
    QLockFile lock(master + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // only a lock whose owner has died is broken
    if (!lock.tryLock(10000)) {
        *error = QStringLiteral("The master database %1 is being synchronised by another user. Try again in a "
                                "few minutes.")
                     .arg(master);
        return false;
    }

    // One working copy per replica, so an exchange that was killed leaves at
    // most this one file, which the next exchange reuses.
    ScratchFile copy(QFileInfo(replica).absoluteDir().filePath(
        QStringLiteral(".%1.sync-master").arg(QFileInfo(replica).fileName())));
    QFile::remove(copy.path() + QStringLiteral("-journal"));
    // Under the lock no other exchange is writing beside the master: a
    // half-copied master left by a killed one is removed.
    removeStaleReplacements(master);
    QByteArray masterStamp;
    {
        Database source;
        if (!source.open(master)) {
            *error = source.lastError();
            return false;
        }
        if (!isReplicable(source)) {
            *error = QStringLiteral("The database %1 is not replicable.").arg(master);
            return false;
        }
        // A read transaction holds the file still while it is copied.
        Transaction snapshot(source, Transaction::Mode::Read);
        if (!snapshot.isActive()) {
            *error = source.lastError();
            return false;
        }
        masterStamp = fileStamp(master);
        // Nobody can write while the read lock is held, so a plain copy of the
        // file is a consistent snapshot, and the fastest one.
        if (!copyFile(master, copy.path(), error))
            return false;
    }
    crashPoint("copied");

    Database replicaDb, copyDb;
    if (!replicaDb.open(replica) || !copyDb.open(copy.path())) {
        *error = replicaDb.isOpen() ? copyDb.lastError() : replicaDb.lastError();
        return false;
    }
    if (!isReplicable(replicaDb)) {
        *error = QStringLiteral("The database %1 is not a replica.").arg(replica);
        return false;
    }
    QElapsedTimer exchange;
    exchange.start();
    // The working copy's peer goes before the copy is closed: its prepared
    // statements would otherwise keep the connection, and the descriptor of
    // the removed file, open for the rest of the program.
    SqlitePeer local(replicaDb);
    auto remotePeer = std::make_unique<SqlitePeer>(copyDb);
    SqlitePeer& remote = *remotePeer;
    auto failWith = [&](const QString& text) {
        *error = text;
        local.rollback();
        if (remotePeer)
            remotePeer->rollback();
        return false;
    };
    if (!local.begin())
        return failWith(local.error());
    if (!remote.begin())
        return failWith(remote.error());
    const QString localId = local.replicaId();
    const QString remoteId = remote.replicaId();
    if (localId == remoteId)
        return failWith(QStringLiteral("The replica and the master are the same database."));
    const qint64 localCounter = local.changeCounter();
    const qint64 remoteCounter = remote.changeCounter();
    ChangeSet toMaster, toReplica;
    if (!local.collectChangesFor(remoteId, remote.receivedFrom(localId), &toMaster))
        return failWith(local.error());
    if (!remote.collectChangesFor(localId, local.receivedFrom(remoteId), &toReplica))
        return failWith(remote.error());
    const QList<ConflictRecord> conflicts = findConflicts(toMaster, toReplica);
    if (!local.apply(toReplica, conflicts, remoteId, remoteCounter))
        return failWith(local.error());
    if (!remote.apply(toMaster, conflicts, localId, localCounter))
        return failWith(remote.error());
    const qint64 exchangeTime = exchange.elapsed();
    crashPoint("applied");
    if (!remote.commit())
        return failWith(remote.error());
    remotePeer.reset();
    if (!copyDb.close())
        return failWith(copyDb.lastError());
    QString checkError;
    if (!integrityOk(copy.path(), &checkError))
        return failWith(checkError);
    crashPoint("checked");

    // The master must not have changed since it was copied, or those
    // changes would be lost by the replacement.
    if (fileStamp(master) != masterStamp)
        return failWith(QStringLiteral("The master database was changed by another program during the "
                                       "synchronisation; nothing was changed. Please synchronise again."));
    if (!replaceFile(copy.path(), master, error))
        return failWith(*error);
    crashPoint("replaced");
    if (!local.commit()) {
        *error = local.error() + QStringLiteral(" The master was updated; synchronise again to finish.");
        return false;
    }
    crashPoint("committed");
    report->sent = toMaster.size();
    report->received = toReplica.size();
    report->conflicts = static_cast<int>(conflicts.size());
    report->exchangeMilliseconds = exchangeTime;
    report->totalMilliseconds = total.elapsed();
    return true;
}

bool Replication::check(const QString& path, QString* report)
{
    QStringList lines;
    Database db;
    if (!db.open(path)) {
        *report = db.lastError();
        return false;
    }
    const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    lines << QStringLiteral("integrity: %1").arg(integrity);
    const bool replicable = isReplicable(db);
    lines << QStringLiteral("replicable: %1").arg(replicable ? "yes" : "no");
    if (ReplicationSchema::isInstalled(db)) {
        lines << QStringLiteral("replica id: %1").arg(db.scalar("SELECT replica FROM _sync_state").toString());
        lines << QStringLiteral("replica number: %1").arg(db.scalar("SELECT number FROM _sync_state").toLongLong());
        const QString description = property(db, QStringLiteral("Description"));
        lines
            << QStringLiteral("description: %1").arg(description.isEmpty() ? QStringLiteral("(master)") : description);
        lines << QStringLiteral("change counter: %1").arg(db.scalar("SELECT seq FROM _sync_state").toLongLong());
        lines << QStringLiteral("rows tracked: %1")
                     .arg(db.scalar("SELECT count(*) FROM _sync_rows WHERE deleted = 0").toLongLong());
        lines << QStringLiteral("deleted rows remembered: %1")
                     .arg(db.scalar("SELECT count(*) FROM _sync_rows WHERE deleted = 1").toLongLong());
        lines << QStringLiteral("conflicts logged: %1")
                     .arg(db.scalar("SELECT count(*) FROM _sync_conflicts").toLongLong());
        lines << QStringLiteral("peers: %1").arg(db.scalar("SELECT count(*) FROM _sync_peers").toLongLong());
    }
    *report = lines.join(QLatin1Char('\n'));
    return integrity == QLatin1String("ok");
}

} // namespace tavrel
