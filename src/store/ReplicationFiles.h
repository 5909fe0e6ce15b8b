#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace tavrel::replicationfiles {

// The file work of replication: copies of database files, the replacement of
// the master, and the checks around them.

// A consistent copy of an open database into a new file, through the engine.
bool copyDatabase(sqlite3* source, const QString& target, QString* error);
// A plain copy of a file that nobody writes meanwhile (a read lock is held).
bool copyFile(const QString& from, const QString& to, QString* error);
// Replaces target by a complete copy of from, written beside it and renamed
// over it: readers see the old file or the new one, never half of it.
bool replaceFile(const QString& from, const QString& target, QString* error);
// Removes what a killed replacement of target may have left beside it; only
// under the lock that keeps other exchanges out.
void removeStaleReplacements(const QString& target);
// The engine's change counter in the file header, with the size: it moves
// whenever anybody writes the file.
QByteArray fileStamp(const QString& path);
bool integrityOk(const QString& path, QString* error);
// The Temp folder beside a file, made when missing.
QString backupFolderBeside(const QString& path);

// Removes the local working copy of an exchange however it ends.
class ScratchFile
{
public:
    explicit ScratchFile(QString path);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace tavrel::replicationfiles
