/*
 * Reads and writes the zip packages of Office documents through minizip. read() and readEntry()
 * unpack whole parts into memory with readCurrent(), which holds each part to maxEntrySize and
 * checks its length and checksum. ZipEntryDevice gives one part as a QIODevice that inflates as it
 * is read and applies the same limit as the bytes arrive; finish() then drains the part and does
 * the end checks. write() deflates a list of named parts into the temporary path of an AtomicFile
 * and commits it only after every part and the archive have closed without error.
 */
#include "office/ZipArchive.h"

#include "office/ZipStamp.h"
#include "store/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace tavrel {

namespace {

QString damagedPart(const QString& path, const QString& part)
{
    return QStringLiteral("The part %1 of the file %2 cannot be read: the file is damaged or not an Office document.")
        .arg(part, QDir::toNativeSeparators(path));
}

} // namespace

// unzCloseCurrentFile reports a checksum mismatch once a part has been read to its end. With
// FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION defined, that result also counts as closed.
bool ZipArchive::closePart(void* zip)
{
    const int closed = unzCloseCurrentFile(zip);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    return closed == UNZ_OK || closed == UNZ_CRCERROR;
#else
    return closed == UNZ_OK;
#endif
}

QString ZipArchive::damaged(const QString& path)
{
    return QStringLiteral("The file %1 is damaged or not an Office document.").arg(QDir::toNativeSeparators(path));
}

QString ZipArchive::tooLarge(const QString& path, const QString& part)
{
    // The limit appears in MiB: maxEntrySize divided by 1024 * 1024.
    return QStringLiteral("The part %1 of the file %2 would unpack to more than %3 MiB, which no Office document "
                          "needs: the file is damaged or was made to exhaust memory.")
        .arg(part, QDir::toNativeSeparators(path))
        .arg(ZipArchive::maxEntrySize / (1024 * 1024));
}

namespace {

// The sizes in a package's directory are only claims: the buffer grows with
// the data actually inflated, and no part may exceed the limit, so a crafted
// file cannot make the reader allocate gigabytes.
bool readCurrent(unzFile zip, const QString& path, QByteArray* data, QString* error)
{
    char name[1024];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        *error = ZipArchive::damaged(path);
        return false;
    }
    const QString part = QString::fromUtf8(name);
    // The directory's own size is checked first, so a part that admits to being too large is
    // refused before anything is inflated.
    if (info.uncompressed_size > static_cast<uLong>(ZipArchive::maxEntrySize)) {
        *error = ZipArchive::tooLarge(path, part);
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        *error = ZipArchive::damaged(path);
        return false;
    }
    data->clear();
    // Reserves at most 1 MiB; a claim of 4 GiB still reserves 1 MiB, and the buffer grows only
    // with what is actually inflated.
    data->reserve(static_cast<qsizetype>(qMin<uLong>(info.uncompressed_size, 1 << 20)));
    char chunk[64 * 1024];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0) {
        // Checked before appending, so the buffer never holds more than maxEntrySize bytes even
        // when the directory's size is false.
        if (data->size() + n > ZipArchive::maxEntrySize) {
            // Closed here because this path returns before closePart below.
            unzCloseCurrentFile(zip);
            data->clear();
            *error = ZipArchive::tooLarge(path, part);
            return false;
        }
        data->append(chunk, n);
    }
    // The data must end where the directory says, and its checksum must match.
    const bool ok = ZipArchive::closePart(zip) && n == 0 && static_cast<uLong>(data->size()) == info.uncompressed_size;
    if (!ok) {
        data->clear();
        *error = ZipArchive::damaged(path);
    }
    return ok;
}

QString currentName(unzFile zip)
{
    char name[1024];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    return QString::fromUtf8(name);
}

unzFile openPackage(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The file %1 cannot be found.").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    unzFile zip = unzOpen(QFile::encodeName(path).constData());
    if (!zip)
        *error = ZipArchive::damaged(path);
    return zip;
}

} // namespace

