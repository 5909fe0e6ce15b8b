/*
 * Guards a database file with a lock file beside it, named as its path plus ".lock", which works
 * across processes and computers that share the file. The lock is taken by creating the file
 * exclusively and writing the holder's process id, program name, host and UTC start time. A lock
 * already present is broken only when its holder is on this host and no longer running, or is on
 * another host and older than kOtherHostLimitMinutes. acquire repeats tryOnce every 100 ms until
 * the lock is taken, an error occurs or the time runs out. release and the static unlock each
 * check who holds the file before removing it.
 */
#include "store/MasterLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tavrel {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Signal 0 sends nothing and only tests the process: success, or EPERM (the process exists but
// belongs to another user), means alive. A pid of 0 or less is never alive, since kill would then
// address process groups.
bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Pid, host and start time together identify one taking of the lock, so a lock taken again later
// by the same pid still differs.
bool sameHolder(const MasterLock::Holder& a, const MasterLock::Holder& b)
{
    return a.pid == b.pid && a.host == b.host && a.started == b.started;
}

// An empty host or an invalid time is spelled out, not left blank.
QString describe(const MasterLock::Holder& h)
{
    return QStringLiteral("process %1 on %2, since %3")
        .arg(h.pid)
        .arg(h.host.isEmpty() ? QStringLiteral("an unknown computer") : h.host,
             h.started.isValid() ? h.started.toString(Qt::ISODate) : QStringLiteral("an unknown time"));
}

} // namespace

MasterLock::MasterLock(const QString& databasePath) : m_path(lockPathFor(databasePath)) {}

MasterLock::~MasterLock()
{
    release();
}

// Returns text to append to a message, starting with a space and in brackets, or empty when the
// lock cannot be read. A holder that started 90 seconds ago gives " (process N on H, for 1
// minute)"; a start in the future counts as 0 minutes.
QString MasterLock::holderText(const QString& lockPath)
{
    Holder holder;
    if (!readHolder(lockPath, &holder))
        return {};
    const QString where = holder.host.isEmpty() ? QStringLiteral("an unknown computer") : holder.host;
    if (!holder.started.isValid())
        return QStringLiteral(" (process %1 on %2)").arg(holder.pid).arg(where);
    const qint64 minutes = qMax<qint64>(0, holder.started.secsTo(QDateTime::currentDateTimeUtc()) / 60);
    return QStringLiteral(" (process %1 on %2, for %3 minute%4)")
        .arg(holder.pid)
        .arg(where)
        .arg(minutes)
        .arg(minutes == 1 ? QString() : QStringLiteral("s"));
}

QString MasterLock::lockPathFor(const QString& databasePath)
{
    // The absolute path makes a database reached by different relative names map to one lock file.
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".lock");
}

QString MasterLock::localHost()
{
    return QSysInfo::machineHostName();
}

// The file holds one item per line: process id, program, host and the UTC
// start time. Locks written by QLockFile have the first three lines; their
// start time is then taken from the file's modification time.
bool MasterLock::readHolder(const QString& lockPath, Holder* holder)
{
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    *holder = Holder();
    // The holder is reset first, so a failed read leaves defaults; fewer than three lines (pid,
    // program, host) counts as unreadable.
    if (lines.size() < 3)
        return false;
    bool ok = false;
    holder->pid = lines.at(0).trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    holder->host = QString::fromUtf8(lines.at(2).trimmed());
    // A file that ends with the host line and a newline gives an empty fourth item, which parses
    // as invalid and so also falls back to the modification time.
    if (lines.size() > 3)
        holder->started = QDateTime::fromString(QString::fromUtf8(lines.at(3).trimmed()), Qt::ISODate);
    if (!holder->started.isValid())
        holder->started = QFileInfo(lockPath).lastModified().toUTC();
    return true;
}

