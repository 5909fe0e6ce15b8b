#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tavrel {

// The zip packages behind .docx and .xlsx files, through minizip.
class ZipArchive
{
public:
    using Entry = QPair<QString, QByteArray>;

    // No part of an Office document is read beyond this size, whatever its
    // header claims.
    static constexpr qsizetype maxEntrySize = qsizetype(256) * 1024 * 1024;

    // Every entry of the package in its stored order; false with a reason
    // when the file is missing or not a zip package.
    static bool read(const QString& path, QList<Entry>* entries, QString* error);
    // One entry; false when the package or the entry is missing.
    static bool readEntry(const QString& path, const QString& name, QByteArray* data, QString* error);

    // Writes the package through AtomicFile: a failure never leaves half a file.
    static bool write(const QString& path, const QList<Entry>& entries, QString* error);
};

} // namespace tavrel
