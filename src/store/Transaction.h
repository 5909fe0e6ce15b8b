#pragma once

#include <QString>

namespace tavrel {

class Database;

// A unit of work on one database that either happens whole or not at all:
// rolled back unless commit() succeeded, so an early return or an error never
// leaves half a change behind.
//
// Transactions nest. The outermost one opens the engine's transaction; one
// opened inside another (or inside a transaction someone else began) is a
// savepoint, whose rollback undoes only its own work and whose commit hands
// that work to the enclosing transaction, which still decides. Nested guards
// end in the reverse order of their opening, as scopes do.
class Transaction
{
public:
    enum class Mode
    {
        Write,     // takes the write lock at once, so a busy file fails here and not halfway
        Read,      // holds a consistent snapshot; others may still read
        Exclusive, // keeps every other connection out, readers too
    };

    explicit Transaction(Database& db, Mode mode = Mode::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool isNested() const { return !m_savepoint.isEmpty(); }
    [[nodiscard]] bool commit();
    void rollback();

private:
    Database& m_db;
    QString m_savepoint; // empty for the outermost transaction
    bool m_active = false;
};

} // namespace tavrel
