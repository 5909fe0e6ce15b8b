#pragma once

#include <QString>

namespace tavrel {

// How large the shared database is and how full, in the words the
// maintenance screens use. The fill level is measured against 2,000,000,000
// bytes, the size the database was planned for; a larger file reads over
// 100 %, and the disk's own room is told beside it.
class DatabaseSize
{
public:
    static constexpr qint64 kPlannedCapacity = 2000000000;

    // Megabytes as "####.00" writes them (12.30), and as "####.##" does
    // (12.3; 12 for a whole number).
    static QString megabytesFixed(qint64 bytes);
    static QString megabytesShort(qint64 bytes);
    // Per cent of the planned capacity, "#0.00".
    static QString percentage(qint64 bytes);

    // "Your database is … % of its maximum capacity." as the maintenance
    // screen shows it when it opens (fixed) and after a compaction (short).
    static QString sizeLine(qint64 bytes, bool shortMegabytes);
    // The disk's free room and what compaction would give back, as a line;
    // parts that cannot be found out are left out.
    static QString roomLine(qint64 freeOnDisk, qint64 reclaimable);
    static qint64 freeBytesOnDiskOf(const QString& path);
};

} // namespace tavrel
