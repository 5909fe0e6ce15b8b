#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tavrel::test {

// A modem on a pseudo-terminal. The program opens path() as it opens any
// serial device; the modem reads what it is sent, records each command up to
// its carriage return and answers from its script. It notes each time the
// program opens and closes the device.
class FakeModem : public QObject
{
public:
    enum class Reply
    {
        Silent,
        Ok,
        // "OK" in two pieces, the second a moment after the first.
        OkInTwoReads,
        NoDialtone,
        NoDialToneSpaced,
    };

    FakeModem();
    ~FakeModem() override;
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString path() const { return m_path; }

    // The reply to each command that starts with prefix; commands with no
    // reply scripted get none.
    void answer(const QByteArray& prefix, Reply reply) { m_script.insert(prefix, reply); }

    QByteArrayList commands() const { return m_commands; }
    int opened() const { return m_opened; }
    int closed() const { return m_closed; }
    bool isOpen() const { return m_open; }

private:
    void poll();
    void take(const QByteArray& data);
    void reply(const QByteArray& command);
    void write(const QByteArray& text);

    int m_master = -1;
    QString m_path;
    QTimer m_poll;
    QHash<QByteArray, Reply> m_script;
    QByteArray m_line;
    QByteArrayList m_commands;
    bool m_open = false;
    int m_opened = 0;
    int m_closed = 0;
};

// For the life of the guard this thread gives up the privileges that let
// root open any device whatever its permissions or an exclusive hold on it,
// so that a port refused to a user is refused in a test run as root too;
// nothing changes for a user without them.
class ScopedUnprivileged
{
public:
    ScopedUnprivileged();
    ~ScopedUnprivileged();
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;

    bool isValid() const { return m_valid; }

private:
    bool m_valid = false;
    unsigned m_saved[2][3] = {};
};

} // namespace tavrel::test
