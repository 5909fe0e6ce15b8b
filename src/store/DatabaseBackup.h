#pragma once

#include <QString>

namespace tavrel {

class Database;

// Backups of database files, taken by the engine's online backup: a plain
// copy of a file another program may be writing can catch it halfway
// through a transaction. A backup replaces the file at its target only
// once it is complete and on the disk.
class DatabaseBackup
{
public:
    // A copy of the database file at path; other programs may keep using it.
    [[nodiscard]] static bool copy(const QString& path, const QString& target, QString* error);
    // A copy of an open database.
    [[nodiscard]] static bool copyOpen(Database& db, const QString& target, QString* error);
    // Puts the content of the backup file back into the open database, in
    // one step of the engine.
    [[nodiscard]] static bool restoreInto(Database& db, const QString& backupPath, QString* error);
};

} // namespace tavrel
