/*
 * Writes a file by creating a uniquely named hidden temporary beside the target, writing through a
 * QFile on its descriptor, syncing it to disk and renaming it over the target. The target
 * therefore holds either its old content or its new content. The calls must come in the order
 * open, writes to file, then commit. Any failure, and destruction without a commit, removes the
 * temporary. A replaced file's group and permission bits carry over, and write and copy wrap the
 * whole sequence.
 */
#include "store/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// fsync on a descriptor opened by name; the data written through any other
// descriptor or by a library that closed its own is flushed as well.
int syncPath(const QByteArray& path, int flags)
{
    // Returns 0 on success, or the errno of the open or fsync that failed.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    if (::fsync(fd) != 0)
        result = errno;
    ::close(fd);
    return result;
}

} // namespace

AtomicFile::AtomicFile(const QString& target) : m_target(QFileInfo(target).absoluteFilePath()) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

// Adds the system's error text when code is non-zero, then discards the temporary so a failing
// step leaves nothing behind. It always returns false.
bool AtomicFile::fail(QString* error, const QString& what, int code)
{
    if (error)
        *error = code ? QStringLiteral("The file %1 cannot be written (%2): %3.")
                            .arg(nativePath(m_target), what, systemError(code))
                      : QStringLiteral("The file %1 cannot be written (%2).").arg(nativePath(m_target), what);
    discard();
    return false;
}

bool AtomicFile::open(QString* error)
{
    // Any earlier temporary is dropped first, so the same object can be opened again.
    discard();
    m_committed = false;
    const QFileInfo target(m_target);
    struct stat existing = {};
    const bool replaces = ::stat(QFile::encodeName(m_target).constData(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode))
        return fail(error, QStringLiteral("a folder of that name exists"), 0);
    // Each candidate is named .NAME.XXXXXX.part with six random hex digits, for example
    // .data.db.0a3f9c.part. A clash gives EEXIST under O_EXCL and another name is tried, up to 100
    // times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            target.dir().filePath(QStringLiteral(".%1.%2.part")
                                      .arg(target.fileName())
                                      .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, QStringLiteral("no new file can be made in %1").arg(nativePath(target.absolutePath())),
                        errno);
        }
        m_temporary = candidate;
        // The new content keeps the permissions and the group of the old file
        // (a team's master is shared through its group). A group this user
        // is not in cannot be given; the file then keeps the folder's.
        if (replaces) {
            // When fchown fails, only errno is cleared and open carries on: the file keeps the
            // group it was created with.
            if (::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0)
                errno = 0;
            ::fchmod(fd, existing.st_mode & 07777);
        }
        if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return fail(error, m_file.errorString(), 0);
        }
        return true;
    }
    return fail(error, QStringLiteral("no unused temporary name"), 0);
}

bool AtomicFile::commit(QString* error)
{
    if (m_temporary.isEmpty())
        return fail(error, QStringLiteral("it was never opened"), 0);
    if (m_file.isOpen()) {
        // The device's error state is checked as well, so an earlier failed write also fails the
        // commit. The reason is read before close.
        const bool flushed = m_file.flush() && m_file.error() == QFileDevice::NoError;
        const QString reason = m_file.errorString();
        m_file.close();
        if (!flushed)
            return fail(error, reason, 0);
    }
    const QByteArray temporary = QFile::encodeName(m_temporary);
    // The temporary is reopened by name and fsynced before the rename, so the target never names
    // data that is still only in memory.
    if (const int code = syncPath(temporary, O_RDONLY))
        return fail(error, QStringLiteral("flushing to disk"), code);
    if (std::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(error, QStringLiteral("replacing the old file"), errno);
    // Set before the folder sync, so neither the destructor nor discard unlinks anything after the
    // rename.
    m_committed = true;
    m_temporary.clear();
    // The rename is durable only once the folder is flushed. The new content
    // is in place already; a file system that cannot flush folders is no error.
    syncPath(QFile::encodeName(QFileInfo(m_target).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

void AtomicFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error)
{
    AtomicFile out(path);
    if (!out.open(error))
        return false;
    // A short write counts as a failure, and the target stays untouched.
    if (out.file().write(data) != data.size())
        return out.fail(error, out.file().errorString(), 0);
    return out.commit(error);
}

bool AtomicFile::copy(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be read: %2.").arg(nativePath(source), in.errorString());
        return false;
    }
    AtomicFile out(target);
    if (!out.open(error))
        return false;
    QByteArray chunk;
    while (!in.atEnd()) {
        // Copies in 1 MiB chunks. An empty chunk with an error set is a read failure, not the end
        // of the file.
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return out.fail(error, QStringLiteral("reading %1: %2").arg(nativePath(source), in.errorString()), 0);
        if (out.file().write(chunk) != chunk.size())
            return out.fail(error, out.file().errorString(), 0);
    }
    return out.commit(error);
}

bool AtomicFile::markedReadOnly(const QString& path)
{
    const QFileInfo info(path);
    // True only for an existing file that this process cannot write or that lacks the owner write
    // bit. A missing file gives false.
    return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

} // namespace tavrel
