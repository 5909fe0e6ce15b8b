#include "ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace tavrel {

namespace {

bool readCurrent(unzFile zip, QByteArray* data)
{
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    data->resize(static_cast<qsizetype>(info.uncompressed_size));
    qsizetype done = 0;
    while (done < data->size()) {
        const int n = unzReadCurrentFile(zip, data->data() + done, static_cast<unsigned>(data->size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = unzCloseCurrentFile(zip) == UNZ_OK && done == data->size();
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
        *error = QStringLiteral("The file %1 is damaged or not an Office document.").arg(QDir::toNativeSeparators(path));
    return zip;
}

} // namespace

bool ZipArchive::read(const QString& path, QList<Entry>* entries, QString* error)
{
    unzFile zip = openPackage(path, error);
    if (!zip)
        return false;
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    while (ok) {
        Entry entry;
        entry.first = currentName(zip);
        if (!readCurrent(zip, &entry.second)) {
            ok = false;
            break;
        }
        entries->append(entry);
        const int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    unzClose(zip);
    if (!ok)
        *error = QStringLiteral("The file %1 is damaged or not an Office document.").arg(QDir::toNativeSeparators(path));
    return ok;
}

bool ZipArchive::readEntry(const QString& path, const QString& name, QByteArray* data, QString* error)
{
    unzFile zip = openPackage(path, error);
    if (!zip)
        return false;
    const bool found = unzLocateFile(zip, name.toUtf8().constData(), 0) == UNZ_OK;
    const bool ok = found && readCurrent(zip, data);
    unzClose(zip);
    if (!ok)
        *error = found ? QStringLiteral("The file %1 is damaged.").arg(QDir::toNativeSeparators(path))
                       : QStringLiteral("The file %1 has no part %2.").arg(QDir::toNativeSeparators(path), name);
    return ok;
}

bool ZipArchive::write(const QString& path, const QList<Entry>& entries, QString* error)
{
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    zipFile zip = zipOpen(QFile::encodeName(partial).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        *error = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info{};
    info.tmz_date.tm_year = static_cast<uInt>(now.date().year());
    info.tmz_date.tm_mon = static_cast<uInt>(now.date().month() - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(now.date().day());
    info.tmz_date.tm_hour = static_cast<uInt>(now.time().hour());
    info.tmz_date.tm_min = static_cast<uInt>(now.time().minute());
    info.tmz_date.tm_sec = static_cast<uInt>(now.time().second());
    bool ok = true;
    for (const Entry& e : entries) {
        ok = zipOpenNewFileInZip(zip, e.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION) == ZIP_OK &&
             zipWriteInFileInZip(zip, e.second.constData(), static_cast<unsigned>(e.second.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(partial, path);
    }
    if (!ok) {
        QFile::remove(partial);
        *error = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
    }
    return ok;
}

} // namespace tavrel
