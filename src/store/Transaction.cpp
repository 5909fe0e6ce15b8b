#include "Transaction.h"

#include "Database.h"

namespace tavrel {

Transaction::Transaction(Database& db) : m_db(db)
{
    // IMMEDIATE takes the write lock now, so a busy file fails here and not
    // halfway through the work.
    m_active = m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    if (!m_db.exec(QStringLiteral("COMMIT"))) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    const QString error = m_db.lastError();
    m_db.exec(QStringLiteral("ROLLBACK"));
    m_db.setLastError(error);
    m_active = false;
}

} // namespace tavrel
