#include "contacts/Dialler.h"

#include "contacts/SerialPorts.h"
#include "shell/MessageBox.h"

#include <QFile>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavrel {

using namespace std::chrono_literals;

namespace {

Dialler::Timing& timingInForce()
{
    static Dialler::Timing timing;
    return timing;
}

// The modem's commands (each ended by a carriage return) and the replies
// looked for.
const QByteArray kProbe = QByteArrayLiteral("ATQ0E0");
const QByteArray kHangUp = QByteArrayLiteral("ATH0");
const QByteArray kOk = QByteArrayLiteral("OK");

QByteArray dialCommand(const QString& number)
{
    return QByteArrayLiteral("ATX4&D2DT ") + number.toLatin1() + ';';
}

bool saysNoDialTone(const QByteArray& received)
{
    return received.contains("NO DIALTONE") || received.contains("NO DIAL TONE");
}

// A hang-up still in the port's queue is given this long to reach the modem
// before the port is closed anyway.
constexpr auto kDrainLimit = 2s;

QString pickUpMessage()
{
    return QStringLiteral("Please pick up the phone THEN click OK");
}

QString noDialToneMessage()
{
    return QStringLiteral("No Dialtone detected. Please check the telephone connection.");
}

QString failedMessage(int port)
{
    return QStringLiteral("Failed on port ") + QString::number(port);
}

QString incorrectNumberMessage(const QString& number)
{
    return QStringLiteral("Phone number apears to be incorrect. \"") + number + QLatin1Char('"');
}

// The search's failure, with the line that says why when a port refused.
QString modemNotFound(const QString& cause)
{
    const QString text = QStringLiteral("Modem not found, or Port is open.");
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

QString inUse(const QString& device)
{
    return QStringLiteral("%1 is in use by another program.").arg(device);
}

// Why device could not be opened, in words the user can act on. The port
// reports a refusal and a device held by another program alike, so the system
// is asked once more, by the same kind of open the port makes.
QString openFailure(const QString& device, QSerialPort::SerialPortError error, const QString& errorText)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int cause = errno;
    if (fd >= 0) {
        ::close(fd);
        // The device itself opens: what kept the port was the lock file of
        // another program that has it.
        if (error == QSerialPort::PermissionError)
            return inUse(device);
        return QStringLiteral("%1 cannot be used as a serial port: %2").arg(device, errorText);
    }
    switch (cause) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("%1 does not exist: is the modem connected?").arg(device);
    case EACCES:
    case EPERM:
        return QStringLiteral("You may not use %1: your user must be a member of the dialout group "
                              "(log in again after joining it).")
            .arg(device);
    case EBUSY:
        return inUse(device);
    default:
        return QStringLiteral("%1 cannot be opened: %2").arg(device, qt_error_string(cause));
    }
}

// Characters the port has not yet handed to the line: its own queue and the
// system's.
qint64 unsent(QSerialPort& port)
{
    int queued = 0;
    if (::ioctl(port.handle(), TIOCOUTQ, &queued) == -1)
        queued = 0;
    return port.bytesToWrite() + queued;
}

} // namespace

Dialler::Dialler(QWidget* screen) : QObject(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("Dialler"));
    // 300,N,8,1 for every dial; the modem sets its own speed from it.
    m_port.setBaudRate(300);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_wait.setSingleShot(true);
    m_pause.setSingleShot(true);
    m_drain.setSingleShot(true);
    m_drain.setInterval(10ms);
    connect(&m_wait, &QTimer::timeout, this, [this] { answered(false); });
    connect(&m_pause, &QTimer::timeout, this, &Dialler::rested);
    connect(&m_drain, &QTimer::timeout, this, &Dialler::closeWhenSent);
    connect(&m_port, &QSerialPort::readyRead, this, &Dialler::received);
    connect(&m_port, &QSerialPort::bytesWritten, this, &Dialler::closeWhenSent);
    connect(&m_port, &QSerialPort::errorOccurred, this, &Dialler::portFailed);
}

Dialler::~Dialler()
{
    // Whoever listens may be going with the screen.
    const QSignalBlocker quiet(this);
    hangUp();
}

QString Dialler::cleaned(const QString& number)
{
    QString kept;
    kept.reserve(number.size());
    for (const QChar c : number)
        if (c.category() != QChar::Other_Control && c != QLatin1Char(';'))
            kept += c;
    return kept.trimmed();
}

Dialler::Timing Dialler::timing()
{
    return timingInForce();
}

void Dialler::setTiming(const Timing& timing)
{
    timingInForce() = timing;
}

bool Dialler::dial(const QString& number)
{
    if (isBusy())
        return false;
    m_number = cleaned(number);
    if (m_number.size() <= 3) {
        say(incorrectNumberMessage(m_number));
        return true;
    }
    // The modem is looked for on every dial: it may have been moved or
    // unplugged since the last one.
    m_devices = SerialPorts::current().mid(0, SerialPorts::searched);
    m_portIndex = -1;
    m_found = 0;
    setStep(Step::Probing);
    probeNext();
    return true;
}

void Dialler::probeNext()
{
    ++m_portIndex;
    if (m_portIndex >= m_devices.size()) {
        finish(modemNotFound({}));
        return;
    }
    if (!openPort(m_devices.at(m_portIndex)))
        return;
    send(kProbe);
    expect(kOk, timing().probe);
}

