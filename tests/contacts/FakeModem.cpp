/*
 * Plays a modem on a pseudo-terminal. The constructor opens the pair, keeps only the master side,
 * makes it non-blocking and polls it every 2 ms on a timer. Each poll notes whether the program
 * holds the other side open, counting opens and closes, and drains any input into take. take
 * splits the input into commands at each carriage return, and reply answers a command from the
 * script entry whose prefix it starts with. ScopedUnprivileged clears four capabilities from the
 * thread's effective set and restores the saved sets when it is destroyed.
 */
#include "FakeModem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavrel::test {

FakeModem::FakeModem()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // On failure m_master stays -1, so isValid() is false and the poll timer is never started.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        qWarning("openpty: %s", std::strerror(errno));
        return;
    }
    // Only the program holds the device from now on, so that the modem sees
    // it being closed.
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_path = QString::fromLocal8Bit(name);
    m_poll.setInterval(2);
    connect(&m_poll, &QTimer::timeout, this, &FakeModem::poll);
    m_poll.start();
}

FakeModem::~FakeModem()
{
    if (m_master >= 0)
        ::close(m_master);
}

void FakeModem::poll()
{
    pollfd p{m_master, POLLIN, 0};
    // A zero timeout means a poll never waits; if the call fails, the state is left as it was
    // until the next tick.
    if (::poll(&p, 1, 0) < 0)
        return;
    // The other side of a pseudo-terminal hangs up while nobody has it open.
    const bool open = !(p.revents & POLLHUP);
    // The open is counted before the input is read, so commands that arrive together with the open
    // fall within it.
    if (open && !m_open) {
        ++m_opened;
        m_open = true;
    }
    // What was sent just before a close is still there to read.
    if (p.revents & POLLIN) {
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            // read returns 0 or -1, the latter on EAGAIN, once nothing is left to read.
            if (n <= 0)
                break;
            take(QByteArray(buffer, n));
        }
    }
    // The close is counted only after draining, so the commands sent just before the hang-up are
    // recorded first.
    if (!open && m_open) {
        ++m_closed;
        m_open = false;
    }
}

void FakeModem::take(const QByteArray& data)
{
    for (const char c : data) {
        // Every byte but CR, LF included, goes into the pending line; "ATH0\r" records "ATH0", and
        // text with no CR after it waits in m_line.
        if (c != '\r') {
            m_line += c;
            continue;
        }
        const QByteArray command = m_line;
        m_line.clear();
        m_commands << command;
        reply(command);
    }
}

void FakeModem::reply(const QByteArray& command)
{
    for (auto it = m_script.cbegin(); it != m_script.cend(); ++it) {
        // A prefix match: "ATX4&D2DT 07700 900123;" matches an "ATX4" entry. The first matching
        // entry the hash yields answers, and a command that matches none gets no reply.
        if (!command.startsWith(it.key()))
            continue;
        switch (it.value()) {
        case Reply::Silent:
            break;
        case Reply::Ok:
            write("\r\nOK\r\n");
            break;
        case Reply::OkInTwoReads:
            write("\r\nO");
            // The second half goes out 50 ms later. The timer is tied to this object, and write
            // sends nothing if the program has closed the device in the meantime.
            QTimer::singleShot(50, this, [this] { write("K\r\n"); });
            break;
        case Reply::NoDialtone:
            write("\r\nNO DIALTONE\r\n");
            break;
        case Reply::NoDialToneSpaced:
            write("\r\nNO DIAL TONE\r\n");
            break;
        }
        return;
    }
}

void FakeModem::write(const QByteArray& text)
{
    // Nothing is written while the program has the device closed; a short write only logs a
    // warning.
    if (m_open && ::write(m_master, text.constData(), size_t(text.size())) != text.size())
        qWarning("the modem's reply did not go out: %s", std::strerror(errno));
}

ScopedUnprivileged::ScopedUnprivileged()
{
    // A version 3 header with pid 0 addresses the calling thread; version 3 spreads each set over
    // two 32-bit words, hence two data entries.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (int i = 0; i < 2; ++i) {
        m_saved[i][0] = data[i].effective;
        m_saved[i][1] = data[i].permitted;
        m_saved[i][2] = data[i].inheritable;
    }
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_SYS_ADMIN})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    // If capset fails, m_valid stays false and the destructor restores nothing.
    m_valid = ::syscall(SYS_capset, &header, data) == 0;
}

ScopedUnprivileged::~ScopedUnprivileged()
{
    if (!m_valid)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    for (int i = 0; i < 2; ++i)
        data[i] = {m_saved[i][0], m_saved[i][1], m_saved[i][2]};
    if (::syscall(SYS_capset, &header, data) != 0)
        qWarning("the privileges given up could not be taken back: %s", std::strerror(errno));
}

} // namespace tavrel::test
