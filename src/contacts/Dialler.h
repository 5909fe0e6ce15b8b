#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

#include <chrono>

class QWidget;

namespace tavrel {

// Dials a telephone number as a voice call through a modem on one of the
// serial ports 1 to 4 (SerialPorts): it looks for the modem on every dial,
// has it dial, tells the user to pick up the handset and lets the port go.
// What goes wrong is said in a box on the screen. A dial runs on the event
// loop, by the port's signals and timers, so the screen stays responsive
// throughout; one dial at a time.
class Dialler : public QObject
{
    Q_OBJECT

public:
    // How long the modem has to answer, and the rest the port gets after it
    // is closed before the next one is opened.
    struct Timing
    {
        std::chrono::milliseconds probe{1000};
        std::chrono::milliseconds dial{10000};
        std::chrono::milliseconds pause{1000};
    };

    // screen holds the boxes and owns the dialler; it may be nullptr.
    explicit Dialler(QWidget* screen);
    // A dial still under way is hung up.
    ~Dialler() override;

    // Starts dialling number; false, with nothing done, while a dial is
    // still under way.
    bool dial(const QString& number);
    bool isBusy() const { return m_step != Step::Idle; }
    // Ends a dial at once (the screen is closing): the modem is told to hang
    // up, the port is closed and the dial's own boxes go away.
    void hangUp();

    // What reaches the modem of a stored number: without control characters
    // (a line break would start a second command) and semicolons (the end of
    // the dial string), and without blanks around it.
    static QString cleaned(const QString& number);

    static Timing timing();
    // Tests shorten the waits; ScopedDialTiming puts them back.
    static void setTiming(const Timing& timing);

signals:
    void busyChanged(bool busy);

private:
    enum class Step
    {
        Idle,
        Probing,
        Dialling,
        PickingUp,
        Closing,
        Pausing
    };
    // What follows once a closed port has had its rest.
    enum class Then
    {
        NextPort,
        Finish
    };

    void probeNext();
    [[nodiscard]] bool openPort(const QString& device);
    void send(const QByteArray& command);
    void expect(const QByteArray& reply, std::chrono::milliseconds limit);
    void received();
    void answered(bool ok);
    void portFailed(QSerialPort::SerialPortError error);
    void pickedUp();
    // Hangs up first when the port is open.
    void closeThen(Then then, bool hangUp, const QString& message = {});
    void closeWhenSent();
    void rested();
    void finish(const QString& message);
    void setStep(Step step);
    void say(const QString& message);

    QWidget* m_screen;
    QSerialPort m_port;
    QTimer m_wait;
    QTimer m_drain;
    QTimer m_pause;
    QDeadlineTimer m_drainDeadline;
    Step m_step = Step::Idle;
    Then m_then = Then::Finish;
    QString m_number;
    QStringList m_devices;
    int m_portIndex = -1;
    // The port the modem answered on, 1 to 4; 0 while none has.
    int m_found = 0;
    QByteArray m_expected;
    QByteArray m_received;
    bool m_waiting = false;
    // Said once the port has been closed and has had its rest.
    QString m_closingMessage;
    QPointer<QWidget> m_pickUpBox;
};

// Shorter waits for one test, the program's own back afterwards.
class ScopedDialTiming
{
public:
    explicit ScopedDialTiming(const Dialler::Timing& timing);
    ~ScopedDialTiming();
    ScopedDialTiming(const ScopedDialTiming&) = delete;
    ScopedDialTiming& operator=(const ScopedDialTiming&) = delete;

private:
    Dialler::Timing m_previous;
};

} // namespace tavrel
