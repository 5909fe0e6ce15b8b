#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavrel {

// The compound file (OLE2) that holds an .xls workbook, as far as reading
// its workbook stream takes: the header, the sector allocation table and
// the directory.
// Each sector number, chain and size in it is checked against the file:
// reading never goes past the file's end, and every chain is followed for
// no more steps than the file has sectors.
class CompoundFile
{
public:
    static constexpr quint32 endOfChain = 0xFFFFFFFE;

    // The bytes of the whole file, which stay the caller's.
    CompoundFile(const uchar* data, qint64 size) : m_data(data), m_size(size) {}

    [[nodiscard]] bool open(QString* why);
    // The BIFF8 stream "Workbook", or else the BIFF5 stream "Book", whole.
    bool readWorkbook(QByteArray* stream, QString* why) const;

private:
    // The sector's first bytes, when the file holds that many of them.
    const uchar* sector(quint32 id, qint64 bytes) const
    {
        if (id >= m_sectors)
            return nullptr;
        const qint64 at = (qint64(id) + 1) * m_sectorSize;
        return at + bytes <= m_size ? m_data + at : nullptr;
    }
    quint32 next(quint32 id) const { return id < quint32(m_fat.size()) ? m_fat.at(id) : endOfChain; }

    const uchar* m_data;
    qint64 m_size;
    qint64 m_sectorSize = 512;
    qint64 m_sectors = 0; // sectors that begin inside the file
    QList<quint32> m_fat;
    quint32 m_directory = endOfChain;
    quint32 m_miniCutoff = 4096;
};

} // namespace tavrel
