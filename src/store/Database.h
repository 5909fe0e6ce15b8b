#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
class QSqlQuery;

namespace tavrel {

// One rule for database access; there are three ways in, each with its use.
//  1. The rows a screen shows and binds are read and written through its
//     RecordSet (setValue, addNew, deleteCurrent), so the set knows of every
//     change. A screen writes no table under its own open record set in any
//     other way, except by 2 followed at once by a refresh.
//  2. Work on many rows at once (imports, purges, bulk updates, reckonings)
//     is a named store or subsystem function (SheetImport::store,
//     OverdueVisits::update, PriceList::deleteRows) that runs its statements
//     in a Transaction, SqliteStatement on handle() for what runs row by row.
//     The screen that asked for it refreshes its record sets on that table
//     right after.
//  3. exec(), scalar() and prepare() below (Qt SQL) are for single
//     statements and small reads: schema, settings, counts, checks, a chart's
//     totals; never a loop over rows.

// One open database file. Opening never creates a file by accident: a missing
// file is an error unless create() is asked for. Every connection gets the
// Unicode-aware LIKE, and engine errors come back as readable text.
class Database
{
public:
    enum class OpenMode
    {
        Shared,
        Exclusive
    };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] bool open(const QString& path, OpenMode mode = OpenMode::Shared);
    [[nodiscard]] bool create(const QString& path); // fails when the file exists
    // False, with lastError(), when the engine refused to let the file go
    // (a statement prepared on handle() is still alive): the connection and
    // its descriptor then stay open until the program ends.
    [[nodiscard]] bool close();
    // Closes after a failure, keeping lastError() as the failure left it; a
    // connection the engine will not let go stays open as close() says.
    void discard();

    bool isOpen() const;
    QString path() const { return m_path; }
    QString fileName() const;
    QSqlDatabase connection() const;
    sqlite3* handle() const;

    // Runs one statement with bound values; false with lastError() on failure.
    [[nodiscard]] bool exec(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns the first column of its first row (invalid when none).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    [[nodiscard]] bool prepare(QSqlQuery& query, const QString& sql, const QVariantList& params = {});

    QString lastError() const { return m_lastError; }
    void setLastError(const QString& error) { m_lastError = error; }
    // A readable description of an engine error on this file.
    QString describe(const QString& engineText) const;

    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);

    // How long a statement waits for another user's lock before it fails.
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

private:
    [[nodiscard]] bool openConnection(const QString& path, bool mustExist, OpenMode mode);

    QString m_connectionName;
    QString m_path;
    QString m_lastError;
};

// Sets how long connections opened in one scope (a test) wait for a lock,
// and gives back the earlier wait when the scope ends, also after a failed
// check. Only connections opened meanwhile are affected.
class ScopedBusyTimeout
{
public:
    explicit ScopedBusyTimeout(int milliseconds) : m_previous(Database::busyTimeout())
    {
        Database::setBusyTimeout(milliseconds);
    }
    ~ScopedBusyTimeout() { Database::setBusyTimeout(m_previous); }
    ScopedBusyTimeout(const ScopedBusyTimeout&) = delete;
    ScopedBusyTimeout& operator=(const ScopedBusyTimeout&) = delete;

private:
    int m_previous;
};

} // namespace tavrel
