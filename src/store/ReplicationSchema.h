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
//   sent back to that peer;
// - _sync_peers: how far each peer's changes have been received;
// - _sync_keys: the last counter key handed out in this file's range;
// - _sync_props: database properties ("Replicable", the description);
// - _sync_conflicts: the conflict log, synchronised like the user tables.
// Triggers keep the clocks, so every write is tracked, whatever program makes it.
class ReplicationSchema
{
public:
    // Adds the bookkeeping when missing; every existing row gets its id.
    static bool install(Database& db);
    static bool isInstalled(Database& db);

    // The tables that are synchronised, user tables and the conflict log.
    static QStringList syncedTables();
    static QStringList columnsOf(Database& db, const QString& table);
    static bool hasCounter(const QString& table);

    static constexpr qint64 kRangeBits = 32;
};

} // namespace tavrel
