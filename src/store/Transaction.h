#pragma once

#include <QString>

namespace tavrel {

class Database;

// Opens a write transaction and rolls it back unless commit() succeeded, so
// an early return or an error never leaves half a change behind.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    Database& m_db;
    bool m_active = false;
};

} // namespace tavrel
