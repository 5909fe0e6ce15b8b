#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace tavrel {

// One Tavrel process per home folder: a lock file in the folder, held while
// the program (or tavrel-admin working on a file there) runs. A lock left by
// a process that has ended is taken over.
class HomeLock
{
public:
    HomeLock();
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // False with a readable reason when another process holds the folder.
    [[nodiscard]] bool acquire(const QString& folder, QString* error);
    void release();
    bool isHeld() const;

    static QString lockFileName() { return QStringLiteral(".tavrel.lock"); }
    // A folder Tavrel keeps its files in (it has User.db).
    static bool isHomeFolder(const QString& folder);

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace tavrel
