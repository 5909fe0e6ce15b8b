#pragma once

#include <QString>

struct sqlite3;

namespace tavrel::replicationfiles {

// The file work of replication: copies of database files made for new
// replicas and the backups kept before a file is replaced.

// A consistent copy of an open database into a new file, through the engine.
bool copyDatabase(sqlite3* source, const QString& target, QString* error);
// A plain copy of a file that nobody writes meanwhile (a read lock is held).
bool copyFile(const QString& from, const QString& to, QString* error);
// Removes what a killed replacement of target by earlier versions, which
// copied the master, may have left beside it; only under the lock that keeps
// other exchanges out.
void removeStaleReplacements(const QString& target);
// Whether the file is on a disk of this computer (not on a file share):
// only such a file is read through a memory map, as a failing share would
// end the program there instead of failing a read.
bool isOnLocalDisk(const QString& path);
// Whether the file lies on a FUSE mount (the desktop's gvfs shares, sshfs,
// cloud folders), whose locking a shared database cannot rely on.
bool isOnFuseMount(const QString& path);
// The Backups folder beside a file, made when missing. Copies of work that
// may never have been synchronised are kept there, not in Temp/, whose
// files the maintenance screen deletes.
QString backupFolderBeside(const QString& path);

} // namespace tavrel::replicationfiles
