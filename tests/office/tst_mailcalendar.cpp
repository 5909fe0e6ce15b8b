// Mail items and calendar items: what the desktop receives and what the
// files hold.
#include "TestHome.h"
#include "office/CalendarItem.h"
#include "office/Desktop.h"
#include "office/MailItem.h"
#include "store/Clock.h"
#include "store/HomeFolder.h"

#include <QProcess>
#include <QtTest>

#include <libical/ical.h>

using namespace tavrel;
using namespace tavrel::test;

namespace {
// Headers and the decoded body of a message.
QMap<QString, QString> parseEml(const QByteArray& eml, QString* body)
{
    // The headers end at the first blank line. Each header line splits at its first colon, and a
    // repeated name keeps only its last value. The body is assumed to be base64 with CRLF line
    // breaks, which are removed before decoding.
    QMap<QString, QString> headers;
    const qsizetype split = eml.indexOf("\r\n\r\n");
    for (const QByteArray& line : eml.left(split).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        headers.insert(QString::fromLatin1(line.left(colon)), QString::fromLatin1(line.mid(colon + 1).trimmed()));
    }
    *body = QString::fromUtf8(QByteArray::fromBase64(eml.mid(split + 4).replace("\r\n", "")));
    return headers;
}

// The mailboxes of one header as a strict mail parser reads them: display
// name, local part and domain of each, and the defects it found, if any.
QStringList parsedMailboxes(const QString& path, const QString& header)
{
    // Uses Python's strict email policy. It prints display name, local part and domain for each
    // address, then every defect except NonASCIILocalPartDefect, because UTF-8 local parts such as
    // "jörg" are expected here.
    const QString script = QStringLiteral(R"(
import email, email.policy, sys
raw = open(sys.argv[1], 'rb').read().decode('utf-8')
message = email.message_from_string(raw, policy=email.policy.strict)
value = message[sys.argv[2]]
for a in value.addresses:
    print(a.display_name + '|' + a.username + '|' + a.domain)
for d in value.defects:
    if type(d).__name__ != 'NonASCIILocalPartDefect':
        print('defect: ' + str(d))
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, header});
    // Any start, timeout or exit failure gives one line holding stderr, so the comparison fails
    // and shows it.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString decodeWord(const QString& header)
{
    if (!header.startsWith("=?UTF-8?B?"))
        return header;
    // Decodes a single "=?UTF-8?B?…?=" word: the 10-character prefix and the 2-character "?=" are
    // cut off. Example: "=?UTF-8?B?QQ==?=" (16 chars) gives mid(10, 4) = "QQ==", which decodes to
    // "A". Anything else is returned unchanged.
    return QString::fromUtf8(QByteArray::fromBase64(header.mid(10, header.size() - 12).toLatin1()));
}
} // namespace

