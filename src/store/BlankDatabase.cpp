/*
 * Builds the two blank database files of a home folder. Each file is created under a ".partial"
 * name, filled inside one transaction, and renamed to its final name only after that transaction
 * commits and the connection closes. Any failure removes the partial file. The shared file then
 * gets replication tracking installed on the finished file, and a failure there deletes that file
 * again.
 */
#include "store/BlankDatabase.h"

#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/PasswordHash.h"
#include "store/ReplicationSchema.h"
#include "store/SchemaDefinition.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace tavrel {

namespace {

bool buildFile(const QString& path, const std::function<bool(Database&)>& fill, QString* error)
{
    // An existing file is refused, never overwritten.
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("The file %1 already exists.").arg(path);
        return false;
    }
    const QString partial = path + QStringLiteral(".partial");
    // A leftover partial file would make Database::create fail, so it is removed first.
    QFile::remove(partial);
    {
        // The connection lives only in this block, so it is closed before the rename below.
        Database db;
        // Set before the first table, so that a later compaction can give
        // free pages back in place, with the file whole at every instant.
        if (!db.create(partial) || !db.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"))) {
            *error = db.lastError();
            db.discard();
            QFile::remove(partial);
            return false;
        }
        Transaction transaction(db);
        // fill runs inside the transaction, so either all its tables and rows are committed or
        // none are.
        if (!transaction.isActive() || !fill(db) || !transaction.commit()) {
            *error = db.lastError();
            db.discard();
            QFile::remove(partial);
            return false;
        }
    }
    if (!QFile::rename(partial, path)) {
        *error = QStringLiteral("The file %1 cannot be written.").arg(path);
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool createTables(Database& db, const QList<TableDefinition>& tables, const QStringList& indexes = {})
{
    // Stops at the first failing statement, leaving the engine's error in db.lastError(). Tables
    // come before the indexes built on them.
    for (const TableDefinition& t : tables)
        if (!db.exec(SchemaDefinition::createTableSql(t)))
            return false;
    for (const QString& index : indexes)
        if (!db.exec(index))
            return false;
    return true;
}

// Every change is tracked from the first row on, so that a single user's
// database can later become a team's master without losing history.
bool installReplication(const QString& path, QString* error)
{
    Database db;
    if (!db.open(path) || !ReplicationSchema::install(db)) {
        *error = db.lastError();
        db.discard();
        // Here the file at path is already complete and renamed, so a failed install deletes the
        // finished file itself.
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

bool BlankDatabase::createShared(const QString& path, const BlankDatabaseSettings& settings, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QString passwordHash = PasswordHash::hash(settings.administratorPassword);
    // An empty hash stops creation before any file is made.
    if (passwordHash.isEmpty()) {
        *error = QStringLiteral("The administrator password could not be protected.");
        return false;
    }
    // The && runs installReplication only after buildFile succeeded, on the renamed file.
    return buildFile(
               path,
               [&](Database& db) {
                   return createTables(db, SchemaDefinition::sharedTables(), SchemaDefinition::sharedIndexSql()) &&
                          db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('', ?)")
                                      .arg(PasswordColumns::Table, PasswordColumns::Entered, PasswordColumns::Password),
                                  {passwordHash});
               },
               error) &&
           installReplication(path, error);
}

bool BlankDatabase::createUser(const QString& path, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    return buildFile(
        path,
        [](Database& db) {
            // Every field of the company screen is shown until the user hides it.
            namespace D = UserDisplayColumns;
            namespace U = UserPersonalColumns;
            // These seven show flags plus the two columns named below make nine, matching the nine
            // values: each flag '1', MailImportDone '', FolderViewState '0'.
            const QStringList shown = {D::ShowVisitFrequency, D::ShowCategory, D::ShowAccountNumber, D::ShowBranch,
                                       D::ShowDivision,       D::ShowRegion,   D::ShowSalesManager};
            return createTables(db, SchemaDefinition::userTables()) &&
                   db.exec(
                       QStringLiteral("INSERT INTO %1 (%2, %3, %4) "
                                      "VALUES ('1', '1', '1', '1', '1', '1', '1', '', '0')")
                           .arg(D::Table, shown.join(QStringLiteral(", ")), D::MailImportDone, D::FolderViewState)) &&
                   db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('All Companies', '')")
                               .arg(U::Table, U::WhoseCompanies, U::LocationSettled));
        },
        error);
}

bool BlankDatabase::ensureHomeDatabases(QString* error)
{
    // Each file is made only when absent, so an existing one is never rebuilt. The shared one gets
    // the default settings.
    if (!QFileInfo::exists(HomeFolder::blankDatabasePath()) &&
        !createShared(HomeFolder::blankDatabasePath(), BlankDatabaseSettings{}, error))
        return false;
    if (!QFileInfo::exists(HomeFolder::userDatabasePath()) && !createUser(HomeFolder::userDatabasePath(), error))
        return false;
    return true;
}

} // namespace tavrel

namespace tavrel {

bool BlankDatabase::isSharedDatabase(Database& db, QString* error)
{
    // Only the presence of each shared table's name is checked, case-insensitively, not its
    // columns.
    for (const TableDefinition& t : SchemaDefinition::sharedTables()) {
        if (!db.tableExists(t.name)) {
            *error = QStringLiteral("%1 is not a Tavrel database: the table %2 is missing.").arg(db.path(), t.name);
            return false;
        }
    }
    return true;
}

} // namespace tavrel
