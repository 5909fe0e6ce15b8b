/*
 * Formats a byte count as decimal megabytes (1,000,000 bytes each) and as a percentage of
 * kPlannedCapacity. The results feed sizeLine and roomLine, which build the maintenance screens'
 * sentences. A negative byte count passed to roomLine means the value is unknown.
 */
#include "maintenance/DatabaseSize.h"

#include <QStorageInfo>

namespace tavrel {

namespace {

constexpr double kMegabyte = 1000000.0;

} // namespace

QString DatabaseSize::megabytesFixed(qint64 bytes)
{
    return QString::number(double(bytes) / kMegabyte, 'f', 2);
}

QString DatabaseSize::megabytesShort(qint64 bytes)
{
    QString text = megabytesFixed(bytes);
    // Stops at the '.', so zeros before the point survive: "10.00" becomes "10." and then "10".
    // "12.30" becomes "12.3".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString DatabaseSize::percentage(qint64 bytes)
{
    // 1,000,000,000 bytes gives "50.00". Sizes above the planned capacity go past 100.
    return QString::number(double(bytes) * 100.0 / double(kPlannedCapacity), 'f', 2);
}

QString DatabaseSize::sizeLine(qint64 bytes, bool shortMegabytes)
{
    return QStringLiteral("Your database is ") + (shortMegabytes ? megabytesShort(bytes) : megabytesFixed(bytes)) +
           QStringLiteral(" MB in size, which is ") + percentage(bytes) + QStringLiteral(" % of its maximum capacity.");
}

QString DatabaseSize::roomLine(qint64 freeOnDisk, qint64 reclaimable)
{
    QStringList parts;
    if (freeOnDisk >= 0)
        parts << QStringLiteral("The disk has %1 MB free").arg(megabytesShort(freeOnDisk));
    if (reclaimable >= 0)
        parts << QStringLiteral("compacting would give back %1 MB").arg(megabytesShort(reclaimable));
    // With both parts present they are joined by "; ". With neither, the line is empty rather than
    // a lone ".".
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

qint64 DatabaseSize::freeBytesOnDiskOf(const QString& path)
{
    const QStorageInfo volume(path);
    // -1 for an invalid volume, which roomLine then leaves out.
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

} // namespace tavrel
