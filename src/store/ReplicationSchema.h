#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

class Database;

// The hidden bookkeeping that lets a shared database take part in
// replication. It lives in tables of its own (named _sync_...), never in the
// user tables, so no list, grid, report or export can show it:
// - _sync_state: this file's replica identity, its key range, its Lamport
//   clock and its local change counter;
// - _sync_rows: a stable id per row (tombstones for deleted rows);
// - _sync_clock: the version of every column changed since the row was made;
//   both note the peer a change was received from (src), so that it is never
//   sent back to that peer. A clock also notes where its row's bookkeeping
//   sits (rowref, the rowid in _sync_rows): the row is then found without a
//   look-up by id, which touches a page at random in a large file. It is a
//   hint only, always checked against the id, as a compacted file may number
//   its rows anew;
// - _sync_peers: how far each peer's changes have been received;
// - _sync_keys: the last counter key handed out in this file's range;
// - _sync_props: database properties ("Replicable", the description);
// - _sync_conflicts: the conflict log, synchronised like the user tables.
// Triggers keep the clocks, so every write is tracked, whatever program makes it.
class ReplicationSchema
{
public:
    // Adds the bookkeeping when missing; every existing row gets its id.
    [[nodiscard]] static bool install(Database& db);
    static bool isInstalled(Database& db);
    // Brings the bookkeeping of a file made by an earlier version up to date;
    // a savepoint inside the caller's transaction, if there is one. *changed
    // says whether anything had to be done.
    [[nodiscard]] static bool upgrade(Database& db, bool* changed);

    // The tables that are synchronised, user tables and the conflict log.
    static QStringList syncedTables();
    static QStringList columnsOf(Database& db, const QString& table);
    static bool hasCounter(const QString& table);

    static constexpr qint64 kRangeBits = 32;

private:
    [[nodiscard]] static bool installTriggers(Database& db);
};

} // namespace tavrel
