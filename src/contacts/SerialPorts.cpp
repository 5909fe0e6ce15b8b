/*
 * Orders serial device paths and lets tests put their own list in place of the system's. One
 * process-wide optional list, reached through replacement(), is used by current() whenever it is
 * set; the setters write it, and ScopedSerialPorts saves and restores it. ordered() ranks each
 * path by its file name: known kind, text prefix, number, then the full name.
 */
#include "contacts/SerialPorts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

namespace tavrel {

namespace {

std::optional<QStringList>& replacement()
{
    // A set but empty list differs from no list: it stands for a computer without ports.
    static std::optional<QStringList> devices;
    return devices;
}

struct Rank
{
    int kind = 0;
    QString prefix;
    qint64 number = -1;
    QString name;

    bool operator<(const Rank& other) const
    {
        return std::tie(kind, prefix, number, name) < std::tie(other.kind, other.prefix, other.number, other.name);
    }
};

Rank rankOf(const QString& path)
{
    static const QStringList kinds{QStringLiteral("ttyS"), QStringLiteral("ttyUSB"), QStringLiteral("ttyACM")};
    // "ttyUSB12" gives prefix "ttyUSB" and number 12. A name with no trailing digits keeps itself
    // as prefix and number -1, so it sorts before numbered names with that prefix.
    static const QRegularExpression numbered(QStringLiteral("^(\\D*)(\\d+)$"));
    Rank rank;
    rank.name = QFileInfo(path).fileName();
    rank.prefix = rank.name;
    const QRegularExpressionMatch match = numbered.match(rank.name);
    if (match.hasMatch()) {
        rank.prefix = match.captured(1);
        // Digits beyond any real device's number still sort after it.
        bool ok = false;
        rank.number = match.captured(2).toLongLong(&ok);
        if (!ok)
            rank.number = std::numeric_limits<qint64>::max();
    }
    const qsizetype known = kinds.indexOf(rank.prefix);
    // Any prefix outside the list gets kind 3, which sorts after ttyACM.
    rank.kind = known >= 0 ? int(known) : int(kinds.size());
    return rank;
}

} // namespace

QStringList SerialPorts::ordered(const QStringList& devicePaths)
{
    QList<std::pair<Rank, QString>> ranked;
    for (const QString& path : devicePaths)
        ranked.append({rankOf(path), path});
    // The sort is stable, so paths with equal ranks (the same file name in two directories) keep
    // their input order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList paths;
    for (const auto& entry : ranked)
        paths << entry.second;
    return paths;
}

QStringList SerialPorts::system()
{
    QStringList paths;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        paths << port.systemLocation();
    return ordered(paths);
}

QStringList SerialPorts::current()
{
    return replacement() ? *replacement() : system();
}

void SerialPorts::setReplacement(const QStringList& devicePaths)
{
    replacement() = devicePaths;
}

void SerialPorts::clearReplacement()
{
    replacement().reset();
}

ScopedSerialPorts::ScopedSerialPorts(const QStringList& devicePaths)
    : m_hadPrevious(replacement().has_value()), m_previous(replacement().value_or(QStringList()))
{
    SerialPorts::setReplacement(devicePaths);
}

ScopedSerialPorts::~ScopedSerialPorts()
{
    if (m_hadPrevious)
        SerialPorts::setReplacement(m_previous);
    else
        SerialPorts::clearReplacement();
}

} // namespace tavrel
