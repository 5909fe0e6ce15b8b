// The real desktop hand-off through xdg-email and xdg-open, in a sealed
// desktop: its own XDG folders, whose mimeapps.list sends mailto: and https:
// links to a small recorder instead of a mail client or browser.
#include "ScopedEnvironment.h"
#include "TestHome.h"
#include "office/Desktop.h"
#include "office/MailItem.h"
#include "store/Clock.h"
#include "store/HomeFolder.h"

#include <QStandardPaths>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Parses the query of a mailto: URL into name and value pairs. Everything after the first '?' is
// split at '&'; each value is percent-decoded as UTF-8 and each name is kept as written. Decoding
// does not turn '+' into a space, so an address such as "sales+eu@…" comes back intact. Example:
// "mailto:?to=a%40b&subject=A%20B" gives to → "a@b" and subject → "A B".
QMultiMap<QString, QString> mailtoFields(const QString& url)
{
    QMultiMap<QString, QString> fields;
    // With no '?', indexOf gives -1 and mid(0) parses the whole URL.
    const qsizetype query = url.indexOf('?');
    for (const QString& pair : url.mid(query + 1).split('&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(pair.left(eq), QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1).toLatin1())));
    }
    return fields;
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // The sealed desktop: the XDG folders, home, recorder script and "received" log all live here
    // and go away with it.
    std::unique_ptr<QTemporaryDir> m_desktop;
    std::unique_ptr<ScopedEnvironment> m_environment;
    std::unique_ptr<ScopedDesktopHandOff> m_system;
    // Failures that arrive after compose or openUrl already returned true, collected through
    // SystemDesktop::setLateFailureReport.
    QStringList m_lateFailures;

    // The recorder appends one line per call here, so the line count is the number of hand-offs.
    QString received() const { return m_desktop->filePath("received"); }

    // A handler for the URL schemes given; it records its argument, or with
    // a failure text prints that and fails as a broken mail client would.
    void installHandler(const QStringList& schemes, const QByteArray& failure = {})
    {
        const QString script = m_desktop->filePath("recorder.sh");
        QByteArray body = "#!/bin/sh\n";
        // Without a failure text, the script appends its first argument with printf '%s\n', which
        // writes backslashes as they are. With one, it writes the text to stderr and exits 1.
        body += failure.isEmpty() ? "printf '%s\\n' \"$1\" >> '" + QFile::encodeName(received()) + "'\n"
                                  : "echo '" + failure + "' >&2\nexit 1\n";
        QVERIFY(TestHome::writeFile(script, body));
        // The desktop entry runs the script directly, so it must be executable by its owner.
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // For {"mailto"}, mime becomes "x-scheme-handler/mailto;" and defaults maps
        // x-scheme-handler/mailto to tavrel-recorder.desktop.
        QByteArray mime, defaults = "[Default Applications]\n";
        for (const QString& scheme : schemes) {
            mime += "x-scheme-handler/" + scheme.toLatin1() + ';';
            defaults += "x-scheme-handler/" + scheme.toLatin1() + "=tavrel-recorder.desktop\n";
        }
        // The %u in Exec passes the URL as a single argument, which the recorder logs as $1.
        QVERIFY(TestHome::writeFile(m_desktop->filePath("data/applications/tavrel-recorder.desktop"),
                                    "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                                        QFile::encodeName(script) + " %u\nMimeType=" + mime + "\n"));
        // Written under XDG_CONFIG_HOME, this makes the recorder the default for the listed
        // schemes only.
        QVERIFY(TestHome::writeFile(m_desktop->filePath("config/mimeapps.list"), defaults));
    }

    // An empty list while nothing has been recorded, so the QTRY_ checks keep polling until the
    // recorder has run.
    QStringList receivedUrls() const
    {
        QFile file(received());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        // Fails the whole run rather than skipping, so a missing xdg-utils cannot pass unnoticed.
        if (QStandardPaths::findExecutable("xdg-email").isEmpty())
            QFAIL("xdg-email is missing: scripts/install-deps.sh installs xdg-utils");
    }

    void init()
    {
        m_home = std::make_unique<TestHome>(TestHome::Content::Empty);
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_desktop = std::make_unique<QTemporaryDir>();
        QVERIFY(m_desktop->isValid());
        // The desktop file's Exec line is split at blanks.
        QVERIFY(!m_desktop->path().contains(' '));
        // One folder for each XDG variable and for HOME set below.
        for (const char* folder : {"data/applications", "config", "system-data", "system-config", "home"})
            QVERIFY(QDir(m_desktop->path()).mkpath(folder));
        m_environment = std::make_unique<ScopedEnvironment>();
        const auto path = [this](const char* name) { return QFile::encodeName(m_desktop->filePath(name)); };
        // Every XDG lookup root and the home folder point inside the temporary desktop.
        m_environment->set("HOME", path("home"));
        m_environment->set("XDG_DATA_HOME", path("data"));
        m_environment->set("XDG_CONFIG_HOME", path("config"));
        m_environment->set("XDG_DATA_DIRS", path("system-data"));
        m_environment->set("XDG_CONFIG_DIRS", path("system-config"));
        // A plain X desktop: xdg-utils look up handlers only when there is a display.
        m_environment->set("XDG_CURRENT_DESKTOP", "X-Generic");
        m_environment->set("DISPLAY", ":0");
        // Session and override variables from the outer environment are removed, so desktop
        // detection sees only the generic X desktop set above.
        for (const char* name : {"DE", "BROWSER", "MAILER", "WAYLAND_DISPLAY", "KDE_FULL_SESSION",
                                 "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "DESKTOP_SESSION", "XDG_MENU_PREFIX", "DBUS_SESSION_BUS_ADDRESS", "TERMINAL"})
            m_environment->unset(name);
        m_system = std::make_unique<ScopedDesktopHandOff>(nullptr);
        m_lateFailures.clear();
        // The callback captures this; cleanup removes it before the test object's state is torn
        // down.
        SystemDesktop::setLateFailureReport([this](const QString& error) { m_lateFailures.append(error); });
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 20), Qt::UTC));
    }

    // Teardown runs in reverse order of set-up: the callback and clock first, then the hand-off,
    // the environment, the desktop folder and the home.
    void cleanup()
    {
        SystemDesktop::setLateFailureReport({});
        Clock::clearFixed();
        m_system.reset();
        m_environment.reset();
        m_desktop.reset();
        m_home.reset();
    }

    void mailReachesTheMailClient()
    {
        installHandler({"mailto"});
        MailItem mail;
        // Two To entries, one bare and one with a non-ASCII display name, which must both survive
        // as separate "to" fields.
        mail.to = {"buyer@acme.example", "Jürgen Müller <jm@acme.example>"};
        mail.cc = {"sales+eu@tavrel.example"};
        mail.bcc = {"files@tavrel.example"};
        mail.subject = "Angebot für Müller & Søn? 100% = sicher #1";
        // Backslashes and shell characters arrive as typed.
        mail.body =
            "Guten Tag,\nthe files are in C:\\new\\temp \\c here.\n\n$HOME `date` 'quoted' \"double\" € 1.250,00";
        QString error, saved;
        // compose returns once the hand-off has started, and the recorder runs later, so the URL
        // is polled for.
        QVERIFY2(mail.compose(&error, &saved), qPrintable(error));
        QTRY_COMPARE(receivedUrls().size(), 1);
        const QString url = receivedUrls().first();
        QVERIFY2(url.startsWith("mailto:"), qPrintable(url));
        const QMultiMap<QString, QString> fields = mailtoFields(url);
        // QMultiMap gives the value inserted last first.
        QCOMPARE(fields.values("to"), (QStringList{"Jürgen Müller <jm@acme.example>", "buyer@acme.example"}));
        QCOMPARE(fields.values("cc"), QStringList{"sales+eu@tavrel.example"});
        QCOMPARE(fields.values("bcc"), QStringList{"files@tavrel.example"});
        QCOMPARE(fields.value("subject"), mail.subject);
        // Line breaks in the body are sent as CRLF in the URL.
        QCOMPARE(fields.value("body"), QString(mail.body).replace("\n", "\r\n"));
        // The recorded URL is byte-for-byte what mailtoUrl builds, so nothing was altered on the
        // way.
        QCOMPARE(url.toUtf8(), SystemDesktop::mailtoUrl(mail));
        QVERIFY(QFile::exists(saved));
    }

    void failingMailClientIsReported()
    {
        // The handler fails after starting, so compose still succeeds and the failure has to come
        // through the late report.
        installHandler({"mailto"}, "recorder: no mail account is set up");
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        mail.subject = "Visit";
        QString error, saved;
        // Started, then failing: the program is not held up, the failure
        // comes afterwards.
        QVERIFY2(mail.compose(&error, &saved), qPrintable(error));
        QTRY_COMPARE(m_lateFailures.size(), 1);
        error = m_lateFailures.first();
        QVERIFY2(error.contains("no mail account is set up"), qPrintable(error));
        // The copy stays, and the message says where.
        QVERIFY(QFile::exists(saved));
        // The late message names the saved copy in native path form.
        QVERIFY2(error.contains(QDir::toNativeSeparators(saved)), qPrintable(error));
    }

    void noMailClientIsReported()
    {
        // Only an https handler exists and BROWSER names no program, so no application can take
        // the mailto: link.
        installHandler({"https"});
        m_environment->set("BROWSER", "tavrel-no-such-browser");
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        QString error;
        QVERIFY2(Desktop::composeMail(mail, &error), qPrintable(error));
        QTRY_COMPARE(m_lateFailures.size(), 1);
        error = m_lateFailures.first();
        QVERIFY2(error.contains("no application is set up"), qPrintable(error));
        // The https handler must not receive the mail.
        QVERIFY(receivedUrls().isEmpty());
    }

    void addressWithoutAtIsRefused()
    {
        installHandler({"mailto"});
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        mail.cc = {"Acme buying office"};
        QString error, saved;
        // Refused before any hand-off: nothing is recorded and the Outbox stays empty.
        QVERIFY(!mail.compose(&error, &saved));
        QVERIFY2(error.contains("\"Acme buying office\" has no @"), qPrintable(error));
        // Desktop::composeMail refuses the same address, so the check holds on both paths.
        QVERIFY(!Desktop::composeMail(mail, &error));
        QVERIFY(receivedUrls().isEmpty());
        QVERIFY(QDir(HomeFolder::filePath("Mail/Outbox")).isEmpty());
    }

    // One command argument holds 128 KiB: a longer message is refused with a
    // pointer to its copy rather than lost.
    void tooLongMessagePointsToItsCopy()
    {
        installHandler({"mailto"});
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        mail.subject = "Price list";
        mail.body = QString(50000, QChar(u'é'));
        // Each 'é' percent-encodes as "%C3%A9", so 50000 of them take 300000 bytes, well past the
        // 128 KiB (131072-byte) limit.
        QVERIFY(SystemDesktop::mailtoUrl(mail).size() > SystemDesktop::argumentLimit);
        QString error, saved;
        QVERIFY(!mail.compose(&error, &saved));
        QVERIFY2(error.contains("128 KiB") && error.contains(QDir::toNativeSeparators(saved)), qPrintable(error));
        QVERIFY(QFile::exists(saved));
        QVERIFY(receivedUrls().isEmpty());

        // 40000 plain letters need no encoding and stay under the limit with the headers added.
        mail.body = QString(40000, QChar('a')); // fits as it is
        QVERIFY2(mail.compose(&error), qPrintable(error));
        QTRY_COMPARE(receivedUrls().size(), 1);
        QCOMPARE(mailtoFields(receivedUrls().first()).value("body"), mail.body);
    }

    void webPageReachesTheBrowser()
    {
        installHandler({"https"});
        // The space and the umlauts are sent percent-encoded, for example ü as %C3%BC, which is
        // why the expected line uses FullyEncoded.
        const QUrl page("https://maps.example/search?q=Müller Straße 5&x=1");
        QString error;
        QVERIFY2(Desktop::openUrl(page, &error), qPrintable(error));
        // Comparing the whole list also proves that exactly one call was made.
        QTRY_COMPARE(receivedUrls(), QStringList{page.toString(QUrl::FullyEncoded)});
    }

    void failingBrowserIsReported()
    {
        installHandler({"https"}, "recorder: cannot open a window");
        QString error;
        QVERIFY2(Desktop::openUrl(QUrl("https://www.example.com/"), &error), qPrintable(error));
        QTRY_COMPARE(m_lateFailures.size(), 1);
        error = m_lateFailures.first();
        // The late message names both the URL and the handler's own stderr text.
        QVERIFY2(error.contains("https://www.example.com/") && error.contains("cannot open a window"),
                 qPrintable(error));
    }

    void missingXdgUtilsAreNamed()
    {
        const QTemporaryDir emptyPath;
        // With PATH pointing at an empty folder, neither xdg-open nor xdg-email can be found.
        m_environment->set("PATH", QFile::encodeName(emptyPath.path()));
        QString error;
        // A missing tool is reported at once as a false return, not through the late report.
        QVERIFY(!Desktop::openFile(HomeFolder::filePath("Temp/x.docx"), &error));
        QVERIFY2(error.contains("xdg-open is not installed") && error.contains("xdg-utils"), qPrintable(error));
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        QVERIFY(!Desktop::composeMail(mail, &error));
        QVERIFY2(error.contains("xdg-email is not installed"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
