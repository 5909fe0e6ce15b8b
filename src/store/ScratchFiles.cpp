/*
 * Deletes the files directly inside one folder through POSIX calls made relative to a descriptor
 * of that folder, sorting each entry into deleted, failed or kept. All names are read before any
 * is removed, so deletion never changes the directory while readdir walks it, and the lists come
 * out in name order.
 */
#include "store/ScratchFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

// For example, .~lock.report.odt# is taken for a lock file and kept.
bool ScratchFiles::isOfficeLock(const QString& fileName)
{
    return fileName.startsWith(QLatin1String(".~lock.")) && fileName.endsWith(QLatin1Char('#'));
}

ScratchFiles::Cleaning ScratchFiles::clean(const QString& folder)
{
    Cleaning result;
    // Entries are looked at through the folder's descriptor without
    // following links, so a link swapped in meanwhile can never lead the
    // deletion out of the folder.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that cannot be opened, or is itself a link (O_NOFOLLOW), gives an empty result, the
    // same as an empty folder.
    if (dirFd < 0)
        return result;
    // fdopendir takes over the descriptor only on success, so closedir closes it later; on failure
    // it must be closed here.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return result;
    }
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    names.sort();
    for (const QString& name : std::as_const(names)) {
        const QByteArray encoded = QFile::encodeName(name);
        struct stat info = {};
        // An entry gone since the listing is skipped and appears in no list.
        if (::fstatat(dirFd, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode) || isOfficeLock(name)) {
            result.kept << name;
            continue;
        }
        // With flag 0, unlinkat removes a link itself, never its target.
        if (::unlinkat(dirFd, encoded.constData(), 0) == 0)
            result.deleted << name;
        else
            result.failed << QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::closedir(dir);
    return result;
}

} // namespace tavrel
