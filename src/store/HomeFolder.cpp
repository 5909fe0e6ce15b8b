/*
 * Chooses and prepares the program's home folder and names the files inside it. The chosen folder
 * lives in one process-wide static that setCurrent sets; when it was never set, current() fills it
 * with the default on first use. Every path helper builds on current(). prepare creates the folder
 * and its Temp subfolder and proves that both can be written by opening a temporary file in each.
 */
#include "store/HomeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tavrel {

namespace {
// A function-local static is set up on first use; empty means that no folder has been chosen yet.
QString& currentPath()
{
    static QString path;
    return path;
}

bool checkWritable(const QString& folder, QString* error)
{
    // QTemporaryFile replaces XXXXXX with unique characters and deletes the probe when it goes out
    // of scope, so the check leaves no file behind.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    if (!probe.open()) {
        *error = QStringLiteral("The folder %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(folder), probe.errorString());
        return false;
    }
    return true;
}
} // namespace

QString HomeFolder::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one: with it unset and home /home/a, the
    // result is /home/a/.local/share/Tavrel.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("Tavrel"));
}

bool HomeFolder::prepare(const QString& path, QString* error)
{
    QString ignored;
    // Callers may pass null for error; the messages then go to a local string and are dropped.
    if (!error)
        error = &ignored;
    if (path.isEmpty()) {
        *error = QStringLiteral("No home folder was given.");
        return false;
    }
    const QFileInfo info(path);
    // A file standing in the way is reported by name before mkpath is tried, so the message gives
    // the cause.
    if (info.exists() && !info.isDir()) {
        *error = QStringLiteral("%1 is a file, not a folder.").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    const QString absolute = info.absoluteFilePath();
    if (!QDir().mkpath(absolute)) {
        *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(absolute));
        return false;
    }
    if (!checkWritable(absolute, error))
        return false;
    const QString temp = QDir(absolute).filePath(QStringLiteral("Temp"));
    const QFileInfo tempInfo(temp);
    if (tempInfo.exists() && !tempInfo.isDir()) {
        *error = QStringLiteral("%1 is a file, not a folder.").arg(QDir::toNativeSeparators(temp));
        return false;
    }
    if (!QDir().mkpath(temp)) {
        *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(temp));
        return false;
    }
    return checkWritable(temp, error);
}

void HomeFolder::setCurrent(const QString& path)
{
    // Stored as an absolute path, so later changes of the working directory do not move the home
    // folder.
    currentPath() = QFileInfo(path).absoluteFilePath();
}

QString HomeFolder::current()
{
    // Without setCurrent, the default is fixed on the first call and kept from then on.
    if (currentPath().isEmpty())
        currentPath() = defaultPath();
    return currentPath();
}

QString HomeFolder::filePath(const QString& name)
{
    return QDir(current()).filePath(name);
}

QString HomeFolder::tempFolder()
{
    return filePath(QStringLiteral("Temp"));
}

QString HomeFolder::sharedDatabasePath()
{
    return filePath(QStringLiteral("TAVREL.db"));
}

QString HomeFolder::userDatabasePath()
{
    return filePath(QStringLiteral("User.db"));
}

QString HomeFolder::blankDatabasePath()
{
    return filePath(QStringLiteral("Temp.db"));
}

} // namespace tavrel
