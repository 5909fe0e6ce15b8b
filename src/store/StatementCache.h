#pragma once

#include "store/SqliteStatement.h"

#include <QString>

#include <optional>

struct sqlite3;

namespace tavrel {

// Statements kept prepared between uses, per connection, so that a record
// set opened again on the same query skips the engine's parsing and
// planning, which costs more than reading a handful of rows. A kept
// statement is reset with its bindings cleared, so it holds no lock.
// A connection's statements go when it closes (forget); a statement handed
// back for a connection that is not open is finalised at once.
namespace StatementCache {

// A statement for sql on db: a kept one when there is one, else a new one.
SqliteStatement take(sqlite3* db, const QString& sql);
// Keeps the statement for the next take of the same text on its connection.
void give(sqlite3* db, const QString& sql, SqliteStatement statement);

// A yes-or-no fact about a statement's text on one connection (such as what
// its plan reads), kept as long as its statements are.
std::optional<bool> fact(sqlite3* db, const QString& key);
void setFact(sqlite3* db, const QString& key, bool value);

// Brings the connection's idea of the schema up to date, so statements
// prepared next describe the tables as they are now, even when another
// program changed them; kept statements go when the schema moved on.
void followSchema(sqlite3* db);

// Called when a connection opens and before it closes.
void remember(sqlite3* db);
void forget(sqlite3* db);

} // namespace StatementCache

} // namespace tavrel
