#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

// The scratch folder Temp/ of the home folder: generated reports, documents
// and the backups of the last purge and compaction. Cleaning it removes the
// files directly in it only: nothing in its subfolders, no file a link
// points at (the link itself goes), and no lock file of an office program
// that still has a document open.
class ScratchFiles
{
public:
    struct Cleaning
    {
        QStringList deleted;
        QStringList failed; // "name: reason"
        QStringList kept;   // subfolders and the lock files of open documents
        bool wasEmpty() const { return deleted.isEmpty() && failed.isEmpty() && kept.isEmpty(); }
    };

    static Cleaning clean(const QString& folder);
    static bool isOfficeLock(const QString& fileName);
};

} // namespace tavrel
