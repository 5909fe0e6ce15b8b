// What the contact screen starts for its current contact: tasks and
// appointments handed to the calendar (the files read back), e-mail, the dial
// options and the hints that name the contact.
#include "Checked.h"
#include "ContactScreenFixture.h"
#include "FakeModem.h"
#include "compose/FormWrite.h"
#include "compose/RichTextEditor.h"
#include "contacts/Dialler.h"
#include "contacts/SerialPorts.h"
#include "office/WorkbookReader.h"
#include "reports/TelephoneLog.h"

#include <libical/ical.h>

using namespace tavrel;
using namespace tavrel::test;
using namespace std::chrono_literals;

namespace {

// Filled by readIcs: a task sets due and dueIsDate, an event sets start and seconds.
struct Ics
{
    QString summary;
    QDate due;
    bool dueIsDate = false;
    QDateTime start;
    int seconds = 0;
};

// The first task or event of an .ics file, read back through libical.
bool readIcs(const QString& path, icalcomponent_kind kind, Ics* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // readAll() returns a NUL-terminated QByteArray, so constData() can be handed to the parser as
    // a C string.
    icalcomponent* calendar = icalparser_parse_string(file.readAll().constData());
    if (!calendar)
        return false;
    icalcomponent* item = icalcomponent_get_first_component(calendar, kind);
    if (item) {
        out->summary = QString::fromUtf8(icalcomponent_get_summary(item));
        if (kind == ICAL_VTODO_COMPONENT) {
            const icaltimetype due = icalcomponent_get_due(item);
            out->due = QDate(due.year, due.month, due.day);
            out->dueIsDate = due.is_date;
        } else {
            const icaltimetype s = icalcomponent_get_dtstart(item);
            // Read as UTC whatever zone the file gives, which is why the test compares against a
            // time converted with toUTC().
            out->start = QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second), Qt::UTC);
            // The duration in seconds, so an event lasting one hour gives 3600.
            out->seconds = icaldurationtype_as_int(icalcomponent_get_duration(item));
        }
    }
    // Frees the whole tree, item included; after this, item is only compared with nullptr.
    icalcomponent_free(calendar);
    // False for an unreadable file, a failed parse or no component of the kind; out is then left
    // untouched.
    return item != nullptr;
}

} // namespace

class TestContactActivities : public QObject, ContactScreenFixture
{
    Q_OBJECT

    std::optional<FakeModem> m_modem;
    // These overrides and the modem are set up only by openWithModem, and cleanup resets them.
    std::optional<ScopedSerialPorts> m_ports;
    std::optional<ScopedDialTiming> m_timing;

    // The screen open on a contact with these numbers, with a modem on the
    // only serial port that answers the probe, and the dial too when asked.
    FakeModem& openWithModem(FakeModem::Reply dial, const Dialler::Timing& timing, const QVariant& cellphone,
                             const QVariant& direct)
    {
        m_modem.emplace();
        checked(m_modem->isValid());
        // The probe "ATQ0E0" is always answered OK, and the dial command, which starts "ATX4",
        // gets the reply the test asks for.
        m_modem->answer("ATQ0E0", FakeModem::Reply::Ok);
        m_modem->answer("ATX4", dial);
        // The port list holds only the modem's path, so it is the one port that can answer the
        // probe.
        m_ports.emplace(QStringList{m_modem->path()});
        m_timing.emplace(timing);
        addContact(addCompany("Acme Ltd"), "Anna", "Smith", {}, cellphone, direct);
        open();
        return *m_modem;
    }

private slots:
    void init() { setUp(); }
    void cleanup()
    {
        tearDown();
        // The overrides and then the modem are released only after tearDown has ended the session,
        // so the modem outlives every use the program makes of its path.
        m_timing.reset();
        m_ports.reset();
        m_modem.reset();
    }

