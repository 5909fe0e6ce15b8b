#pragma once

#include <QString>

namespace tavrel {

class Database;

// What one synchronisation did.
struct SyncReport
{
    int sent = 0;      // rows the replica sent to the master
    int received = 0;  // rows the replica received
    int conflicts = 0; // conflicts written to the log
    // Time spent finding and applying the changes, and in all (the rest is
    // the lock, opening the files and committing them).
    qint64 exchangeMilliseconds = 0;
    qint64 totalMilliseconds = 0;
    // Set when a lock left behind on the master was broken to go ahead.
    QString note;
};

// Replication of the shared database: a master kept on a file server and a
// replica on every laptop, synchronised in both directions on demand.
class Replication
{
public:
    // Gives the open database the property "Replicable" = "T" and the
    // bookkeeping replication needs; harmless when already done.
    [[nodiscard]] static bool makeReplicable(Database& db, QString* error);
    static bool isReplicable(Database& db);
    static QString property(Database& db, const QString& name);

    // A full replica of the open, replicable database at path, with the
    // description "Replica of " + the master's full path and an identity and
    // key range of its own. A file already at path is first moved to the
    // Backups folder beside it, so nothing unsynchronised is lost.
    [[nodiscard]] static bool copyReplica(Database& master, const QString& path, QString* error,
                                          QString* backupPath = nullptr);

    // The whole creation as the first-start and maintenance screens and the
    // command line do it: under the master's lock file (no synchronisation
    // may run meanwhile), the master opened for exclusive use and checked to
    // be a Tavrel database, made replicable, and copied to replicaPath.
    [[nodiscard]] static bool createReplica(const QString& masterPath, const QString& replicaPath, QString* error,
                                            QString* backupPath = nullptr);

    // One exchange in both directions, in place on both files, under the
    // lock file beside the master. Each file takes the other's changes in one
    // transaction, the master's committed first; each is either untouched or
    // fully updated, whatever happens meanwhile, and an exchange cut off
    // between the two commits is finished by the next one. Other programs may
    // keep writing the master meanwhile; the engine orders their commits.
    // A replica is only ever synchronised with the master it was made from.
    [[nodiscard]] static bool synchronise(const QString& replicaPath, const QString& masterPath, SyncReport* report,
                                          QString* error);

    // Integrity and replication state of a database file, as readable lines.
    [[nodiscard]] static bool check(const QString& path, QString* report);
};

} // namespace tavrel
