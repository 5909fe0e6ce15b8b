#include "Replication.h"

#include "BlankDatabase.h"
#include "Clock.h"
#include "Database.h"
#include "ReplicationSchema.h"
#include "SqlitePeer.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tavrel {

namespace {

// Tests end the process here, as a killed program would, to prove that every
// point of an exchange leaves both files whole.
void crashPoint(const char* name)
{
    static const QByteArray at = qgetenv("TAVREL_SYNC_CRASH_AT");
    if (!at.isEmpty() && at == name)
        ::raise(SIGKILL);
}

bool copyDatabase(sqlite3* source, const QString& target, QString* error)
{
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(target.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error =
            QStringLiteral("The file %1 cannot be written: %2").arg(target, QString::fromUtf8(sqlite3_errmsg(out)));
        sqlite3_close(out);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", source, "main");
    const int step = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    const int finish = backup ? sqlite3_backup_finish(backup) : SQLITE_ERROR;
    if (step != SQLITE_DONE || finish != SQLITE_OK) {
        *error = QStringLiteral("The database could not be copied to %1: %2")
                     .arg(target, QString::fromUtf8(sqlite3_errmsg(out)));
        sqlite3_close(out);
        QFile::remove(target);
        return false;
    }
    sqlite3_close(out);
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    std::error_code failure;
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, failure);
    if (failure) {
        *error = QStringLiteral("%1 could not be copied to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(failure.message().c_str()));
        return false;
    }
    return true;
}

// Puts a complete copy beside the target, makes sure it is on disk, and
// swaps it in with one rename: readers see the old file or the new one.
bool replaceFile(const QString& from, const QString& target, QString* error)
{
    const QString next = target + QStringLiteral(".sync-%1").arg(QCoreApplication::applicationPid());
    if (!copyFile(from, next, error))
        return false;
    const int fd = ::open(QFile::encodeName(next).constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || std::rename(QFile::encodeName(next).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(next);
        *error = QStringLiteral("The master database %1 cannot be written.").arg(target);
        return false;
    }
    return true;
}

// The engine's change counter in the file header, with the size: it moves
// whenever anybody writes the file.
QByteArray fileStamp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(100);
    return header.mid(24, 4) + QByteArray::number(f.size());
}

bool integrityOk(const QString& path, QString* error)
{
    Database db;
    if (!db.open(path)) {
        *error = db.lastError();
        return false;
    }
    const QString result = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (result != QLatin1String("ok")) {
        *error = QStringLiteral("The database %1 failed its integrity check: %2").arg(path, result);
        return false;
    }
    return true;
}

QString shown(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("(empty)") : v.toString();
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool emptyA = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool emptyB = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (emptyA || emptyB)
        return emptyA && emptyB;
    return a == b;
}

Stamp latest(const RowChange& row)
{
    Stamp s = row.stamp;
    for (const ColumnChange& c : row.columns)
        s = qMax(s, c.stamp);
    return s;
}

QString summary(const RowChange& row)
{
    if (row.deleted)
        return QStringLiteral("(deleted)");
    QStringList parts;
    for (auto it = row.columns.constBegin(); it != row.columns.constEnd(); ++it)
        if (!it->value.isNull())
            parts << it.key() + QLatin1Char('=') + it->value.toString().left(200);
    return parts.join(QStringLiteral("; "));
}

// Both sides changed the same thing since they last met: every case is
// logged once, with both values, and the same winner on both sides.
QList<ConflictRecord> findConflicts(const ChangeSet& replica, const ChangeSet& master)
{
    QList<ConflictRecord> conflicts;
    const QString now = Clock::now().toUTC().toString(Qt::ISODate);
    for (const RowChange& a : replica.rows()) {
        const RowChange* b = master.find(a.uuid);
        if (!b || (a.deleted && b->deleted))
            continue;
        if (a.deleted || b->deleted) {
            ConflictRecord c;
            c.table = a.table;
            c.rowUuid = a.uuid;
            c.kind = QStringLiteral("edit against delete");
            c.valueA = summary(a);
            c.valueB = summary(*b);
            c.stampA = latest(a);
            c.stampB = latest(*b);
            c.winner = a.deleted ? a.stamp.replica : b->stamp.replica;
            c.time = now;
            conflicts << c;
            continue;
        }
        for (auto it = a.columns.constBegin(); it != a.columns.constEnd(); ++it) {
            const auto other = b->columns.constFind(it.key());
            if (other == b->columns.constEnd() || sameValue(it->value, other->value))
                continue;
            ConflictRecord c;
            c.table = a.table;
            c.rowUuid = a.uuid;
            c.column = it.key();
            c.kind = QStringLiteral("changed on both sides");
            c.valueA = shown(it->value);
            c.valueB = shown(other->value);
            c.stampA = it->stamp;
            c.stampB = other->stamp;
            c.winner = qMax(it->stamp, other->stamp).replica;
            c.time = now;
            conflicts << c;
        }
    }
    return conflicts;
}

QString backupFolderBeside(const QString& path)
{
    const QString folder = QFileInfo(path).absoluteDir().filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    return folder;
}

bool setProperty(Database& db, const QString& name, const QString& value)
{
    return db.exec(QStringLiteral("INSERT INTO _sync_props (name, value) VALUES (?, ?) "
                                  "ON CONFLICT (name) DO UPDATE SET value = excluded.value"),
                   {name, value});
}

// Removes the local working copy of an exchange however it ends.
class ScratchFile
{
public:
    explicit ScratchFile(QString path) : m_path(std::move(path)) {}
    ~ScratchFile()
    {
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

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
    if (target == master.path()) {
        *error = QStringLiteral("A replica cannot replace its own master.");
        return false;
    }
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);

    // The replica's number, and so its key range, is handed out by the master.
    int number = 0;
    {
        Transaction transaction(master);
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
    const QString masterId = master.scalar(QStringLiteral("SELECT replica FROM _sync_state")).toString();
    const qint64 masterCounter = master.scalar(QStringLiteral("SELECT seq FROM _sync_state")).toLongLong();
    QString replicaId;
    {
        Database replica;
        if (!replica.open(partial)) {
            *error = replica.lastError();
            QFile::remove(partial);
            return false;
        }
        replicaId = QUuid::createUuid().toString(QUuid::Id128);
        Transaction transaction(replica);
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
            transaction.commit();
        if (!ok) {
            *error = replica.lastError();
            transaction.rollback();
            replica.close();
            QFile::remove(partial);
            return false;
        }
    }
    // The master has everything the replica starts with.
    if (!master.exec(QStringLiteral("INSERT INTO _sync_peers (peer, received) VALUES (?, ?) "
                                    "ON CONFLICT (peer) DO UPDATE SET received = excluded.received"),
                     {replicaId, masterCounter})) {
        *error = master.lastError();
        QFile::remove(partial);
        return false;
    }
    if (QFileInfo::exists(target)) {
        const QString backup = QDir(backupFolderBeside(target))
                                   .filePath(QStringLiteral("%1 before replica %2.db")
                                                 .arg(QFileInfo(target).completeBaseName(),
                                                      Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        QFile::remove(backup);
        if (!QFile::rename(target, backup)) {
            *error =
                QStringLiteral("The existing file %1 could not be kept as a backup; nothing was replaced.").arg(target);
            QFile::remove(partial);
            return false;
        }
        if (backupPath)
            *backupPath = backup;
    }
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("The replica could not be written to %1.").arg(target);
        QFile::remove(partial);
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
    QLockFile lock(master + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        *error =
            QStringLiteral("The master database %1 is in use by another user (it is being synchronised).").arg(master);
        return false;
    }
    Database db;
    if (!db.open(master, Database::OpenMode::Exclusive)) {
        *error = db.lastError();
        return false;
    }
    return BlankDatabase::isSharedDatabase(db, error) && makeReplicable(db, error) &&
           copyReplica(db, replicaPath, error, backupPath);
}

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
    for (const QFileInfo& stale : QFileInfo(master).absoluteDir().entryInfoList(
             {QFileInfo(master).fileName() + QStringLiteral(".sync-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(stale.absoluteFilePath());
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
