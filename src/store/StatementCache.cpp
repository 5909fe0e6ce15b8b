/*
 * Keeps prepared statements and yes-or-no facts per SQLite connection, in one process-wide table
 * guarded by a single mutex. remember() adds a connection's entry and forget() removes it; take()
 * and give() keep statements only for connections registered this way. take() hands out a kept
 * statement with the same text or prepares a new one, and give() resets it and keeps it, dropping
 * the oldest beyond 64. followSchema() reads the schema version and empties the statements and
 * facts when it changed. Statements dropped under the lock are finalised after the lock is
 * released.
 */
#include "store/StatementCache.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <deque>
#include <unordered_map>
#include <utility>

namespace tavrel::StatementCache {

namespace {

// Enough for the queries of every screen open at once; the oldest goes first.
constexpr size_t kKeptPerConnection = 64;

struct Kept
{
    QString sql;
    SqliteStatement statement;
};

struct Connection
{
    std::deque<Kept> kept; // most recently given back last
    QHash<QString, bool> facts;
    // Reading the schema table brings the connection's idea of the schema
    // up to date; its version says whether what is kept still holds.
    SqliteStatement schemaProbe;
    SqliteStatement schemaVersion;
    // -1 until a version has been read, so the first successful read clears the entry and records
    // the version.
    qint64 version = -1;
};

// Prepares the statement on first use, takes one step, copies column 0 into value when a row came,
// and resets so no lock is held. If preparing fails, the step returns false and value is left as
// it was.
void stepOnce(SqliteStatement& statement, sqlite3* db, const char* sql, qint64* value = nullptr)
{
    if (!statement.isValid())
        statement = SqliteStatement(db, QString::fromLatin1(sql));
    if (statement.next() && value)
        *value = statement.int64(0);
    statement.reset();
}

struct Cache
{
    QMutex mutex;
    std::unordered_map<sqlite3*, Connection> connections;
};

Cache& cache()
{
    static Cache c;
    return c;
}

} // namespace

SqliteStatement take(sqlite3* db, const QString& sql)
{
    {
        Cache& c = cache();
        QMutexLocker lock(&c.mutex);
        auto connection = c.connections.find(db);
        if (connection != c.connections.end()) {
            std::deque<Kept>& kept = connection->second.kept;
            // Searching from the newest finds the most recently given back copy when two kept
            // statements share a text.
            for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
                if (it->sql == sql) {
                    SqliteStatement statement = std::move(it->statement);
                    // std::next(it).base() is the forward iterator to the same element, which
                    // erase needs.
                    kept.erase(std::next(it).base());
                    return statement;
                }
            }
        }
    }
    // The lock is released before a new statement is prepared, so preparing never holds the mutex.
    return SqliteStatement(db, sql);
}

void give(sqlite3* db, const QString& sql, SqliteStatement statement)
{
    if (!statement.isValid())
        return;
    statement.reset();
    statement.clearBindings();
    std::optional<SqliteStatement> finalise; // outside the lock
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto connection = c.connections.find(db);
    if (connection == c.connections.end())
        return; // the connection closed meanwhile: the statement finalises here
    std::deque<Kept>& kept = connection->second.kept;
    kept.push_back({sql, std::move(statement)});
    if (kept.size() > kKeptPerConnection) {
        // With 64 kept, the 65th push drops the front, the statement given back longest ago.
        finalise.emplace(std::move(kept.front().statement));
        kept.pop_front();
    }
}

std::optional<bool> fact(sqlite3* db, const QString& key)
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto connection = c.connections.find(db);
    if (connection == c.connections.end())
        return std::nullopt;
    auto found = connection->second.facts.constFind(key);
    if (found == connection->second.facts.constEnd())
        return std::nullopt;
    return found.value();
}

void setFact(sqlite3* db, const QString& key, bool value)
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto connection = c.connections.find(db);
    if (connection != c.connections.end())
        connection->second.facts.insert(key, value);
}

void followSchema(sqlite3* db)
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto found = c.connections.find(db);
    if (found == c.connections.end()) {
        // A connection that is not registered still gets its schema read, through a statement
        // finalised at once.
        SqliteStatement probe;
        stepOnce(probe, db, "SELECT 1 FROM sqlite_schema LIMIT 1");
        return;
    }
    Connection& connection = found->second;
    stepOnce(connection.schemaProbe, db, "SELECT 1 FROM sqlite_schema LIMIT 1");
    qint64 version = -1;
    stepOnce(connection.schemaVersion, db, "PRAGMA schema_version", &version);
    // A failed read leaves version at -1, which never passes this test, so the cache is cleared on
    // every such call. A version of 5 read twice in a row keeps everything.
    if (version == connection.version && version >= 0)
        return;
    connection.kept.clear();
    connection.facts.clear();
    connection.version = version;
}

void remember(sqlite3* db)
{
    if (!db)
        return;
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    // operator[] creates an empty entry; a second call for the same connection keeps the existing
    // one.
    c.connections[db];
}

void forget(sqlite3* db)
{
    if (!db)
        return;
    // Declared outside the locked block, so the moved-out statements are finalised after the mutex
    // is released.
    Connection gone;
    {
        Cache& c = cache();
        QMutexLocker lock(&c.mutex);
        auto connection = c.connections.find(db);
        if (connection == c.connections.end())
            return;
        gone = std::move(connection->second);
        c.connections.erase(connection);
    }
    // The kept statements finalise here, before the connection closes.
}

} // namespace tavrel::StatementCache
