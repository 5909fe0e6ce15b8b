#pragma once

#include <QString>

#include <vector>

struct sqlite3;

namespace tavrel::recordsql {

// The SQL a record set runs around its record source. Values are never
// pasted into these texts: the record source's own parameters come first,
// and a row id or a search pattern is bound after them.

QString quoteIdentifier(const QString& name);
QString unquoteIdentifier(QString name);

// A SELECT (or WITH, VALUES) rather than the name of a table.
bool isQuery(const QString& source);
// Where the first result column of a SELECT starts (after "SELECT" and an
// optional "ALL"); -1 when the text does not start that way.
int selectListStart(const QString& sql);

// The record source with the row id of the table behind each line as its
// first column, _rs_rowid; empty when the source is no plain SELECT.
QString keyedQuery(const QString& select, const QString& table);
// One line of the keyed query by its row id (the last parameter); the keyed
// query is wrapped under the name keyedAlias().
QString fetchByKey(const QString& keyed);
QString keyedAlias();
// The row ids of all lines, in the list's order.
QString keysInOrder(const QString& keyed);
// The row id of the first line whose column matches a LIKE pattern with \ as
// escape (the last parameter).
QString firstKeyLike(const QString& keyed, const QString& column);
// Escapes LIKE's wildcards in text typed by the user.
QString likePrefix(const QString& prefix);

// Whether SQLite answers the fetch of one line by its key straight from the
// tables. It merges the record source into the fetch only when each line is
// one row of the tables after FROM; grouped, aggregated, DISTINCT, compound,
// windowed and LIMITed results it must compute whole first, and its plan then
// names the wrapped record source.
bool fetchReadsRowsDirectly(sqlite3* db, const QString& fetchSql);

// Whether some row id is listed twice (a row joined to several rows of
// another table).
bool hasRepeats(const std::vector<qint64>& ids);

} // namespace tavrel::recordsql
