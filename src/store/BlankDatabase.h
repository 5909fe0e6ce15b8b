#pragma once

#include <QString>

namespace tavrel {

class Database;

// What a new, empty shared database starts with.
struct BlankDatabaseSettings
{
    // The administrator password of a new database; the main menu's password
    // hint names it, so users of a fresh installation can unlock the
    // advanced options. Only its hash is written.
    QString administratorPassword = defaultAdministratorPassword();

    static QString defaultAdministratorPassword() { return QStringLiteral("Lanterns"); }
};

// Creates the blank database files of a new installation. A file is built
// beside its final name and moved into place only when complete.
class BlankDatabase
{
public:
    // The shared database: every table, the one TABLE02 row, empty master tables.
    [[nodiscard]] static bool createShared(const QString& path, const BlankDatabaseSettings& settings, QString* error);
    // The local settings database with its two settings rows.
    [[nodiscard]] static bool createUser(const QString& path, QString* error);

    // True when the open file holds the tables of a Tavrel shared database.
    static bool isSharedDatabase(Database& db, QString* error);

    // Temp.db and User.db in the current home folder, each only when missing.
    [[nodiscard]] static bool ensureHomeDatabases(QString* error);
};

} // namespace tavrel
