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

    // Every entry of the package in its stored order; false with a reason
    // when the file is missing or not a zip package.
    static bool read(const QString& path, QList<Entry>* entries, QString* error);
    // One entry; false when the package or the entry is missing.
    static bool readEntry(const QString& path, const QString& name, QByteArray* data, QString* error);

    // Writes the package beside its final name and moves it into place only
    // when complete, so a failure never leaves half a file.
    static bool write(const QString& path, const QList<Entry>& entries, QString* error);
};

} // namespace tavrel
