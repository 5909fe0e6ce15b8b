#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace tavrel::test {

// Sets the uncompressed size that a zip package's headers (local and
// central) declare for one part, as a crafted file would; true when the
// part was found once.
inline bool declareZipEntrySize(QByteArray* zip, const QByteArray& part, quint32 size)
{
    int patched = 0;
    for (qsizetype at = zip->indexOf("PK\x01\x02"); at >= 0; at = zip->indexOf("PK\x01\x02", at + 4)) {
        const quint16 nameLength = qFromLittleEndian<quint16>(zip->constData() + at + 28);
        if (zip->mid(at + 46, nameLength) != part)
            continue;
        qToLittleEndian<quint32>(size, zip->data() + at + 24);
        const quint32 local = qFromLittleEndian<quint32>(zip->constData() + at + 42);
        qToLittleEndian<quint32>(size, zip->data() + local + 22);
        ++patched;
    }
    return patched == 1;
}

// The same, on a package file in place.
inline bool declareZipEntrySize(const QString& path, const QByteArray& part, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray zip = file.readAll();
    file.close();
    if (!declareZipEntrySize(&zip, part, size) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(zip) == zip.size();
}

} // namespace tavrel::test
