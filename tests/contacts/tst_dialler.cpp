// The dialler against modems on pseudo-terminals: the search of ports 1 to
// 4, the dial and what the user is told, ports that cannot be opened, the
// numbers that reach the modem, and a dial ended early.
#include "FakeModem.h"
#include "RealMessageBoxes.h"
#include "ScriptedBoxes.h"
#include "contacts/Dialler.h"
#include "contacts/SerialPorts.h"
#include "shell/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

using namespace tavrel;
using namespace tavrel::test;
using namespace std::chrono_literals;
using Reply = FakeModem::Reply;

namespace {

// How the modem on one port answers the probe and the dial.
struct PortScript
{
    // What the fake modem sends back when the port receives the probe command; Silent, the
    // default, stands for a port with no modem on it, so the search moves on to the next port.
    Reply probe = Reply::Silent;
    // What the fake modem sends back to the dial command; only consulted when the probe was
    // answered, since a silent port never receives the dial in any of the expected command lists
    // below.
    Reply dial = Reply::Silent;
};

// The first command every searched port receives, so each non-empty expected command list starts
// with it.
const QByteArray kProbe = "ATQ0E0";
// Expected as the last command whenever a dial fails after the dial command or is ended early; a
// refused or successful dial never sends it.
const QByteArray kHangUp = "ATH0";
// Message texts are compared exactly against MessageBox::shownTexts, so any change of wording in
// the dialler must be made here too.
const QString kPickUp = "Please pick up the phone THEN click OK";
const QString kNotFound = "Modem not found, or Port is open.";

// Modems on pseudo-terminals, one for each script, standing in for the
// system's serial ports in that order.
struct Modems
{
    // Builds one fake modem per script and registers both replies, the dial reply under the text
    // that every expected dial command begins with, so it covers whatever number a row dials; the
    // path list is only handed to ScopedSerialPorts after the loop, so port 1 is the first script,
    // port 2 the second, and so on.
    explicit Modems(const QList<PortScript>& scripts)
    {
        QStringList paths;
        for (const PortScript& script : scripts) {
            auto modem = std::make_unique<FakeModem>();
            modem->answer(kProbe, script.probe);
            modem->answer("ATX4&D2DT ", script.dial);
            paths << modem->path();
            all.push_back(std::move(modem));
        }
        ports.emplace(paths);
    }
    // True only if every fake modem came up; for an empty script list std::all_of yields true,
    // which the "no serial ports" row relies on.
    bool isValid() const
    {
        return std::all_of(all.begin(), all.end(), [](const auto& m) { return m->isValid(); });
    }
    // Port numbers in messages start at 1 but this index starts at 0, so "Failed on port 2"
    // belongs to modems[1]; at() throws rather than reading past the end.
    FakeModem& operator[](int i) { return *all.at(size_t(i)); }

    // Owns the fake modems. Members are destroyed in reverse order, so ports is destroyed first
    // and the port list override is lifted before any modem goes away.
    std::vector<std::unique_ptr<FakeModem>> all;
    // Optional only so it can be built after the loop has collected every path.
    std::optional<ScopedSerialPorts> ports;
};

} // namespace

// Needed so PortScript can travel inside a QList test column through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(PortScript)

class TestDialler : public QObject
{
    Q_OBJECT

    std::optional<ScriptedBoxes> m_boxes;
    // Replaced afresh for every test in init; endedEarly nests a slower ScopedDialTiming of its
    // own inside this one for its duration.
    std::optional<ScopedDialTiming> m_timing;

private slots:
    // Fresh scripted boxes for each test function, so texts shown by one test never appear in the
    // next test's MessageBox::shownTexts.
    void init()
    {
        m_boxes.emplace();
        m_timing.emplace(Dialler::Timing{150ms, 300ms, 20ms});
    }
    // Resets in the reverse order of init, timing first, then the boxes.
    void cleanup()
    {
        m_timing.reset();
        m_boxes.reset();
    }

