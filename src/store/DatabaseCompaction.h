#pragma once

#include <QString>

namespace tavrel {

// Compaction of a closed database file, so that the space of deleted rows is
// given back. The file exists under its name at every instant, holding
// either its old or its new content, and the old content is kept as a
// backup first:
// - a file made with incremental auto-vacuum is compacted in place: a
//   page-exact copy to the backup, then the free pages are released in one
//   transaction, then a quick check;
// - any other file (and every file when a rewrite is asked for) is rewritten
//   into a scratch file beside it, which is checked, compared with the
//   synchronisation bookkeeping and moved over the original in one step.
//   The rewritten file uses incremental auto-vacuum from then on.
// A file that fails its check before anything is done is refused untouched.
class DatabaseCompaction
{
public:
    enum class Method
    {
        Automatic,
        Rewrite
    };

    struct Result
    {
        qint64 bytesBefore = 0;
        qint64 bytesAfter = 0;
        bool rewritten = false;
        // Set when the file failed its check and was left as it was.
        bool damaged = false;
    };

    [[nodiscard]] static bool compact(const QString& path, const QString& backupPath, Method method, Result* result,
                                      QString* error);

    // What compaction would give back (the engine's free pages), in bytes;
    // -1 when the file cannot be read.
    static qint64 reclaimableBytes(const QString& path);
};

} // namespace tavrel
