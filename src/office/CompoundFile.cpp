/*
 * Reads the workbook stream out of an OLE2 compound file held in memory. open checks the header,
 * gathers the sector numbers of the allocation table from the header and its chain of list
 * sectors, and loads that table into m_fat. readWorkbook relies on open having succeeded: it scans
 * the directory for the stream and copies the stream's sectors by following m_fat. Every sector
 * access goes through sector(), which refuses numbers and lengths beyond the buffer, and next()
 * ends any chain at an unknown number.
 */
#include "office/CompoundFile.h"

#include <QtEndian>

#include <cstring>
#include <optional>

namespace tavrel {

namespace {

// All header and table fields are little-endian.
quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

bool CompoundFile::open(QString* why)
{
    // A file shorter than one 512-byte header, or without the eight-byte signature at its start,
    // is refused.
    if (m_size < 512 || std::memcmp(m_data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) {
        *why = QStringLiteral("it is no compound document");
        return false;
    }
    // The header's sector shift must be 9 or 12, giving 512- or 4096-byte sectors.
    const int shift = u16(m_data + 0x1E);
    if (shift != 9 && shift != 12) {
        *why = QStringLiteral("its sectors are of an unknown size");
        return false;
    }
    m_sectorSize = qint64(1) << shift;
    // Sector 0 starts right after the first sector-sized block, which holds the header. With
    // 512-byte sectors, a 1537-byte file has sectors starting at 512, 1024 and 1536, so m_sectors
    // is 3.
    m_sectors = m_size > m_sectorSize ? (m_size - 1) / m_sectorSize : 0;
    const quint32 tableSectors = u32(m_data + 0x2C);
    // This bound also keeps the loops below short.
    if (tableSectors > m_sectors) {
        *why = QStringLiteral("its allocation table claims more sectors than the file holds");
        return false;
    }
    // The sectors of the allocation table: the first 109 listed in the
    // header, the others in a chain of list sectors.
    QList<quint32> table;
    for (int i = 0; i < 109 && quint32(table.size()) < tableSectors; ++i)
        table << u32(m_data + 0x4C + 4 * i);
    // A list sector holds one sector number fewer than it has room for, because its last four
    // bytes name the next list sector: 127 entries with 512-byte sectors.
    const int perListSector = int(m_sectorSize / 4) - 1;
    quint32 list = u32(m_data + 0x44);
    // Each pass adds at least one entry and at most perListSector, so the loop ends even when the
    // chain points back on itself.
    while (quint32(table.size()) < tableSectors) {
        const uchar* s = sector(list, m_sectorSize);
        if (!s) {
            *why = QStringLiteral("the list of its allocation table runs outside the file");
            return false;
        }
        for (int i = 0; i < perListSector && quint32(table.size()) < tableSectors; ++i)
            table << u32(s + 4 * i);
        list = u32(s + 4 * perListSector);
    }
    // Each table sector contributes sectorSize / 4 entries, one next-sector number for each sector
    // of the file.
    m_fat.reserve(qsizetype(tableSectors) * (m_sectorSize / 4));
    for (quint32 id : table) {
        const uchar* s = sector(id, m_sectorSize);
        if (!s) {
            *why = QStringLiteral("its allocation table lies outside the file");
            return false;
        }
        for (qint64 i = 0; i < m_sectorSize / 4; ++i)
            m_fat << u32(s + 4 * i);
    }
    // These are the start of the directory chain and the size below which streams live in the mini
    // stream.
    m_directory = u32(m_data + 0x30);
    m_miniCutoff = u32(m_data + 0x38);
    return true;
}

bool CompoundFile::readWorkbook(QByteArray* stream, QString* why) const
{
    // The directory's entries are scanned in order rather than walked as
    // the tree they form: the workbook stream sits in the root storage, and
    // a scan cannot be sent in circles.
    std::optional<quint32> start;
    quint64 size = 0;
    bool biff8 = false;
    quint32 id = m_directory;
    // n counts the directory sectors read; stopping at m_sectors keeps a looping chain from
    // running forever.
    for (qint64 n = 0; id != endOfChain; ++n) {
        const uchar* s = n < m_sectors ? sector(id, m_sectorSize) : nullptr;
        if (!s) {
            *why = QStringLiteral("its directory does not end within the file");
            return false;
        }
        // Each 128-byte slot is one directory entry. Only entries whose type byte is 2 and whose
        // name length is 2 to 64 bytes are looked at.
        for (qint64 at = 0; at + 128 <= m_sectorSize; at += 128) {
            const uchar* entry = s + at;
            const int nameBytes = u16(entry + 0x40);
            if (entry[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString name;
            // The name length counts the terminating null, so a length of 10 bytes gives the four
            // characters of Book.
            for (int i = 0; i < nameBytes / 2 - 1; ++i)
                name += QChar(u16(entry + 2 * i));
            const bool workbook = name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0;
            // Workbook wins over Book: the first Workbook replaces any Book already chosen and
            // then fixes the choice, while Book is taken only when nothing has been chosen yet.
            if ((workbook && !biff8) || (!start && name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)) {
                start = u32(entry + 0x74);
                // Version 3 files leave the upper half of the size undefined.
                size = m_sectorSize == 512 ? u32(entry + 0x78) : qFromLittleEndian<quint64>(entry + 0x78);
                biff8 = workbook;
            }
        }
        id = next(id);
    }
    if (!start) {
        *why = QStringLiteral("it holds no workbook stream");
        return false;
    }
    // The stream can be no larger than the file, which also bounds the buffer resized below.
    if (size > quint64(m_size)) {
        *why = QStringLiteral("its workbook stream claims to be larger than the file");
        return false;
    }
    // Spreadsheet programs keep the workbook stream out of the mini stream
    // (below the cutoff), where they could not read it themselves.
    if (size < m_miniCutoff) {
        *why = QStringLiteral("its workbook stream is too short");
        return false;
    }
    stream->resize(qsizetype(size));
    qint64 done = 0;
    // Each step follows m_fat and copies up to one sector, the last step only the remaining bytes:
    // a 5000-byte stream with 512-byte sectors takes nine full sectors and 392 bytes of a tenth.
    // Since done grows on every step, the loop ends even if the chain repeats.
    for (id = *start; done < qint64(size); id = next(id)) {
        const qint64 part = qMin(m_sectorSize, qint64(size) - done);
        const uchar* s = sector(id, part);
        if (!s) {
            *why = QStringLiteral("its workbook stream runs outside the file");
            return false;
        }
        std::memcpy(stream->data() + done, s, size_t(part));
        done += part;
    }
    return true;
}

} // namespace tavrel
