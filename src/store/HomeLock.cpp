/*
 * Holds one QLockFile in a home folder for the life of the object, so a second process on the same
 * folder is refused. acquire first drops any lock already held, release unlocks and frees it, and
 * the destructor releases.
 */
#include "store/HomeLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace tavrel {

HomeLock::HomeLock() = default;

HomeLock::~HomeLock()
{
    release();
}

bool HomeLock::acquire(const QString& folder, QString* error)
{
    release();
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileName()));
    // Never stale by age: only a lock whose process has ended is taken over.
    lock->setStaleLockTime(0);
    // A timeout of 0 makes a single attempt with no waiting.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    if (error) {
        const QString where = QDir::toNativeSeparators(folder);
        qint64 pid = 0;
        QString host, application;
        // Holder details are read only when another process holds the lock; any other error means
        // the lock file could not be made.
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &application))
            *error = QStringLiteral("Tavrel is already running with the home folder %1 (process %2). Close it first.")
                         .arg(where)
                         .arg(pid);
        else if (lock->error() == QLockFile::LockFailedError)
            *error = QStringLiteral("Tavrel is already running with the home folder %1. Close it first.").arg(where);
        else
            *error = QStringLiteral("The lock file in %1 cannot be written.").arg(where);
    }
    return false;
}

void HomeLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool HomeLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

bool HomeLock::isHomeFolder(const QString& folder)
{
    // A home folder is recognised only by User.db: a folder holding only TAVREL.db does not count.
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("User.db")));
}

} // namespace tavrel