bool ZipArchive::read(const QString& path, QList<Entry>* entries, QString* error)
{
    unzFile zip = openPackage(path, error);
    if (!zip)
        return false;
    // Parts are read in directory order. A part that fails ends the read, and the parts before it
    // stay appended to *entries.
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    while (ok) {
        Entry entry;
        entry.first = currentName(zip);
        if (!readCurrent(zip, path, &entry.second, error)) {
            unzClose(zip);
            return false;
        }
        entries->append(entry);
        const int next = unzGoToNextFile(zip);
        // The end of the directory ends the loop with ok still true; any other result is damage.
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    unzClose(zip);
    if (!ok)
        *error = ZipArchive::damaged(path);
    return ok;
}

bool ZipArchive::readEntry(const QString& path, const QString& name, QByteArray* data, QString* error)
{
    unzFile zip = openPackage(path, error);
    if (!zip)
        return false;
    // A case-sensitivity argument of 0 leaves name matching to minizip's platform default.
    const bool found = unzLocateFile(zip, name.toUtf8().constData(), 0) == UNZ_OK;
    if (!found)
        *error = QStringLiteral("The file %1 has no part %2.").arg(QDir::toNativeSeparators(path), name);
    const bool ok = found && readCurrent(zip, path, data, error);
    unzClose(zip);
    return ok;
}

bool ZipArchive::write(const QString& path, const QList<Entry>& entries, QString* error)
{
    AtomicFile out(path);
    if (!out.open(error))
        return false;
    out.file().close(); // minizip writes the file by its name
    zipFile zip = zipOpen(QFile::encodeName(out.temporaryPath()).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        *error = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // One timestamp serves every part written.
    const zip_fileinfo info = zipStampedNow();
    bool ok = true;
    for (const Entry& e : entries) {
        ok = zipOpenNewFileInZip(zip, e.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION) == ZIP_OK &&
             zipWriteInFileInZip(zip, e.second.constData(), static_cast<unsigned>(e.second.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    // zipClose runs even after a failed part, so the handle is released; either failure fails the
    // write, and commit() is never reached.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        *error = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return out.commit(error);
}

ZipEntryDevice::ZipEntryDevice() = default;

ZipEntryDevice::~ZipEntryDevice()
{
    close();
}

bool ZipEntryDevice::openEntry(const QString& path, const QString& name, QString* error)
{
    // Releases any part opened before and resets all per-part state, so one device can be reused
    // for another part.
    close();
    m_path = path;
    m_part = name;
    m_read = 0;
    m_ended = false;
    m_missing = false;
    m_failure.clear();
    unzFile zip = openPackage(path, error);
    if (!zip)
        return false;
    m_zip = zip;
    auto fail = [&](const QString& why) {
        *error = why;
        close();
        return false;
    };
    if (unzLocateFile(zip, name.toUtf8().constData(), 0) != UNZ_OK) {
        // Set so that a missing part can be told apart from a damaged one after the failure.
        m_missing = true;
        return fail(QStringLiteral("The file %1 has no part %2.").arg(QDir::toNativeSeparators(path), name));
    }
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail(damagedPart(path, name));
    if (info.uncompressed_size > static_cast<uLong>(ZipArchive::maxEntrySize))
        return fail(ZipArchive::tooLarge(path, name));
    m_claimed = static_cast<qint64>(info.uncompressed_size);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return fail(damagedPart(path, name));
    // Unbuffered: the reader of the device keeps its own buffer.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

qint64 ZipEntryDevice::readData(char* data, qint64 maxSize)
{
    if (!m_zip || m_ended || !m_failure.isEmpty())
        return m_failure.isEmpty() ? 0 : -1;
    // Capped at 1 GiB because minizip takes an unsigned count and returns an int.
    const int n = unzReadCurrentFile(m_zip, data, static_cast<unsigned>(qMin<qint64>(maxSize, 1 << 30)));
    if (n < 0) {
        m_failure = damagedPart(m_path, m_part);
        return -1;
    }
    if (n == 0) {
        m_ended = true;
        return 0;
    }
    // The limit is checked against the running total, since the directory's size is only a claim;
    // the chunk that crosses the limit is refused with -1.
    m_read += n;
    if (m_read > ZipArchive::maxEntrySize) {
        m_failure = ZipArchive::tooLarge(m_path, m_part);
        return -1;
    }
    return n;
}

bool ZipEntryDevice::finish(QString* error)
{
    char rest[4096];
    // Drains the rest of the part so that minizip checks the checksum, which it does only at the
    // part's end, and so the total can be compared with the claimed size.
    while (m_failure.isEmpty() && !m_ended)
        readData(rest, sizeof rest);
    if (m_failure.isEmpty() && (!ZipArchive::closePart(m_zip) || m_read != m_claimed))
        m_failure = damagedPart(m_path, m_part);
    unzClose(m_zip);
    m_zip = nullptr;
    QIODevice::close();
    if (!m_failure.isEmpty())
        *error = m_failure;
    return m_failure.isEmpty();
}

void ZipEntryDevice::close()
{
    // Closes the part before the archive and clears m_zip. close() can therefore follow finish()
    // or another close(), as the destructor does.
    if (m_zip) {
        unzCloseCurrentFile(m_zip);
        unzClose(m_zip);
        m_zip = nullptr;
    }
    if (isOpen())
        QIODevice::close();
}

} // namespace tavrel