    // Each row gives the names as the system lists them and the order a dial must search them in.
    void portsAreSearchedInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("ordered");
        // Kinds rank before name: built-in ttyS ports first, then ttyUSB, then ttyACM, whatever
        // order they arrive in.
        QTest::newRow("built-in, then USB adapters, then USB modems")
            << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyS0"}
            << QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM0"};
        // Numbers compare as numbers: ttyS2 comes before ttyS10 and ttyUSB3 before ttyUSB11, where
        // comparing letters would put 10 before 2.
        QTest::newRow("by number, not by letter")
            << QStringList{"/dev/ttyS10", "/dev/ttyS2", "/dev/ttyUSB11", "/dev/ttyUSB3", "/dev/ttyS1"}
            << QStringList{"/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB3", "/dev/ttyUSB11"};
        // Kinds not named above come after the known ones, rfcomm before ttyAMA by name and
        // rfcomm0 before rfcomm1 by number.
        QTest::newRow("other kinds last, by name and number")
            << QStringList{"/dev/rfcomm1", "/dev/ttyAMA0", "/dev/ttyACM2", "/dev/rfcomm0", "/dev/ttyS3"}
            << QStringList{"/dev/ttyS3", "/dev/ttyACM2", "/dev/rfcomm0", "/dev/rfcomm1", "/dev/ttyAMA0"};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }
    void portsAreSearchedInTheirOrder()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, ordered);
        QCOMPARE(SerialPorts::ordered(listed), ordered);
    }

    // The system's own list is what a dial searches when no test replaces it.
    void theSystemsPortsAreTheDefault()
    {
        QCOMPARE(SerialPorts::current(), SerialPorts::system());
        {
            // Replacing the list with an empty one lasts only for this scope; once it ends, the
            // system list is current again.
            const ScopedSerialPorts none(QStringList{});
            QCOMPARE(SerialPorts::current(), QStringList());
        }
        QCOMPARE(SerialPorts::current(), SerialPorts::system());
    }

    // ports holds one script per port in search order, commands the commands each port must have
    // received, and messages every box text the user must be shown, in order.
    void searchDialAndMessage_data()
    {
        QTest::addColumn<QList<PortScript>>("ports");
        QTest::addColumn<QList<QByteArrayList>>("commands");
        QTest::addColumn<QStringList>("messages");
        const QByteArray dial = "ATX4&D2DT 082 555 0101;";
        const PortScript silent{Reply::Silent, Reply::Silent};
        QTest::newRow("modem on port 1") << QList<PortScript>{{Reply::Ok, Reply::Ok}}
                                         << QList<QByteArrayList>{{kProbe, dial}} << QStringList{kPickUp};
        // Two silent ports are probed once each and left, and only the third receives the dial.
        QTest::newRow("modem on port 3 behind two silent ports")
            << QList<PortScript>{silent, silent, {Reply::Ok, Reply::Ok}}
            << QList<QByteArrayList>{{kProbe}, {kProbe}, {kProbe, dial}} << QStringList{kPickUp};
        // A reply split over two reads must still be recognised as one answer.
        QTest::newRow("replies in two reads") << QList<PortScript>{{Reply::OkInTwoReads, Reply::OkInTwoReads}}
                                              << QList<QByteArrayList>{{kProbe, dial}} << QStringList{kPickUp};
        const QString noTone = "No Dialtone detected. Please check the telephone connection.";
        QTest::newRow("no dialtone") << QList<PortScript>{{Reply::Ok, Reply::NoDialtone}}
                                     << QList<QByteArrayList>{{kProbe, dial, kHangUp}} << QStringList{noTone};
        // Both spellings of the no-dialtone reply give the same message, and both are followed by
        // a hang-up.
        QTest::newRow("no dial tone") << QList<PortScript>{{Reply::Ok, Reply::NoDialToneSpaced}}
                                      << QList<QByteArrayList>{{kProbe, dial, kHangUp}} << QStringList{noTone};
        // A modem that answers the probe but not the dial is hung up and named by its 1-based port
        // number.
        QTest::newRow("silence after the dial")
            << QList<PortScript>{{Reply::Ok, Reply::Silent}} << QList<QByteArrayList>{{kProbe, dial, kHangUp}}
            << QStringList{"Failed on port 1"};
        QTest::newRow("silence after the dial on port 2")
            << QList<PortScript>{silent, {Reply::Ok, Reply::Silent}}
            << QList<QByteArrayList>{{kProbe}, {kProbe, dial, kHangUp}} << QStringList{"Failed on port 2"};
        QTest::newRow("no modem") << QList<PortScript>{silent, silent} << QList<QByteArrayList>{{kProbe}, {kProbe}}
                                  << QStringList{kNotFound};
        // Only ports 1 to 4 are probed; a modem on port 5 gets no command at all, its expected
        // list is empty, and the search reports no modem.
        QTest::newRow("four ports searched, not a fifth")
            << QList<PortScript>{silent, silent, silent, silent, {Reply::Ok, Reply::Ok}}
            << QList<QByteArrayList>{{kProbe}, {kProbe}, {kProbe}, {kProbe}, {}} << QStringList{kNotFound};
        // With no ports at all the loop below never runs, and the only check left is the not-found
        // message.
        QTest::newRow("no serial ports") << QList<PortScript>{} << QList<QByteArrayList>{} << QStringList{kNotFound};
    }
    void searchDialAndMessage()
    {
        QFETCH(QList<PortScript>, ports);
        QFETCH(QList<QByteArrayList>, commands);
        QFETCH(QStringList, messages);
        // Declared before the dialler, so the dialler is destroyed first while the fake ports
        // still exist.
        Modems modems(ports);
        QVERIFY(modems.isValid());
        Dialler dialler(nullptr);
        // Attached before dial so it records both changes: busy going true at the start and false
        // at the end.
        QSignalSpy busy(&dialler, &Dialler::busyChanged);
        QVERIFY(dialler.dial("082 555 0101"));
        // Polls while running the event loop, since the search and dial proceed asynchronously
        // after dial returns true.
        QTRY_VERIFY(!dialler.isBusy());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QCOMPARE(MessageBox::shownTexts(), messages);
        for (int i = 0; i < ports.size(); ++i) {
            // Every port the dial opened it closed again; the others it left alone.
            const int used = commands.at(i).isEmpty() ? 0 : 1;
            // Closing is polled because it may land after busy has already dropped; a port opened
            // but never closed, or opened twice, fails here.
            QTRY_COMPARE(modems[i].closed(), used);
            QCOMPARE(modems[i].opened(), used);
            QCOMPARE(modems[i].commands(), commands.at(i));
        }
    }

    // A port that cannot be opened ends the search at once, with the reason
    // beside the message, even with a modem on the next port.
    void portThatCannotBeOpened_data()
    {
        // how names the way the first port is spoilt, unprivileged whether the test drops
        // privileges first, and cause the reason text, with %1 the device path.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QString>("cause");
        // A path inside a fresh temporary directory, which therefore does not exist.
        QTest::newRow("missing device") << "missing" << false << "%1 does not exist: is the modem connected?";
        // Needs lowered privileges because a privileged process may still open a port held with
        // TIOCEXCL.
        QTest::newRow("held exclusively by another program")
            << "exclusive" << true << "%1 is in use by another program.";
        // Run with privileges that pass the exclusive hold, only the other
        // program's lock file keeps the port.
        QTest::newRow("locked by another serial program") << "locked" << false << "%1 is in use by another program.";
        // Needs lowered privileges because a privileged process ignores file modes, so chmod 0
        // alone would not refuse it.
        QTest::newRow("permission denied") << "denied" << true
                                           << "You may not use %1: your user must be a member of the dialout "
                                              "group (log in again after joining it).";
    }
    void portThatCannotBeOpened()
    {
        QFETCH(QString, how);
        QFETCH(bool, unprivileged);
        QFETCH(QString, cause);
        // first is the port made unusable; modem, on the second port, answers both commands, so
        // any command reaching it would show the search did not stop.
        FakeModem first;
        FakeModem modem;
        QVERIFY(first.isValid() && modem.isValid());
        modem.answer(kProbe, Reply::Ok);
        modem.answer("ATX4&D2DT ", Reply::Ok);
        // Kept for the whole test so the missing device path stays inside an existing directory.
        QTemporaryDir dir;
        QString device = first.path();
        std::optional<ScopedUnprivileged> lowered;
        if (unprivileged) {
            lowered.emplace();
            QVERIFY(lowered->isValid());
        }
        // A raw descriptor for the exclusive row; the guard closes it when the test returns,
        // including an early return from a failed QVERIFY.
        int holder = -1;
        const auto release = qScopeGuard([&holder] {
            if (holder >= 0)
                ::close(holder);
        });
        // Holds the port open for the "locked" row until the test ends; declared before the
        // dialler, so it outlives it.
        QSerialPort other;
        if (how == "missing") {
            device = dir.filePath("ttyUSB9");
        } else if (how == "exclusive") {
            // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal;
            // TIOCEXCL then makes further opens by an unprivileged process fail as busy.
            holder = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
            QVERIFY(holder >= 0);
            QCOMPARE(::ioctl(holder, TIOCEXCL), 0);
        } else if (how == "locked") {
            other.setPortName(device);
            QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
        } else if (how == "denied") {
            // Removes every permission bit from the device, so opening it is refused.
            QCOMPARE(::chmod(QFile::encodeName(device).constData(), 0), 0);
        }
        // The spoilt device first and the working modem second, so the search meets the failure
        // before it could reach a modem.
        const ScopedSerialPorts ports({device, modem.path()});
        Dialler dialler(nullptr);
        QVERIFY(dialler.dial("082 555 0101"));
        QTRY_VERIFY(!dialler.isBusy());
        // One box only: the not-found text, a line break, then the cause with the device path
        // substituted for %1.
        QCOMPARE(MessageBox::shownTexts(), QStringList{kNotFound + "\n" + cause.arg(device)});
        // Gives the dialler a moment in which it could still reach the second port, so a late open
        // would be caught by the next checks.
        QTest::qWait(20);
        QCOMPARE(modem.opened(), 0);
        QCOMPARE(modem.commands(), QByteArrayList());
    }

    // Only what the modem can take as one dial command reaches it; a number
    // of three characters or fewer, not counting what is taken out, does
    // not reach it at all.
    void numbersReachTheModemAsOneCommand_data()
    {
        // number is what the user enters, dialled the exact command expected on the modem (empty
        // when the number is refused), and message the one box shown.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QByteArray>("dialled");
        QTest::addColumn<QString>("message");
        // Four characters is the shortest accepted number: the prefix, the number and a closing
        // semicolon form the command.
        QTest::newRow("four characters") << "1234" << QByteArray("ATX4&D2DT 1234;") << kPickUp;
        QTest::newRow("three characters") << "123" << QByteArray() << "Phone number apears to be incorrect. \"123\"";
        // Outer blanks are trimmed before counting, so "  123 " counts as three characters and is
        // quoted as "123".
        QTest::newRow("three between blanks")
            << "  123 " << QByteArray() << "Phone number apears to be incorrect. \"123\"";
        // Line break characters are taken out before counting: "12\r\n3" becomes "123", three
        // characters, and is refused.
        QTest::newRow("three with a line break")
            << "12\r\n3" << QByteArray() << "Phone number apears to be incorrect. \"123\"";
        QTest::newRow("empty") << "" << QByteArray() << "Phone number apears to be incorrect. \"\"";
        // Blanks, dashes and brackets inside the number are kept; only the blanks around it are
        // trimmed.
        QTest::newRow("blanks around, dashes and brackets inside")
            << " (011) 555-0102 " << QByteArray("ATX4&D2DT (011) 555-0102;") << kPickUp;
        // Semicolons and carriage returns are taken out, so "082;555\r0101" is sent as 0825550101
        // with the one semicolon the dialler appends.
        QTest::newRow("carriage return and semicolon")
            << "082;555\r0101" << QByteArray("ATX4&D2DT 0825550101;") << kPickUp;
        // The line feed is removed and the second line is joined on, so the text after it is sent
        // as part of the same single dial command rather than as a command of its own.
        QTest::newRow("a second line with a command")
            << "0825550101\nATH0" << QByteArray("ATX4&D2DT 0825550101ATH0;") << kPickUp;
    }
    void numbersReachTheModemAsOneCommand()
    {
        QFETCH(QString, number);
        QFETCH(QByteArray, dialled);
        QFETCH(QString, message);
        // One modem that answers both probe and dial, so any accepted number runs to the pick-up
        // message.
        Modems modems({{Reply::Ok, Reply::Ok}});
        QVERIFY(modems.isValid());
        Dialler dialler(nullptr);
        QSignalSpy busy(&dialler, &Dialler::busyChanged);
        QVERIFY(dialler.dial(number));
        QTRY_VERIFY(!dialler.isBusy());
        QCOMPARE(MessageBox::shownTexts(), QStringList{message});
        // A refused number never starts a dial: busy never changes and the port is never opened,
        // which the short wait gives time to show.
        if (dialled.isEmpty()) {
            QCOMPARE(busy.count(), 0);
            QTest::qWait(20);
            QCOMPARE(modems[0].opened(), 0);
            return;
        }
        // An accepted number opens and closes the port once and sends exactly the probe followed
        // by the dial command.
        QTRY_COMPARE(modems[0].closed(), 1);
        QCOMPARE(modems[0].commands(), QByteArrayList({kProbe, dialled}));
    }

    void aSecondDialWaitsForTheFirst()
    {
        // The dial gets no reply, so the first dial stays busy until its wait runs out and ends in
        // failure.
        Modems modems({{Reply::Ok, Reply::Silent}});
        QVERIFY(modems.isValid());
        Dialler dialler(nullptr);
        QVERIFY(dialler.dial("082 555 0101"));
        // Waits until the dial command has been sent, so the second dial below arrives while the
        // first is still under way.
        QTRY_COMPARE(modems[0].commands().size(), 2);
        // Refused while busy, and nothing of it reaches the modem, as the full command list
        // checked below shows.
        QVERIFY(!dialler.dial("011 555 0102"));
        QTRY_VERIFY(!dialler.isBusy());
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Failed on port 1"});
        QTRY_COMPARE(modems[0].closed(), 1);
        QCOMPARE(modems[0].commands(), QByteArrayList({kProbe, "ATX4&D2DT 082 555 0101;", kHangUp}));
        // Once it is over, the next dial goes ahead.
        QVERIFY(dialler.dial("011 555 0102"));
        QTRY_VERIFY(!dialler.isBusy());
        QTRY_COMPARE(modems[0].closed(), 2);
        QCOMPARE(modems[0].commands().at(4), QByteArray("ATX4&D2DT 011 555 0102;"));
    }

    // A dial ended early (its screen closing, or going) hangs up and closes
    // the port at once, whatever it was waiting for, and says nothing.
    void endedEarly_data()
    {
        // How many commands the modem has received when the dial is ended: 1 means the probe is
        // awaiting its reply, 2 means the dial command is.
        QTest::addColumn<int>("commandsBefore");
        // Whether the dial is ended by destroying the Dialler instead of calling hangUp.
        QTest::addColumn<bool>("deleted");
        QTest::newRow("while the probe waits") << 1 << false;
        QTest::newRow("while the dial waits") << 2 << false;
        QTest::newRow("dialler deleted while the dial waits") << 2 << true;
    }
    void endedEarly()
    {
        QFETCH(int, commandsBefore);
        QFETCH(bool, deleted);
        // Waits far longer than the test lasts, so no wait can end by timing out and only the
        // early end closes the port; it lasts only for this function, inside the one made in init.
        const ScopedDialTiming slow(Dialler::Timing{5s, 10s, 1s});
        // A silent probe keeps the search waiting on the probe; an answered probe lets the dial
        // command go out, and its reply never comes.
        Modems modems({{commandsBefore == 1 ? Reply::Silent : Reply::Ok, Reply::Silent}});
        QVERIFY(modems.isValid());
        // Held by pointer so it can be destroyed in the middle of a dial.
        auto dialler = std::make_unique<Dialler>(nullptr);
        QSignalSpy busy(dialler.get(), &Dialler::busyChanged);
        QVERIFY(dialler->dial("082 555 0101"));
        QTRY_COMPARE(modems[0].commands().size(), commandsBefore);
        if (deleted) {
            dialler.reset();
        } else {
            // hangUp takes effect before it returns: busy is already false and its second change
            // has already been signalled.
            dialler->hangUp();
            QVERIFY(!dialler->isBusy());
            QCOMPARE(busy.count(), 2);
            QCOMPARE(busy.at(1).at(0).toBool(), false);
        }
        // Either way exactly one hang-up command follows what was already sent, the port is closed
        // once, and no box is shown.
        QTRY_COMPARE(modems[0].closed(), 1);
        QCOMPARE(modems[0].commands().size(), commandsBefore + 1);
        QCOMPARE(modems[0].commands().last(), kHangUp);
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    // The line stays with the modem until the user has picked up the handset
    // and said so; a dial ended meanwhile takes its box away.
    void pickUpHoldsTheLineUntilOk()
    {
        Modems modems({{Reply::Ok, Reply::Ok}});
        QVERIFY(modems.isValid());
        // A real, exposed parent is needed so the pick-up box can be checked as the active modal
        // widget and for its parent.
        QWidget screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Dialler dialler(&screen);
        // Returns the active modal message box only while it shows the pick-up text, otherwise
        // null, so it can be polled until the box appears or disappears.
        auto pickUpBox = [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->text() == kPickUp ? box : nullptr;
        };
        {
            // Boxes in this block are real widgets, recorded by boxes.texts(); until that record
            // appears, the port is checked to be still open and the dialler still busy.
            RealMessageBoxes boxes(400);
            QVERIFY(dialler.dial("082 555 0101"));
            QTRY_VERIFY(pickUpBox());
            QCOMPARE(pickUpBox()->parentWidget(), &screen);
            QVERIFY(modems[0].isOpen());
            QCOMPARE(modems[0].closed(), 0);
            QVERIFY(dialler.isBusy());
            // Only after the box has been answered is the port closed and busy dropped, so the
            // line stays with the modem for as long as the box is up.
            QTRY_COMPARE(boxes.texts(), QStringList{kPickUp});
            QTRY_COMPARE(modems[0].closed(), 1);
            QTRY_VERIFY(!dialler.isBusy());
        }
        // With scripting off, the second pick-up box stays until something closes it; the guard
        // turns scripting back on even if a check below fails.
        MessageBox::setScripted(false);
        const auto scripted = qScopeGuard([] { MessageBox::setScripted(true); });
        QVERIFY(dialler.dial("082 555 0101"));
        QTRY_VERIFY(pickUpBox());
        // Ending the dial while the box is up removes the box, hangs up and closes the port a
        // second time, and clears busy.
        dialler.hangUp();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(modems[0].closed(), 2);
        QCOMPARE(modems[0].commands().last(), kHangUp);
        QVERIFY(!dialler.isBusy());
    }
};

QTEST_MAIN(TestDialler)
#include "tst_dialler.moc"
