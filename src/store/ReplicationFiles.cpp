/*
 * Does the file side of replication: it copies an open database into a new file through the
 * engine, copies a plain file, removes leftover partial replacement files beside a target, tells
 * the file system under a path, and makes the Backups folder beside a file. The functions share no
 * state and may be called in any order; each reports failure through its return value and, where
 * it takes one, an error text.
 */
#include "store/ReplicationFiles.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <linux/magic.h>
#include <sys/vfs.h>

#include <sqlite3.h>

namespace tavrel::replicationfiles {

// The engine's online backup copies the whole main database of source in a single step (-1 means
// every page), into a target opened read-write and created when missing.
bool copyDatabase(sqlite3* source, const QString& target, QString* error)
{
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(target.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error =
            QStringLiteral("The file %1 cannot be written: %2").arg(target, QString::fromUtf8(sqlite3_errmsg(out)));
        // sqlite3_open_v2 can hand back a handle even when opening fails, and that handle must
        // still be closed.
        sqlite3_close(out);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", source, "main");
    // When the backup cannot be started, both results count as errors, so the failure path below
    // reports the target's message.
    const int step = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    const int finish = backup ? sqlite3_backup_finish(backup) : SQLITE_ERROR;
    // Both results are checked: a step that reached the end can still be followed by a finish that
    // reports an error.
    if (step != SQLITE_DONE || finish != SQLITE_OK) {
        *error = QStringLiteral("The database could not be copied to %1: %2")
                     .arg(target, QString::fromUtf8(sqlite3_errmsg(out)));
        // The handle is closed before the files are removed.
        sqlite3_close(out);
        // A copy cut short by a full disk leaves its rollback journal behind.
        for (const QString& path : {target, target + QStringLiteral("-journal")})
            QFile::remove(path);
        return false;
    }
    sqlite3_close(out);
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    std::error_code failure;
    // overwrite_existing replaces a file already at to; the error_code form reports failure here
    // instead of throwing.
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, failure);
    if (failure) {
        *error = QStringLiteral("%1 could not be copied to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(failure.message().c_str()));
        return false;
    }
    return true;
}

void removeStaleReplacements(const QString& target)
{
    const QFileInfo info(target);
    // For a target master.db this matches hidden files such as .master.db.anything.part and their
    // -journal, and master.db.sync-anything; QDir::Hidden is needed because the first two start
    // with a dot.
    for (const QFileInfo& stale :
         info.absoluteDir().entryInfoList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*.part"),
                                           QLatin1Char('.') + info.fileName() + QStringLiteral(".*.part-journal"),
                                           info.fileName() + QStringLiteral(".sync-*")},
                                          QDir::Files | QDir::Hidden))
        QFile::remove(stale.absoluteFilePath());
}

bool isOnLocalDisk(const QString& path)
{
    struct statfs info;
    // A failed statfs, for a missing path for instance, counts as not local, so no memory map is
    // used.
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The file systems of local disks; anything else, a share included, is
    // taken for remote.
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool isOnFuseMount(const QString& path)
{
    // The file may not exist yet: its folder tells the same.
    QString probe = path;
    // When the path does not exist yet, its folder is examined instead.
    if (!QFileInfo::exists(probe))
        probe = QFileInfo(path).absolutePath();
    struct statfs info;
    if (::statfs(QFile::encodeName(probe).constData(), &info) != 0)
        return false;
    return static_cast<unsigned long>(info.f_type) == FUSE_SUPER_MAGIC;
}

QString backupFolderBeside(const QString& path)
{
    const QString folder = QFileInfo(path).absoluteDir().filePath(QStringLiteral("Backups"));
    // The result of mkpath is not checked: the path is returned even if the folder could not be
    // made.
    QDir().mkpath(folder);
    return folder;
}

} // namespace tavrel::replicationfiles
