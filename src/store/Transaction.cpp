#include "store/Transaction.h"

#include "store/Database.h"

#include <QAtomicInt>

#include <sqlite3.h>

namespace tavrel {

namespace {

QAtomicInt savepointCounter;

QString beginStatement(Transaction::Mode mode)
{
    switch (mode) {
    case Transaction::Mode::Read:
        return QStringLiteral("BEGIN DEFERRED");
    case Transaction::Mode::Exclusive:
        return QStringLiteral("BEGIN EXCLUSIVE");
    case Transaction::Mode::Write:
        break;
    }
    return QStringLiteral("BEGIN IMMEDIATE");
}

} // namespace

Transaction::Transaction(Database& db, Mode mode) : m_db(db)
{
    sqlite3* handle = m_db.handle();
    if (!handle) {
        m_db.setLastError(QStringLiteral("The database is not open."));
        return;
    }
    if (sqlite3_get_autocommit(handle)) {
        m_active = m_db.exec(beginStatement(mode));
        if (mode == Mode::Read && m_active &&
            !m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).isValid()) {
            // A deferred transaction takes its snapshot at the first read.
            rollback();
        }
        return;
    }
    // Inside a transaction already: a savepoint, with a name of its own.
    m_savepoint = QStringLiteral("tavrel_%1").arg(savepointCounter.fetchAndAddRelaxed(1));
    m_active = m_db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    const QString statement =
        isNested() ? QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint : QStringLiteral("COMMIT");
    if (!m_db.exec(statement)) {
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
    m_active = false;
    const QString error = m_db.lastError();
    if (isNested()) {
        // Undoes the savepoint's work and then forgets it; the enclosing
        // transaction goes on.
        if (!m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint) ||
            !m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint))
            qWarning("A savepoint could not be undone: %s", qPrintable(m_db.lastError()));
    } else if (m_db.handle() && !sqlite3_get_autocommit(m_db.handle())) {
        // The engine may already have rolled back by itself (a full disk, an
        // interrupt); there is nothing left to undo then. A rollback refused
        // leaves the transaction open, and closing the file ends it undone.
        if (!m_db.exec(QStringLiteral("ROLLBACK")))
            qWarning("A transaction could not be rolled back: %s", qPrintable(m_db.lastError()));
    }
    m_db.setLastError(error);
}

} // namespace tavrel
