#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tavrel {

// Writes a file so that readers see either the old content or the complete new
// one: the data goes to a temporary file beside the target (same folder, same
// file system), is flushed to disk, renamed over the target, and the folder is
// flushed so the rename survives a power cut. On any failure the target is left
// as it was and the temporary file is removed.
//
// Streaming use:
//     AtomicFile out(path);
//     if (!out.open(&error)) return false;
//     out.file().write(...);           // or hand out.temporaryPath() to a library
//     if (!out.commit(&error)) return false;
// A library that writes by file name (libxlsxwriter, minizip) may overwrite
// temporaryPath() itself; then do not also write through file().
// An AtomicFile destroyed without a successful commit() removes its temporary file.
class AtomicFile
{
public:
    explicit AtomicFile(const QString& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target and opens file() on it.
    [[nodiscard]] bool open(QString* error);
    QFile& file() { return m_file; }
    QString temporaryPath() const { return m_temporary; }
    QString targetPath() const { return m_target; }

    // Flushes the temporary file and moves it over the target.
    [[nodiscard]] bool commit(QString* error);
    // Gives up: the temporary file is removed and the target is untouched.
    void discard();

    // The whole content at once.
    [[nodiscard]] static bool write(const QString& path, const QByteArray& data, QString* error);
    // A copy of the file source, streamed.
    [[nodiscard]] static bool copy(const QString& source, const QString& target, QString* error);

    // Whether the user marked an existing file read-only (its owner may not
    // write it), also where the system would let this user replace it: a
    // file so marked is never rewritten.
    static bool markedReadOnly(const QString& path);

private:
    bool fail(QString* error, const QString& what, int code);

    QString m_target;
    QString m_temporary;
    QFile m_file;
    bool m_committed = false;
};

} // namespace tavrel
