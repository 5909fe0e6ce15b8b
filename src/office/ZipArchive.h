#pragma once

#include <QByteArray>
#include <QIODevice>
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

    // Why a file is refused that is no package, or a damaged one.
    static QString damaged(const QString& path);
    // Why a part is refused that would unpack past the limit; the cause
    // comes first (most often a file made to exhaust memory).
    static QString tooLarge(const QString& path, const QString& part);

    // Closes the part a minizip reader (unzFile) has open; whether it ended
    // well, its checksum matching. A fuzzing build lets a wrong checksum
    // pass, or nearly every change a fuzzer makes to a part would be refused
    // before its reader saw it; a crafted file can carry the right checksum,
    // so what the fuzzer reaches that way any file can reach.
    [[nodiscard]] static bool closePart(void* zip);

    // Every entry of the package in its stored order; false with a reason
    // when the file is missing or not a zip package.
    [[nodiscard]] static bool read(const QString& path, QList<Entry>* entries, QString* error);
    // One entry; false when the package or the entry is missing.
    [[nodiscard]] static bool readEntry(const QString& path, const QString& name, QByteArray* data, QString* error);

    // Writes the package through AtomicFile: a failure never leaves half a file.
    [[nodiscard]] static bool write(const QString& path, const QList<Entry>& entries, QString* error);
};

// One entry of a package read in pieces as a sequential device, for parts
// too large to hold whole (the sheets of a workbook). The limits and checks
// of readEntry apply: a part claiming or inflating to more than the limit
// fails, and finish() says whether the part ended where its directory says
// and its checksum matched.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice();
    ~ZipEntryDevice() override;

    [[nodiscard]] bool openEntry(const QString& path, const QString& name, QString* error);
    // Whether the last openEntry() failed because the package has no such
    // part (rather than a part that cannot be read).
    bool missing() const { return m_missing; }
    // The reason a read failed; empty while the part reads well.
    QString failure() const { return m_failure; }
    // Reads whatever is left and checks the part's size and checksum;
    // false with the reason when it is damaged.
    [[nodiscard]] bool finish(QString* error);

    bool isSequential() const override { return true; }
    // A part that failed has ended too: nothing more will come of it, and a
    // reader waiting for more (QXmlStreamReader on a premature end) would
    // wait forever.
    bool atEnd() const override { return (m_ended || !m_failure.isEmpty()) && QIODevice::bytesAvailable() == 0; }
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void* m_zip = nullptr;
    QString m_path;
    QString m_part;
    qint64 m_claimed = 0;
    qint64 m_read = 0;
    bool m_ended = false;
    bool m_missing = false;
    QString m_failure;
};

} // namespace tavrel
