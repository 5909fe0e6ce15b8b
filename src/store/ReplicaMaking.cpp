/*
 * Marks a database replicable and produces replica files from it. createReplica checks the master
 * file, locks it and opens it exclusively, and refuses non-shared databases and replicas. It then
 * installs the replication schema and calls copyReplica. copyReplica reserves a replica number on
 * the master and copies the database into a temporary file beside the target. It gives the copy
 * its own identity and peer list, records the new replica as a peer of the master, and backs up
 * any existing target. Only then does the copy take the target's place.
 */
#include "store/Replication.h"

#include "store/AtomicFile.h"
#include "store/BlankDatabase.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/MasterLock.h"
#include "store/ReplicationFiles.h"
#include "store/ReplicationSchema.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

// Making a database replicable and making replicas of it.
namespace tavrel {

using namespace replicationfiles;

namespace {

bool setProperty(Database& db, const QString& name, const QString& value)
{
    // This is an upsert on name: setting an existing property replaces its value, so each name has
    // one row.
    return db.exec(QStringLiteral("INSERT INTO _sync_props (name, value) VALUES (?, ?) "
                                  "ON CONFLICT (name) DO UPDATE SET value = excluded.value"),
                   {name, value});
}

// Replica numbers, and with them the key ranges, are handed out by the
// master alone; a replica made from a replica would share its parent's.
bool refuseReplicaOfReplica(Database& db, QString* error)
{
    // copyReplica sets both Master and Description on each replica it makes, and either one marks
    // a replica. property returns empty text when _sync_props is missing, so a database never made
    // replicable passes.
    if (Replication::property(db, QStringLiteral("Master")).isEmpty() &&
        Replication::property(db, QStringLiteral("Description")).isEmpty())
        return true;
    *error = QStringLiteral("The database %1 is itself a replica. Make the new replica from the master database.")
                 .arg(db.path());
    return false;
}

bool refuseOwnTarget(const QString& master, const QString& target, QString* error)
{
    // Absolute paths make "a.db" and its full path count as the same file.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(master).absoluteFilePath())
        return true;
    *error = QStringLiteral("A replica cannot replace its own master.");
    return false;
}

} // namespace

QString Replication::property(Database& db, const QString& name)
{
    if (!db.tableExists(QStringLiteral("_sync_props")))
        return {};
    return db.scalar(QStringLiteral("SELECT value FROM _sync_props WHERE name = ?"), {name}).toString();
}

bool Replication::isReplicable(Database& db)
{
    return ReplicationSchema::isInstalled(db) && property(db, QStringLiteral("Replicable")) == QLatin1String("T");
}

bool Replication::makeReplicable(Database& db, QString* error)
{
    if (!db.isOpen()) {
        *error = QStringLiteral("The database is not open.");
        return false;
    }
    if (!ReplicationSchema::install(db) || !setProperty(db, QStringLiteral("Replicable"), QStringLiteral("T"))) {
        *error = db.lastError();
        return false;
    }
    return true;
}

bool Replication::copyReplica(Database& master, const QString& path, QString* error, QString* backupPath)
{
    if (!isReplicable(master)) {
        *error = QStringLiteral("The database %1 is not replicable.").arg(master.path());
        return false;
    }
    const QString target = QFileInfo(path).absoluteFilePath();
    if (!refuseOwnTarget(master.path(), target, error) || !refuseReplicaOfReplica(master, error))
        return false;
    // The replica is made beside the target under a name of its own and only
    // then renamed over it: a failure or a kill leaves the old file whole.
    AtomicFile out(target);
    if (!out.open(error))
        return false;
    const QString partial = out.temporaryPath();

    // The replica's number, and so its key range, is handed out by the master.
    int number = 0;
    {
        Transaction transaction(master);
        if (!transaction.isActive()) {
            *error = master.lastError();
            return false;
        }
        // The number is read and advanced in one transaction, so two copies cannot take the same
        // number. With no row yet, the number is 1 and 2 is stored. A failure after the commit
        // leaves the number spent.
        const QVariant next = master.scalar(
            QStringLiteral("SELECT IFNULL((SELECT value FROM _sync_props WHERE name = 'NextReplicaNumber'), 1)"));
        number = next.toInt();
        if (!next.isValid() || !setProperty(master, QStringLiteral("NextReplicaNumber"), QString::number(number + 1)) ||
            !transaction.commit()) {
            *error = master.lastError();
            return false;
        }
    }
    if (!copyDatabase(master.handle(), partial, error))
        return false;
    // These are read after the copy. The replica lists this counter as received from the master,
    // and the master stores the same counter in its peer row for the replica below.
    const QString masterId = master.scalar(QStringLiteral("SELECT replica FROM _sync_state")).toString();
    const qint64 masterCounter = master.scalar(QStringLiteral("SELECT seq FROM _sync_state")).toLongLong();
    const QString replicaId = QUuid::createUuid().toString(QUuid::Id128);
    {
        Database replica;
        if (!replica.open(partial)) {
            *error = replica.lastError();
            return false;
        }
        Transaction transaction(replica);
        // The copy takes a new id and the reserved number, and clears applying. It forgets the
        // master's key records and peers, and lists the master as its only peer. It drops
        // NextReplicaNumber and gains the Master and Description properties that
        // refuseReplicaOfReplica checks. Any failed step stops the chain before the commit.
        const bool ok =
            transaction.isActive() &&
            replica.exec(QStringLiteral("UPDATE _sync_state SET replica = ?, number = ?, applying = 0"),
                         {replicaId, number}) &&
            replica.exec(QStringLiteral("DELETE FROM _sync_keys")) &&
            replica.exec(QStringLiteral("DELETE FROM _sync_peers")) &&
            replica.exec(QStringLiteral("INSERT INTO _sync_peers (peer, received) VALUES (?, ?)"),
                         {masterId, masterCounter}) &&
            replica.exec(QStringLiteral("DELETE FROM _sync_props WHERE name = 'NextReplicaNumber'")) &&
            setProperty(replica, QStringLiteral("Description"), QStringLiteral("Replica of ") + master.path()) &&
            setProperty(replica, QStringLiteral("Master"), masterId) && transaction.commit();
        if (!ok) {
            *error = replica.lastError();
            return false;
        }
        // A close that fails counts as a failure before anything is moved into place.
        if (!replica.close()) {
            *error = replica.lastError();
            return false;
        }
    }
    // The master has everything the replica starts with.
    if (!master.exec(QStringLiteral("INSERT INTO _sync_peers (peer, received) VALUES (?, ?) "
                                    "ON CONFLICT (peer) DO UPDATE SET received = excluded.received"),
                     {replicaId, masterCounter})) {
        *error = master.lastError();
        return false;
    }
    // A file already there may hold work never synchronised: a copy of it is
    // kept in the Backups folder beside it before it is replaced.
    if (QFileInfo::exists(target)) {
        // For shop.db, the name is "shop before replica " followed by the current time to the
        // second and ".db", in the folder from backupFolderBeside.
        const QString backup = QDir(backupFolderBeside(target))
                                   .filePath(QStringLiteral("%1 before replica %2.db")
                                                 .arg(QFileInfo(target).completeBaseName(),
                                                      Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        // A backup of the same name, made within the same second, is removed first.
        QFile::remove(backup);
        // When the backup cannot be made, the target is left as it was.
        if (!copyFile(target, backup, error)) {
            *error = QStringLiteral("The existing file %1 could not be kept as a backup; nothing was replaced. (%2)")
                         .arg(target, *error);
            return false;
        }
        if (backupPath)
            *backupPath = backup;
    }
    QString reason;
    // Only here does the finished copy take the target's place.
    if (!out.commit(&reason)) {
        *error = QStringLiteral("The replica could not be written to %1: %2").arg(target, reason);
        return false;
    }
    return true;
}

bool Replication::createReplica(const QString& masterPath, const QString& replicaPath, QString* error,
                                QString* backupPath)
{
    const QString master = QFileInfo(masterPath).absoluteFilePath();
    if (!QFileInfo(master).isFile()) {
        *error = QStringLiteral("The database file %1 does not exist.").arg(master);
        return false;
    }
    // Refused before anything is changed, the master made replicable included.
    if (!refuseOwnTarget(master, replicaPath, error))
        return false;
    MasterLock lock(master);
    QString note;
    // If the lock is refused without a reason of its own, the master is reported as being
    // synchronised by someone else.
    if (!lock.acquire(0, &note, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("The master database %1 is in use by another user (it is being synchronised).")
                         .arg(master);
        return false;
    }
    Database db;
    if (!db.open(master, Database::OpenMode::Exclusive)) {
        *error = db.lastError();
        return false;
    }
    // Each step runs only if the one before succeeded, so a non-shared or replica database is
    // refused before makeReplicable changes anything.
    return BlankDatabase::isSharedDatabase(db, error) && refuseReplicaOfReplica(db, error) &&
           makeReplicable(db, error) && copyReplica(db, replicaPath, error, backupPath);
}

} // namespace tavrel
