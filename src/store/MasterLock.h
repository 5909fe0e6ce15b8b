#pragma once

#include <QDateTime>
#include <QString>

namespace tavrel {

// The lock file beside a master database that keeps exchanges and replica
// creation apart. It names its holder (host, process id, start time), so a
// lock left behind by a program that ended without releasing it can be told
// from one whose exchange is still running:
// - a holder on this computer whose process is gone is broken at once;
// - a holder on another computer cannot be asked, so its lock is broken only
//   when it is older than kOtherHostLimitMinutes, far beyond any exchange.
class MasterLock
{
public:
    static constexpr int kOtherHostLimitMinutes = 10;

    struct Holder
    {
        qint64 pid = 0;
        QString host;
        QDateTime started; // UTC
    };

    explicit MasterLock(const QString& databasePath);
    ~MasterLock();
    MasterLock(const MasterLock&) = delete;
    MasterLock& operator=(const MasterLock&) = delete;

    // Waits up to waitMilliseconds for the lock. A stale lock broken on the
    // way is described in note (empty otherwise); error is set on failure.
    [[nodiscard]] bool acquire(int waitMilliseconds, QString* note, QString* error);
    void release();
    bool isHeld() const { return m_held; }
    QString path() const { return m_path; }

    // For an administrator: removes the lock of the given database unless
    // its holder is a live process on this computer.
    [[nodiscard]] static bool unlock(const QString& databasePath, QString* message);

    static QString lockPathFor(const QString& databasePath);
    static bool readHolder(const QString& lockPath, Holder* holder);
    // " (process P on HOST, for N minutes)", or empty when the lock names
    // nobody readable.
    static QString holderText(const QString& lockPath);
    static QString localHost();

private:
    enum class Attempt
    {
        Taken,
        Busy,
        Failed
    };
    Attempt tryOnce(QString* note, QString* error);

    QString m_path;
    bool m_held = false;
};

} // namespace tavrel