class TestMailCalendar : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // One recorder serves every test function: it lists opened URLs and composed mails, and a
    // non-empty failure text makes the hand-off fail.
    RecordingDesktop m_desktop;
    std::unique_ptr<ScopedDesktopHandOff> m_handOff;

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>(TestHome::Content::Empty);
        m_handOff = std::make_unique<ScopedDesktopHandOff>(&m_desktop);
        // The recorder outlives each test, so its lists and failure text are cleared here.
        m_desktop.opened.clear();
        m_desktop.mails.clear();
        m_desktop.failure.clear();
        // A fixed clock makes the Date header and the appointment start predictable.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 20), Qt::UTC));
    }
    void cleanup()
    {
        // The hand-off is dropped first, while the recorder it points to still exists.
        m_handOff.reset();
        Clock::clearFixed();
        m_home.reset();
    }

    void mailIsComposedAndKept()
    {
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        mail.cc = {"Jürgen Müller <jm@acme.example>"};
        mail.bcc = {"files@tavrel.example"};
        mail.subject = "Angebot für Müller & Søn";
        mail.body = "Guten Tag Herr Müller,\nanbei unser Angebot.\n\n€ 1.250,00";
        QString error, saved;
        QVERIFY2(mail.compose(&error, &saved), qPrintable(error));
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails.first().subject, mail.subject);
        // Each composed mail also leaves a copy as a file under Mail/Outbox.
        QVERIFY(saved.startsWith(HomeFolder::filePath("Mail/Outbox/")));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString body;
        const QMap<QString, QString> headers = parseEml(file.readAll(), &body);
        QCOMPARE(headers.value("To"), QString("buyer@acme.example"));
        // The Cc display name is non-ASCII, so it is read back with the strict parser rather than
        // as raw text.
        QCOMPARE(parsedMailboxes(saved, "Cc"), QStringList{"Jürgen Müller|jm|acme.example"});
        QCOMPARE(headers.value("Bcc"), QString("files@tavrel.example"));
        QCOMPARE(decodeWord(headers.value("Subject")), mail.subject);
        // The Date header comes from the fixed clock, in UTC with +0000.
        QCOMPARE(headers.value("Date"), QString("Sun, 13 Dec 2026 09:20:00 +0000"));
        QCOMPARE(headers.value("Content-Type"), QString("text/plain; charset=UTF-8"));
        QCOMPARE(headers.value("X-Unsent"), QString("1"));
        // Line breaks in the body are stored as CRLF.
        QCOMPARE(body, QString("Guten Tag Herr Müller,\r\nanbei unser Angebot.\r\n\r\n€ 1.250,00"));
    }

    // Only display names are encoded: an encoded word is never an address,
    // and an internationalised address travels as UTF-8.
    void recipientsReadBackWithAStrictParser()
    {
        MailItem mail;
        // Covers an encoded display name, a quoted name with a comma, a plain name, an address
        // with UTF-8 local part and domain, and a bare address.
        mail.to = {"Jürgen Müller <jm@acme.example>", "\"Smith, John\" <js@acme.example>", "Ann Lee <ann@lee.example>",
                   "jörg@müller.example", "plain@acme.example"};
        mail.cc = {"\"Grüße \\\"Süd\\\"\" <sued@acme.example>"};
        // The subject is long and ends in a character outside the BMP, so it has to be encoded and
        // folded across lines.
        mail.subject =
            QString("Ein sehr langer Betreff für Müller & Søn, der über mehrere Wörter geht: ") + QChar(0x1F600);
        QString error, saved;
        QVERIFY2(mail.compose(&error, &saved), qPrintable(error));
        QCOMPARE(parsedMailboxes(saved, "To"),
                 QStringList({"Jürgen Müller|jm|acme.example", "Smith, John|js|acme.example", "Ann Lee|ann|lee.example",
                              "|jörg|müller.example", "|plain|acme.example"}));
        // Escaped quotes inside the quoted display name come back unescaped.
        QCOMPARE(parsedMailboxes(saved, "Cc"), QStringList{"Grüße \"Süd\"|sued|acme.example"});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray eml = file.readAll();
        // Every header line, folded ones included, stays within 78 characters.
        for (const QByteArray& line : eml.left(eml.indexOf("\r\n\r\n")).split('\n'))
            QVERIFY2(line.size() <= 78, line.constData());
    }

    void taskParsesBack()
    {
        const CalendarItem task = CalendarItem::task("Call Acme Ltd about the next visit", QDate(2026, 12, 20));
        QString path, error;
        QVERIFY2(task.save(&path, &error), qPrintable(error));
        QVERIFY(path.startsWith(HomeFolder::filePath("Mail/Tasks/")));
        // save only writes the file; nothing is handed to the desktop.
        QVERIFY(m_desktop.opened.isEmpty()); // saved, not displayed
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        icalcomponent* calendar = icalparser_parse_string(file.readAll().constData());
        QVERIFY(calendar);
        icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
        QVERIFY(todo);
        QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(todo)), QString("Call Acme Ltd about the next visit"));
        const icaltimetype due = icalcomponent_get_due(todo);
        QCOMPARE(QDate(due.year, due.month, due.day), QDate(2026, 12, 20));
        // The due value is a date with no time of day.
        QVERIFY(due.is_date);
        icalcomponent_free(calendar);
    }

    void appointmentParsesBackAndIsDisplayed()
    {
        const CalendarItem meeting = CalendarItem::appointment("Meeting with Birch Foods", 90);
        QString error;
        // display saves the file and then hands its local path to the desktop.
        QVERIFY2(meeting.display(&error), qPrintable(error));
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString path = m_desktop.opened.first().toLocalFile();
        QVERIFY(path.startsWith(HomeFolder::filePath("Mail/Calendar/")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        icalcomponent* calendar = icalparser_parse_string(file.readAll().constData());
        icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
        QVERIFY(event);
        QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(event)), QString("Meeting with Birch Foods"));
        // 90 minutes is 5400 seconds.
        QCOMPARE(icaldurationtype_as_int(icalcomponent_get_duration(event)), 90 * 60);
        // It starts at the next full hour.
        const icaltimetype start = icalcomponent_get_dtstart(event);
        // The fixed clock reads 09:20, so the next full hour is 10:00.
        QCOMPARE(QTime(start.hour, start.minute), QTime(10, 0));
        icalcomponent_free(calendar);
    }

    void unwritableMailFolderIsReported()
    {
        // A plain file named Mail stops the Mail folder from being created.
        QFile blocker(HomeFolder::filePath("Mail"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QString error;
        // save also accepts nullptr for the path.
        QVERIFY(!CalendarItem::task("x", QDate(2026, 1, 1)).save(nullptr, &error));
        QVERIFY(error.contains("cannot be created"));
        MailItem mail;
        QVERIFY(!mail.compose(&error));
        // The mail fails before the desktop is reached.
        QVERIFY(m_desktop.mails.isEmpty());
    }

    // A failed hand-off keeps the copy and says where it is, with the
    // desktop's own reason.
    void failedHandOffKeepsTheCopy()
    {
        // compose returns false with the desktop's reason first and the saved copy's path added.
        m_desktop.failure = "The mail client could not be started: xdg-email reports that the application failed.";
        MailItem mail;
        mail.to = {"buyer@acme.example"};
        QString error, saved;
        QVERIFY(!mail.compose(&error, &saved));
        QVERIFY2(error.startsWith(m_desktop.failure) && error.contains(QDir::toNativeSeparators(saved)),
                 qPrintable(error));
        QVERIFY(QFile::exists(saved));

        m_desktop.failure = "The file could not be opened: no application is set up for it on this desktop.";
        QVERIFY(!CalendarItem::appointment("Meeting", 30).display(&error));
        // display passes the desktop's failure through unchanged, with nothing added.
        QCOMPARE(error, m_desktop.failure);
    }

    void addressesWithoutAtAreRefused_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<QStringList>("bcc");
        QTest::addColumn<QString>("refused");
        // Each row places the bad entry in a different field. The message quotes it trimmed, so "
        // Acme " appears as "Acme".
        QTest::newRow("to") << QStringList{"buyer"} << QStringList{} << QStringList{} << "buyer";
        QTest::newRow("cc after a good one")
            << QStringList{"a@b.example"} << QStringList{"a@b.example", " Acme "} << QStringList{} << "Acme";
        QTest::newRow("bcc") << QStringList{} << QStringList{} << QStringList{"files.tavrel.example"}
                             << "files.tavrel.example";
    }

    void addressesWithoutAtAreRefused()
    {
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(QStringList, bcc);
        QFETCH(QString, refused);
        MailItem mail;
        mail.to = to;
        mail.cc = cc;
        mail.bcc = bcc;
        QString error;
        QVERIFY(!mail.compose(&error));
        QVERIFY2(error.contains(QString("\"%1\" has no @").arg(refused)), qPrintable(error));
        QVERIFY(m_desktop.mails.isEmpty());
        // The Outbox is either absent or empty.
        QVERIFY(!QFileInfo::exists(HomeFolder::filePath("Mail/Outbox")) ||
                QDir(HomeFolder::filePath("Mail/Outbox")).isEmpty());
        // Blank entries are no addresses and are left out.
        mail = MailItem{};
        mail.to = {"buyer@acme.example", "  "};
        QVERIFY2(mail.compose(&error), qPrintable(error));
    }

    void scopedHandOffRestoresThePreviousOne()
    {
        // init installed the recorder as the current hand-off.
        QCOMPARE(Desktop::handOff(), &m_desktop);
        {
            RecordingDesktop inner;
            // The guard makes inner the hand-off until the end of this block.
            ScopedDesktopHandOff guard(&inner);
            QVERIFY(Desktop::openUrl(QUrl("https://www.example.com/")));
            QCOMPARE(inner.opened.size(), 1);
            {
                // nullptr switches to the system desktop for this block only.
                ScopedDesktopHandOff system(nullptr);
                QCOMPARE(Desktop::handOff(), nullptr);
            }
            QCOMPARE(Desktop::handOff(), &inner);
        }
        QCOMPARE(Desktop::handOff(), &m_desktop);
        // The outer recorder never saw the URL sent through inner.
        QVERIFY(m_desktop.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMailCalendar)
#include "tst_mailcalendar.moc"
