#pragma once

#include <QStringList>

namespace tavrel {

// The serial devices that stand for the modem's ports 1 to 4: the ones the
// system lists, built-in ports (ttyS) before USB adapters (ttyUSB) before USB
// modems (ttyACM), any other kind after them, and within a kind by number
// (ttyS2 before ttyS10).
class SerialPorts
{
public:
    // How many of them a dial searches.
    static constexpr int searched = 4;

    // The devices to search, in order: the system's, or the ones a test put
    // in their place.
    static QStringList current();
    // The system's devices, as current() gives them without a replacement.
    static QStringList system();
    // Device paths put in the order above.
    static QStringList ordered(const QStringList& devicePaths);

    // Replaces the system's devices (tests: pseudo-terminals standing for a
    // modem); an empty replacement stands for a computer without any. Tests
    // use ScopedSerialPorts instead.
    static void setReplacement(const QStringList& devicePaths);
    static void clearReplacement();
};

// Puts devices in the place of the system's for the life of the guard and
// gives back what was there before, also when a failed check leaves early.
class ScopedSerialPorts
{
public:
    explicit ScopedSerialPorts(const QStringList& devicePaths);
    ~ScopedSerialPorts();
    ScopedSerialPorts(const ScopedSerialPorts&) = delete;
    ScopedSerialPorts& operator=(const ScopedSerialPorts&) = delete;

private:
    bool m_hadPrevious;
    QStringList m_previous;
};

} // namespace tavrel
