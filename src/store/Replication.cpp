#include "store/Replication.h"

#include "store/ConflictFinder.h"
#include "store/Database.h"
#include "store/MasterLock.h"
#include "store/ReplicationFiles.h"
#include "store/ReplicationSchema.h"
#include "store/SqlitePeer.h"
#include "store/SyncCrashPoint.h"
#include "store/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

// The exchange between a replica and its master, and the check of a file.
namespace tavrel {

using namespace replicationfiles;

namespace {

// How long an exchange waits for another one on the same master to finish.
constexpr int kLockWaitMilliseconds = 10000;
constexpr int kCacheKilobytes = 128 * 1024;
// The engine maps at most about 2 GB of a file; the rest is read as usual.
constexpr qint64 kMappedBytes = 0x7fff0000;

// A master is written in place with a rollback journal and a full flush at
// every commit: a write-ahead log needs shared memory, which file shares do
// not give, so a master found in that mode is switched back first.
bool useRollbackJournal(Database& db, QString* error)
{
    const QString mode = db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
    if (mode != QLatin1String("delete") &&
        db.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString().toLower() != QLatin1String("delete")) {
        *error = QStringLiteral("The master database %1 uses a write-ahead log and is open in another program, so it "
                                "cannot be switched back to a rollback journal. Close the other programs and "
                                "synchronise again.")
                     .arg(db.path());
        return false;
    }
    if (!db.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        *error = db.lastError();
        return false;
    }
    return true;
}

// A replica is synchronised only with the master it was made from. Replicas
// made before the master was named in them are recognised by the master
// being their only peer, and are named now.
bool belongsTo(Database& replicaDb, const QString& replica, const QString& masterId, const QString& master,
               QString* error)
{
    const QString named = Replication::property(replicaDb, QStringLiteral("Master"));
    const bool known =
        named.isEmpty()
            ? replicaDb.scalar(QStringLiteral("SELECT count(*) FROM _sync_peers WHERE peer = ?"), {masterId}).toInt() >
                  0
            : named == masterId;
    if (!known) {
        *error = QStringLiteral("The replica %1 was not made from the master database %2 but from another one; they "
                                "cannot be synchronised. Make a new replica from %2.")
                     .arg(replica, master);
        return false;
    }
    if (named.isEmpty() &&
        !replicaDb.exec(QStringLiteral("INSERT INTO _sync_props (name, value) VALUES ('Master', ?)"), {masterId})) {
        *error = replicaDb.lastError();
        return false;
    }
    return true;
}

} // namespace

bool Replication::synchronise(const QString& replicaPath, const QString& masterPath, SyncReport* report, QString* error)
{
    SyncReport ignored;
    if (!report)
        report = &ignored;
    *report = SyncReport();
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
    // The exchange edits the master in place; the lock file keeps other
    // exchanges and replica creation out meanwhile. Other programs may go on
    // reading and writing the master: the engine's own locks order them.
    MasterLock lock(master);
    if (!lock.acquire(kLockWaitMilliseconds, &report->note, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("The master database %1 is being synchronised by another user%2. Try again in a "
                                    "few minutes.")
                         .arg(master, MasterLock::holderText(MasterLock::lockPathFor(master)));
        return false;
    }
    // Left by the exchanges that worked on a copy of the master.
    removeStaleReplacements(master);

    Database masterDb, replicaDb;
    if (!masterDb.open(master)) {
        *error = masterDb.lastError();
        return false;
    }
    if (!useRollbackJournal(masterDb, error))
        return false;
    if (!isReplicable(masterDb)) {
        *error = QStringLiteral("The database %1 is not replicable.").arg(master);
        return false;
    }
    if (!replicaDb.open(replica)) {
        *error = replicaDb.lastError();
        return false;
    }
    if (!isReplicable(replicaDb)) {
        *error = QStringLiteral("The database %1 is not a replica.").arg(replica);
        return false;
    }
    // Room for every page the exchange changes: with a rollback journal a
    // full cache is spilled to the file mid-transaction, with a flush of the
    // journal each time.
    // An exchange reads many pages of the bookkeeping once each, in no order:
    // from a local disk they are read through a memory map, without a copy
    // into the cache.
    // Both only make the exchange faster: one refused is not an error.
    for (Database* db : {&masterDb, &replicaDb}) {
        static_cast<void>(db->exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKilobytes)));
        if (isOnLocalDisk(db->path()))
            static_cast<void>(db->exec(QStringLiteral("PRAGMA mmap_size=%1").arg(kMappedBytes)));
    }
    QElapsedTimer exchange;
    exchange.start();
    // Declared after the databases, so the peers' statements are gone before
    // the files are closed.
    SqlitePeer local(replicaDb, "replica");
    SqlitePeer remote(masterDb, "master");
    auto failWith = [&](const QString& text) {
        *error = text;
        remote.rollback();
        local.rollback();
        return false;
    };
    // Both write locks first, so a busy file fails here and not halfway.
    if (!local.begin())
        return failWith(local.error());
    if (!remote.begin())
        return failWith(remote.error());
    // Files made by an earlier version get the bookkeeping this one keeps.
    bool replicaUpgraded = false, masterUpgraded = false;
    if (!ReplicationSchema::upgrade(replicaDb, &replicaUpgraded))
        return failWith(replicaDb.lastError());
    if (!ReplicationSchema::upgrade(masterDb, &masterUpgraded))
        return failWith(masterDb.lastError());
    const QString localId = local.replicaId();
    const QString remoteId = remote.replicaId();
    if (localId == remoteId)
        return failWith(QStringLiteral("The replica and the master are the same database."));
    QString ownership;
    if (!belongsTo(replicaDb, replica, remoteId, master, &ownership))
        return failWith(ownership);
    const qint64 localCounter = local.changeCounter();
    const qint64 remoteCounter = remote.changeCounter();
    // A replica put back from an old backup counts its changes from where
    // the backup stood, below what the master already has from it: the
    // changes it makes now would be taken for ones already sent.
    if (remote.receivedFrom(localId) > localCounter)
        return failWith(QStringLiteral("The replica %1 is older than what the master %2 already received from it; "
                                       "it may have been restored from a backup. Changes made in it now could never "
                                       "reach the master. Create a new replica.")
                            .arg(replica, master));
    ChangeSet toMaster, toReplica;
    if (!local.collectChangesFor(remoteId, remote.receivedFrom(localId), &toMaster))
        return failWith(local.error());
    if (!remote.collectChangesFor(localId, local.receivedFrom(remoteId), &toReplica))
        return failWith(remote.error());
    const QList<ConflictRecord> conflicts = findConflicts(toMaster, toReplica);
    if (toMaster.size() == 0 && toReplica.size() == 0) {
        // Nothing to exchange: neither file is written, so nothing is flushed
        // to the share either, unless its bookkeeping was brought up to date.
        // Cursors left where they were only mean that the same rows are
        // passed over again next time.
        auto notUpgraded = [](const QString& path, const QString& reason) {
            return QStringLiteral("Nothing had to be exchanged, but the synchronisation data of %1 could not be "
                                  "brought up to date (%2). Synchronise again.")
                .arg(path, reason);
        };
        if (masterUpgraded && !remote.commit())
            return failWith(notUpgraded(master, remote.error()));
        remote.rollback();
        if (replicaUpgraded && !local.commit()) {
            *error = notUpgraded(replica, local.error());
            return false;
        }
        local.rollback();
        report->exchangeMilliseconds = exchange.elapsed();
        report->totalMilliseconds = total.elapsed();
        return true;
    }
    if (!local.apply(toReplica, conflicts, remoteId, remoteCounter))
        return failWith(local.error());
    if (!remote.apply(toMaster, conflicts, localId, localCounter))
        return failWith(remote.error());
    const qint64 exchangeTime = exchange.elapsed();
    syncCrashPoint("applied");
    // The master first: a kill between the two commits leaves the master
    // ahead, and the next exchange sends the replica what it missed; the
    // stamps and cursors make receiving a change twice harmless.
    if (!remote.commit())
        return failWith(remote.error());
    syncCrashPoint("master-committed");
    if (!local.commit()) {
        *error = local.error() + QStringLiteral(" The master was updated; synchronise again to finish.");
        return false;
    }
    syncCrashPoint("replica-committed");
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
    // The engine takes an empty file for an empty database, which would pass
    // its own check.
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0) {
        *report = QStringLiteral("The file %1 is empty: it is not a database.").arg(info.absoluteFilePath());
        return false;
    }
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