bool Dialler::openPort(const QString& device)
{
    m_port.setPortName(device);
    if (m_port.open(QIODevice::ReadWrite))
        return true;
    // A port that cannot be opened ends the search: the modem may well be on
    // it, and another one would not be the modem the user set up.
    const QString why = openFailure(device, m_port.error(), m_port.errorString());
    m_port.clearError();
    finish(modemNotFound(why));
    return false;
}

void Dialler::send(const QByteArray& command)
{
    // The reply looked for is in what comes after the command.
    m_port.clear(QSerialPort::Input);
    m_received.clear();
    m_port.write(command + '\r');
}

void Dialler::expect(const QByteArray& reply, std::chrono::milliseconds limit)
{
    m_expected = reply;
    m_waiting = true;
    m_wait.start(limit);
}

void Dialler::received()
{
    const QByteArray data = m_port.readAll();
    if (!m_waiting)
        return;
    // A reply may come in pieces.
    m_received += data;
    if (m_received.contains(m_expected)) {
        m_wait.stop();
        answered(true);
    }
}

void Dialler::answered(bool ok)
{
    m_waiting = false;
    if (m_step == Step::Probing) {
        if (!ok) {
            closeThen(Then::NextPort, false);
            return;
        }
        m_found = m_portIndex + 1;
        setStep(Step::Dialling);
        send(dialCommand(m_number));
        expect(kOk, timing().dial);
    } else if (m_step == Step::Dialling) {
        if (ok) {
            // The modem is back in command mode with the call made; the port
            // stays open, and the line with it, until the handset is up.
            setStep(Step::PickingUp);
            m_pickUpBox =
                MessageBox::open(m_screen, MessageBox::Icon::None, pickUpMessage(), this, [this] { pickedUp(); });
            return;
        }
        say(saysNoDialTone(m_received) ? noDialToneMessage() : failedMessage(m_found));
        // Hung up at once rather than after the message is read: the line
        // is not held while the user reads it.
        closeThen(Then::Finish, true);
    }
}

void Dialler::portFailed(QSerialPort::SerialPortError error)
{
    // Failures to open are said where the port is opened; those while
    // closing end in the close that is under way anyway.
    if (error == QSerialPort::NoError || !m_port.isOpen() || (m_step != Step::Probing && m_step != Step::Dialling))
        return;
    const QString why = m_port.portName() + QStringLiteral(": ") + m_port.errorString();
    m_port.clearError();
    m_wait.stop();
    m_waiting = false;
    // A device that has gone cannot take a hang-up any more.
    closeThen(Then::Finish, error != QSerialPort::ResourceError,
              m_found == 0 ? modemNotFound(why) : failedMessage(m_found));
}

void Dialler::pickedUp()
{
    if (m_step != Step::PickingUp)
        return;
    // Closing drops the terminal-ready line: the modem leaves the call to
    // the handset.
    closeThen(Then::Finish, false);
}

void Dialler::closeThen(Then then, bool hangUp, const QString& message)
{
    m_then = then;
    m_closingMessage = message;
    if (!m_port.isOpen()) {
        rested();
        return;
    }
    setStep(Step::Closing);
    if (hangUp)
        m_port.write(kHangUp + '\r');
    m_drainDeadline = QDeadlineTimer(kDrainLimit);
    closeWhenSent();
}

void Dialler::closeWhenSent()
{
    if (m_step != Step::Closing)
        return;
    // Closing a serial port waits in the system until what is queued has
    // gone out, at 300 baud a good part of a second: the close waits here
    // instead, on the event loop.
    if (m_port.isOpen() && unsent(m_port) > 0 && !m_drainDeadline.hasExpired()) {
        m_drain.start();
        return;
    }
    m_drain.stop();
    m_port.close();
    setStep(Step::Pausing);
    m_pause.start(timing().pause);
}

void Dialler::rested()
{
    if (m_then == Then::NextPort) {
        setStep(Step::Probing);
        probeNext();
        return;
    }
    finish(m_closingMessage);
}

void Dialler::finish(const QString& message)
{
    if (!message.isEmpty())
        say(message);
    setStep(Step::Idle);
}

void Dialler::hangUp()
{
    m_wait.stop();
    m_drain.stop();
    m_pause.stop();
    m_waiting = false;
    const bool busy = isBusy();
    m_step = Step::Idle;
    delete m_pickUpBox.data();
    if (m_port.isOpen()) {
        m_port.write(kHangUp + '\r');
        // No event loop is left to send it from: it goes to the system now,
        // and the close waits until it is on the line.
        m_port.flush();
        m_port.close();
    }
    if (busy)
        emit busyChanged(false);
}

void Dialler::setStep(Step step)
{
    const bool wasBusy = isBusy();
    m_step = step;
    if (wasBusy != isBusy())
        emit busyChanged(isBusy());
}

void Dialler::say(const QString& message)
{
    MessageBox::open(m_screen, MessageBox::Icon::None, message, this);
}

ScopedDialTiming::ScopedDialTiming(const Dialler::Timing& timing) : m_previous(Dialler::timing())
{
    Dialler::setTiming(timing);
}

ScopedDialTiming::~ScopedDialTiming()
{
    Dialler::setTiming(m_previous);
}

} // namespace tavrel