    void eMailCommandWithoutAnAddress()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "Ben", "Taylor", "ben.taylor@example.com");
        open();
        auto* eMail = control<QPushButton>("CommandEMail");
        QVERIFY(eMail->isEnabled());
        QTest::mouseClick(eMail, Qt::LeftButton);
        // Anna, the first contact, has no address: a message only, no mail and no composer.
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Anna Smith does not have an e-mail address."}));
        QVERIFY(m_desktop.mails.isEmpty());
        QVERIFY(!ScreenRegistry::instance().isVisible("FormWrite"));
        // A contact with an address gets the composer, addressed.
        clickContact(1);
        QTest::mouseClick(eMail, Qt::LeftButton);
        auto* composer = qobject_cast<FormWrite*>(ScreenRegistry::instance().loaded("FormWrite"));
        QVERIFY(composer && composer->isVisible());
        QCOMPARE(composer->windowTitle(), QString("Write an E-Mail to Ben Taylor"));
        QCOMPARE(composer->findChild<QLineEdit*>("TextTo")->text(), QString("ben.taylor@example.com"));
        QCOMPARE(composer->request().companyKey, acme);
    }

    void letterAndFaxStartWithTheAddress()
    {
        const qint64 acme = addCompany("Acme Ltd");
        QVERIFY(shared().exec("UPDATE TABLE01 SET TEXT03 = 'PO Box 7', TEXT04 = 'Leeds', TEXT05 = 'LS1 4AB'"));
        addContact(acme, "Anna", "Smith");
        // Sets a title and TEXT09 on every contact row; TEXT09 appears in the fax text below as
        // the telefax number.
        QVERIFY(shared().exec("UPDATE TABLE03 SET TEXT01 = 'Mrs', TEXT09 = '0113 496 0999'"));
        open();
        QTest::mouseClick(control<QPushButton>("CommandFax"), Qt::LeftButton);
        auto* composer = qobject_cast<FormWrite*>(ScreenRegistry::instance().loaded("FormWrite"));
        QVERIFY(composer && composer->isVisible());
        QCOMPARE(composer->windowTitle(), QString("Write a Fax to Anna Smith"));
        const QString date = DateText::toDisplay(m_today);
        QCOMPARE(composer->editor()->toPlainText(),
                 date + "\n\nMrs Anna Smith\nAcme Ltd\nPO Box 7\nLeeds\nLS1 4AB\n\nTelefax No. 0113 496 0999\n\nRE: ");
        // characterCount() includes the final paragraph separator, so count minus one puts the
        // cursor at the very end, after "RE: ".
        QCOMPARE(composer->editor()->textCursor().position(), composer->editor()->document()->characterCount() - 1);
        // The same composer is reused for the letter, whose text leaves out the telefax line.
        QTest::mouseClick(control<QPushButton>("CommandLetter"), Qt::LeftButton);
        QCOMPARE(composer->windowTitle(), QString("Write a Letter to Anna Smith"));
        QCOMPARE(composer->editor()->toPlainText(),
                 date + "\n\nMrs Anna Smith\nAcme Ltd\nPO Box 7\nLeeds\nLS1 4AB\n\nRE: ");
        QTest::mouseClick(control<QPushButton>("CommandReport"), Qt::LeftButton);
        QVERIFY(ScreenRegistry::instance().isVisible("FormCreateCallReport"));
    }

    void autodialShowsTheNumbers()
    {
        const qint64 acme = addCompany("Acme Ltd");
        // Anna has only a cellphone, Ben only a direct line, and Carla neither.
        addContact(acme, "Anna", "Smith", {}, "07700 900123", {});
        addContact(acme, "Ben", "Taylor", {}, {}, "0113 496 0555");
        addContact(acme, "Carla", "Dubois");
        open();
        auto* cell = control<QRadioButton>("OptionDial1");
        auto* direct = control<QRadioButton>("OptionDial2");
        QVERIFY(cell->isVisible());
        QCOMPARE(cell->text(), QString("07700 900123"));
        QVERIFY(!direct->isVisible());
        QVERIFY(cell->isEnabled());
        QCOMPARE(hint("OptionDial1"), QString("Dial 07700 900123, using your modem."));
        clickContact(1);
        QVERIFY(!cell->isVisible());
        QVERIFY(direct->isVisible());
        QCOMPARE(direct->text(), QString("0113 496 0555"));
        QCOMPARE(hint("OptionDial2"), QString("Dial 0113 496 0555, using your modem."));
        // With neither number, both dial options are hidden while the CommandTel and CommandCel
        // buttons stay visible.
        clickContact(2);
        QVERIFY(!cell->isVisible());
        QVERIFY(!direct->isVisible());
        QVERIFY(control("CommandTel")->isVisible());
        QVERIFY(control("CommandCel")->isVisible());
    }

    // A click on an option dials its number on the modem, and the option can
    // be clicked again once the dial is over.
    void clickingAnOptionDialsItsNumber_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("number");
        QTest::newRow("cellphone") << "OptionDial1" << QByteArray("07700 900123");
        QTest::newRow("direct line") << "OptionDial2" << QByteArray("0113 496 0555");
    }
    void clickingAnOptionDialsItsNumber()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, number);
        FakeModem& modem =
            openWithModem(FakeModem::Reply::Ok, Dialler::Timing{150ms, 300ms, 20ms}, "07700 900123", "0113 496 0555");
        auto* clicked = control<QRadioButton>(option);
        const QList<QRadioButton*> options{control<QRadioButton>("OptionDial1"), control<QRadioButton>("OptionDial2")};
        // Focus starts on the list, so finding it on DBComboSelect after the click shows that the
        // click moved it.
        control("DBListSelect")->setFocus();
        // A dial sends the probe and then the dial command with the number, such as "ATX4&D2DT
        // 07700 900123;".
        const QByteArrayList oneDial{"ATQ0E0", "ATX4&D2DT " + number + ";"};
        // Two rounds show that the option works again once the first dial has closed the port.
        for (int dial = 1; dial <= 2; ++dial) {
            clickButton(clicked);
            QVERIFY(!clicked->isChecked());
            QVERIFY(control("DBComboSelect")->hasFocus());
            // Neither option starts another dial while this one is under way.
            for (QRadioButton* o : options)
                QVERIFY(!o->isEnabled());
            QTRY_VERIFY(options[0]->isEnabled() && options[1]->isEnabled());
            // Each dial closes the device once, so after round 2 the close count is 2.
            QTRY_COMPARE(modem.closed(), dial);
        }
        QCOMPARE(modem.commands(), oneDial + oneDial);
        // One message per dial, asking the user to pick up the phone.
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList({"Please pick up the phone THEN click OK", "Please pick up the phone THEN click OK"}));
    }

    void aClickWhileDiallingDoesNotDialAgain()
    {
        FakeModem& modem =
            openWithModem(FakeModem::Reply::Silent, Dialler::Timing{150ms, 1s, 20ms}, "07700 900123", "0113 496 0555");
        click("OptionDial1");
        // Waits until both the probe and the dial command have arrived.
        QTRY_COMPARE(modem.commands().size(), 2);
        for (const char* name : {"OptionDial1", "OptionDial2"}) {
            auto* o = control<QRadioButton>(name);
            QVERIFY(!o->isEnabled());
            // Clicks near the left edge of each disabled option; the command list below shows that
            // no second dial followed.
            QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(4, o->height() / 2));
        }
        QTRY_VERIFY(control("OptionDial1")->isEnabled());
        QTRY_COMPARE(modem.closed(), 1);
        // The dial gets no reply, so after it the program sends ATH0, closes the port once and
        // shows a single failure message.
        QCOMPARE(modem.commands(), QByteArrayList({"ATQ0E0", "ATX4&D2DT 07700 900123;", "ATH0"}));
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Failed on port 1"}));
    }

    void closingTheScreenMidDialHangsUp()
    {
        FakeModem& modem =
            openWithModem(FakeModem::Reply::Silent, Dialler::Timing{150ms, 10s, 1s}, {}, "0113 496 0555");
        click("OptionDial2");
        QTRY_COMPARE(modem.commands().size(), 2);
        // A QPointer, because the dialler may be destroyed with the screen; the later check
        // accepts it being either gone or idle.
        QPointer<Dialler> dialler = screen()->findChild<Dialler*>();
        QVERIFY(dialler && dialler->isBusy());
        QVERIFY(screen()->close());
        QTRY_COMPARE(modem.closed(), 1);
        QCOMPARE(modem.commands(), QByteArrayList({"ATQ0E0", "ATX4&D2DT 0113 496 0555;", "ATH0"}));
        QVERIFY(!dialler || !dialler->isBusy());
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // Each button logs a call on its own number as the new first row; a log
    // another program has open is left alone, and the user is told.
    void telephoneLogButtonsLogTheCall()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith", {}, "07700 900123", "0113 496 0555");
        addContact(acme, "Ben", "Taylor", {}, {}, "0113 496 0777");
        open();
        QTest::mouseClick(control("CommandTel"), Qt::LeftButton);
        clickContact(1);
        QTest::mouseClick(control("CommandTel"), Qt::LeftButton);
        clickContact(0);
        QTest::mouseClick(control("CommandCel"), Qt::LeftButton);
        QVERIFY(MessageBox::shownTexts().isEmpty());

        QList<QVariantList> rows;
        QList<int> numbers;
        WorkbookReader reader;
        QString error;
        QVERIFY2(reader.open(TelephoneLog::path(), &error), qPrintable(error));
        QVERIFY2(reader.readRows(reader.sheetNames().first(), &rows, &numbers, &error), qPrintable(error));
        const QDateTime now(m_today, QTime(9, 30));
        // Every row carries the fixed clock's time, 9:30 on the test day.
        QCOMPARE(rows, (QList<QVariantList>{{now, "07700 900123", "Anna Smith", "Acme Ltd"},
                                            {now, "0113 496 0777", "Ben Taylor", "Acme Ltd"},
                                            {now, "0113 496 0555", "Anna Smith", "Acme Ltd"}}));

        // An existing lock file makes the log look open elsewhere; the next click gives one
        // message naming that.
        QFile lock(TelephoneLog::lockFileOf(TelephoneLog::path()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QTest::mouseClick(control("CommandTel"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY(MessageBox::lastText().contains("is open in another program"));
    }

    void hintsNameTheContactAndCompany()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        QCOMPARE(hint("CommandDelete"), QString("Delete Anna Smith."));
        QCOMPARE(hint("CommandReport"), QString("Write a call report related to Acme Ltd."));
        QCOMPARE(hint("TEXT08"), QString("Enter Anna Smith's direct telephone number if it differs from Acme Ltd's "
                                         "telephone number."));
        QCOMPARE(hint("DBCombo09"), QString("Select Anna Smith's occupation or function at Acme Ltd."));
        QCOMPARE(hint("CommandExit"), QString("Exit and close the program."));
        QCOMPARE(control("CommandExit")->toolTip(), QString("Exit Application"));
        QCOMPARE(control("CommandAppointment")->toolTip(), QString("Appointment"));
    }

    void taskAndAppointmentGoToTheCalendar()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith", {}, "07700 900123", "0113 496 0555");
        open();
        bool loadingShown = false, busyShown = false;
        // Records, at the moment of the hand-off, whether the loading label, the image and the
        // wait cursor were showing.
        m_desktop.onOpen = [&] {
            loadingShown = control("LabelLoad")->isVisible() && control("ImageOutlook")->isVisible();
            busyShown = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        QTest::mouseClick(control<QPushButton>("CommandTask"), Qt::LeftButton);
        QVERIFY(loadingShown);
        QVERIFY(busyShown);
        // Once the click returns, the label is hidden again and the override cursor has been
        // removed.
        QVERIFY(!control("LabelLoad")->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(control<QLabel>("LabelLoad")->text(), QString("Loading MS-Outlook..."));
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString taskPath = m_desktop.opened.first().toLocalFile();
        QVERIFY(taskPath.startsWith(HomeFolder::filePath("Mail/Tasks/")));
        Ics task;
        QVERIFY(readIcs(taskPath, ICAL_VTODO_COMPONENT, &task));
        // The task subject leaves out the second street line "Unit 4", while the appointment
        // subject below includes it.
        QCOMPARE(task.summary, QString("Anna Smith Acme Ltd 12 Mill Lane Leeds 0113 496 0555 07700 900123"));
        QCOMPARE(task.due, m_today);
        QVERIFY(task.dueIsDate);
        // A task leaves the company's note alone.
        QCOMPARE(companies()->findChild<QLineEdit*>("TextAppointment")->text(), QString());

        loadingShown = false;
        QTest::mouseClick(control<QPushButton>("CommandAppointment"), Qt::LeftButton);
        QVERIFY(loadingShown);
        QCOMPARE(m_desktop.opened.size(), 2);
        const QString eventPath = m_desktop.opened.last().toLocalFile();
        QVERIFY(eventPath.startsWith(HomeFolder::filePath("Mail/Calendar/")));
        Ics event;
        QVERIFY(readIcs(eventPath, ICAL_VEVENT_COMPONENT, &event));
        QCOMPARE(event.summary, QString("Anna Smith Acme Ltd 12 Mill Lane Unit 4 Leeds 0113 496 0555 07700 900123"));
        QCOMPARE(event.seconds, 60 * 60);
        // With the clock at 9:30, the appointment starts at 10:00 that day and lasts one hour.
        QCOMPARE(event.start, QDateTime(m_today, QTime(10, 0)).toUTC());
        QVERIFY(MessageBox::shownTexts().isEmpty());

        // The note is the company screen's, green, and stored with the company.
        QCOMPARE(companies()->findChild<QLineEdit*>("TextAppointment")->text(),
                 QString("A new appointment has been made."));
        // Derived state is refreshed before the note's colour is checked.
        companies()->refreshDerived();
        QVERIFY(companies()->findChild<QLineEdit*>("TextAppointment")->styleSheet().contains("green"));
        // Refreshed first, so that the stored TEXT21 is read after the company screen has saved
        // it.
        QVERIFY(companies()->companies()->refresh());
        QCOMPARE(shared().scalar("SELECT TEXT21 FROM TABLE01 WHERE AUTONUMBER = ?", {acme}).toString(),
                 QString("A new appointment has been made."));
    }

    void failedHandOffChangesNothing_data()
    {
        QTest::addColumn<bool>("appointment");
        QTest::newRow("task") << false;
        QTest::newRow("appointment") << true;
    }

    void failedHandOffChangesNothing()
    {
        QFETCH(bool, appointment);
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        // Setting a failure text makes the recording desktop fail the hand-off; the message shown
        // must be exactly that text.
        m_desktop.failure = "Acme.ics could not be opened: xdg-open reports that no application is set up for it.";
        QTest::mouseClick(control<QPushButton>(appointment ? "CommandAppointment" : "CommandTask"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({m_desktop.failure}));
        QVERIFY(!control("LabelLoad")->isVisible());
        QVERIFY(!control("ImageOutlook")->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // Neither a pending edit nor a stored note: TEXT21 stays NULL.
        QVERIFY(!companies()->companies()->hasPendingEdits());
        QVERIFY(companies()->companies()->refresh());
        QCOMPARE(shared().scalar("SELECT TEXT21 IS NULL FROM TABLE01 WHERE AUTONUMBER = ?", {acme}).toInt(), 1);
    }

    void subjects_data()
    {
        QTest::addColumn<QStringList>("parts"); // first, last, cell, direct, company, street, street 2, city
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("appointment");
        QTest::newRow("all") << QStringList{"Anna", "Smith", "07700", "0113", "Acme", "Mill Lane", "Unit 4", "Leeds"}
                             << "Anna Smith Acme Mill Lane Leeds 0113 07700"
                             << "Anna Smith Acme Mill Lane Unit 4 Leeds 0113 07700";
        // Empty parts are skipped without leaving double spaces, so only "Smith Acme Leeds 0113"
        // remains for both subjects.
        QTest::newRow("gaps") << QStringList{"", "Smith", "", "0113", "Acme", "", "", "Leeds"}
                              << "Smith Acme Leeds 0113"
                              << "Smith Acme Leeds 0113";
    }

    void subjects()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, task);
        QFETCH(QString, appointment);
        // Built in the column's order: first, last, cell, direct, company, street, street 2, city.
        const ContactParty p{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]};
        QCOMPARE(ContactTexts::taskSubject(p), task);
        QCOMPARE(ContactTexts::appointmentSubject(p), appointment);
    }
};

QTEST_MAIN(TestContactActivities)
#include "tst_contactactivities.moc"