MasterLock::Attempt MasterLock::tryOnce(QString* note, QString* error)
{
    const QByteArray path = QFile::encodeName(m_path);
    // Two rounds: after a lock is broken the loop tries once more to create the file; if it is
    // there again, the result is Busy.
    for (int round = 0; round < 2; ++round) {
        // O_EXCL makes creation atomic: of several programs creating the file at once, exactly one
        // succeeds and the others get EEXIST.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                       QCoreApplication::applicationName().toUtf8() + '\n' + localHost().toUtf8() +
                                       '\n' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + '\n';
            // Both the full write and fsync must succeed before the lock counts as taken.
            const bool written = ::write(fd, content.constData(), static_cast<size_t>(content.size())) ==
                                     static_cast<ssize_t>(content.size()) &&
                                 ::fsync(fd) == 0;
            // errno is saved here because close may change it.
            const int code = errno;
            ::close(fd);
            // A half-written file is unlinked, since it would otherwise stand as an unreadable
            // lock until it aged out.
            if (!written) {
                ::unlink(path.constData());
                *error = QStringLiteral("The lock file %1 cannot be written: %2").arg(m_path, systemError(code));
                return Attempt::Failed;
            }
            m_held = true;
            return Attempt::Taken;
        }
        // Any error other than an existing file, such as a missing folder or no permission, is
        // final, not a reason to wait.
        if (errno != EEXIST) {
            *error = QStringLiteral("The lock file %1 cannot be written: %2").arg(m_path, systemError(errno));
            return Attempt::Failed;
        }
        Holder holder;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (!readHolder(m_path, &holder)) {
            // Being written this moment, or gone again; or left half written
            // by a program that ended, which its age tells apart.
            const QFileInfo info(m_path);
            // An unreadable file is removed only when it still exists and its modification time is
            // at least kOtherHostLimitMinutes old; otherwise, or when removal fails, the attempt
            // waits.
            if (!info.exists() || info.lastModified().toUTC().secsTo(now) < qint64(kOtherHostLimitMinutes) * 60 ||
                !QFile::remove(m_path))
                return Attempt::Busy;
            if (note)
                *note = QStringLiteral("The unreadable lock on %1 was broken because it is older than %2 minutes.")
                            .arg(m_path.chopped(5))
                            .arg(kOtherHostLimitMinutes);
            continue;
        }
        QString reason;
        // On this host the process table decides at once; on another host only the lock's age can.
        if (holder.host == localHost()) {
            if (processAlive(holder.pid))
                return Attempt::Busy;
            reason = QStringLiteral("its program has ended");
        } else {
            if (holder.started.secsTo(now) < qint64(kOtherHostLimitMinutes) * 60)
                return Attempt::Busy;
            reason = QStringLiteral("it is older than %1 minutes").arg(kOtherHostLimitMinutes);
        }
        // Moved aside first, so that of two programs breaking the same lock
        // only one succeeds, and a fresh lock taken meanwhile is put back.
        const QByteArray aside =
            QFile::encodeName(m_path + QStringLiteral(".broken-%1").arg(QCoreApplication::applicationPid()));
        // When the rename fails, the loop goes round again and looks at whatever is there now.
        if (::rename(path.constData(), aside.constData()) != 0)
            continue;
        Holder moved;
        // A mismatch means a fresh lock was taken between the read and the rename, so the moved
        // file is linked back under the lock's name before the aside name is removed.
        const bool same = readHolder(QFile::decodeName(aside), &moved) && sameHolder(moved, holder);
        if (!same)
            (void)::link(aside.constData(), path.constData());
        ::unlink(aside.constData());
        if (!same)
            return Attempt::Busy;
        // After the break, the loop's second round creates the lock.
        if (note)
            *note = QStringLiteral("The lock on %1 left by %2 was broken because %3.")
                        .arg(m_path.chopped(5), describe(holder), reason);
    }
    // Reached when the second round still finds a lock, for example one another program created
    // right after this one broke the old lock.
    return Attempt::Busy;
}

// error is cleared at once, so it must not be null; note may be null.
bool MasterLock::acquire(int waitMilliseconds, QString* note, QString* error)
{
    QElapsedTimer waited;
    waited.start();
    error->clear();
    for (;;) {
        switch (tryOnce(note, error)) {
        case Attempt::Taken:
            return true;
        case Attempt::Failed:
            return false;
        case Attempt::Busy:
            break;
        }
        // The deadline is checked only after a try, so a wait of 0 still makes one try, and the
        // total may pass the limit by up to 100 ms plus one try.
        if (waited.elapsed() >= waitMilliseconds)
            return false;
        QThread::msleep(100);
    }
}

void MasterLock::release()
{
    if (!m_held)
        return;
    // The flag is cleared first, so a second release, or the destructor after an explicit release,
    // does nothing.
    m_held = false;
    Holder holder;
    // Removed only while it is still ours: an administrator may have broken
    // it, and another program taken it since.
    if (readHolder(m_path, &holder) && holder.pid == QCoreApplication::applicationPid() && holder.host == localHost())
        QFile::remove(m_path);
}

// Returns true when nothing was locked or the lock was removed, and false when a running local
// process holds it or the file cannot be removed.
bool MasterLock::unlock(const QString& databasePath, QString* message)
{
    const QString path = lockPathFor(databasePath);
    if (!QFileInfo::exists(path)) {
        *message = QStringLiteral("The database %1 is not locked.").arg(QFileInfo(databasePath).absoluteFilePath());
        return true;
    }
    Holder holder;
    const bool known = readHolder(path, &holder);
    // Unreadable locks and locks held from another host are removed whatever their age, unlike in
    // tryOnce.
    if (known && holder.host == localHost() && processAlive(holder.pid)) {
        *message = QStringLiteral("The lock on %1 is held by %2, which is still running; it was not removed.")
                       .arg(QFileInfo(databasePath).absoluteFilePath(), describe(holder));
        return false;
    }
    if (!QFile::remove(path)) {
        *message = QStringLiteral("The lock file %1 cannot be removed.").arg(path);
        return false;
    }
    *message =
        known
            ? QStringLiteral("The lock on %1 held by %2 was removed.")
                  .arg(QFileInfo(databasePath).absoluteFilePath(), describe(holder))
            : QStringLiteral("The unreadable lock on %1 was removed.").arg(QFileInfo(databasePath).absoluteFilePath());
    return true;
}

} // namespace tavrel
