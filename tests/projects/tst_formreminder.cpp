// The reminder: the proposed date, the task in the calendar folder and the
// note on the company screen's current company.
#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "office/Desktop.h"
#include "projects/FormReminder.h"
#include "projects/ProjectsModule.h"
#include "projects/ReminderDate.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <libical/ical.h>

using namespace tavrel;
using namespace tavrel::test;

// Each test starts a session with the clock at 09:30 on Sunday 13 December 2026 and a recording
// desktop in place. It then drives the reminder from the company screen and checks the task file,
// the company's note and the database.
class TestFormReminder : public QObject, ScreenDriver
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    // Held in std::optional so init can emplace them fresh and cleanup can release them after the
    // session ends.
    std::optional<ScopedDesktopHandOff> m_handOff;
    std::optional<ScopedClock> m_clock;
    // A Sunday, which the "no last visit" row depends on.
    const QDate m_today{2026, 12, 13};

    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    // Returns null once the reminder has been deleted, which the tests use to check that it
    // closed.
    FormReminder* reminder() { return qobject_cast<FormReminder*>(ScreenRegistry::instance().loaded("FormReminder")); }
    // Makes ScreenDriver's control() look up names on the reminder screen.
    QWidget* drivenScreen() override { return reminder(); }
    Database& shared() { return *Databases::shared(); }

    // lastVisit and frequency are bound unchanged, so a row can store 0, an empty value or a date
    // given as text.
    void addCompany(const QString& name, const QVariant& lastVisit, const QVariant& frequency)
    {
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18, DATE01, NUMBER01) "
                              "VALUES (?, 'Company', 'Ann Keller', ?, ?)",
                              {name, lastVisit, frequency}));
    }
    void openReminder()
    {
        // The company screen must be exposed before the click, or the reminder button cannot be
        // clicked reliably.
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        auto* button = companies()->findChild<QPushButton*>("CommandReminder");
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(reminder());
        QVERIFY(QTest::qWaitForWindowExposed(reminder()));
    }
    QStringList tasks() { return QDir(HomeFolder::filePath("Mail/Tasks")).entryList({"*.ics"}); }
    QString appointmentNote() { return companies()->findChild<QLineEdit*>("TextAppointment")->text(); }

private slots:
    // The clock is fixed and the desktop handed off before any screen registers or opens, so every
    // screen sees the fixed date and the recording desktop.
    void init()
    {
        startSession();
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        m_handOff.emplace(&m_desktop);
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerProjectScreens();
        // Every TABLE02 row in the user database gets TEXT03 'All Companies' before the company
        // screen opens.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }
    // Releases in the reverse order of init: the session ends while the clock and desktop are
    // still in place.
    void cleanup()
    {
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }

    void proposedDate_data()
    {
        // The rows expect the base date (last visit, or today when there is none) plus the
        // frequency in whole days, less two, with a Saturday or Sunday moved on to the Monday. For
        // example, 3 Aug + 14 - 2 = 15 Aug, a Saturday, gives 17 Aug.
        QTest::addColumn<QDate>("lastVisit");
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<QDate>("expected");
        // 2026-08-03 is a Monday.
        QTest::newRow("Monday 3rd + 14 -> Monday 17th") << QDate(2026, 8, 3) << QVariant(14) << QDate(2026, 8, 17);
        // 7 Aug + 4 - 2 = 9 Aug, a Sunday, so 10 Aug.
        QTest::newRow("a Sunday moves one day") << QDate(2026, 8, 7) << QVariant(4) << QDate(2026, 8, 10);
        QTest::newRow("frequency 5 -> Thursday") << QDate(2026, 8, 3) << QVariant(5) << QDate(2026, 8, 6);
        // Today is Sunday 13 December 2026; + 28 is a Sunday.
        QTest::newRow("no last visit, 30") << QDate() << QVariant(30) << QDate(2027, 1, 11);
        // 5.7 counts as 5: 3 Aug + 5 - 2 = 6 Aug, the same Thursday as frequency 5.
        QTest::newRow("fraction counts whole days") << QDate(2026, 8, 3) << QVariant(5.7) << QDate(2026, 8, 6);
        // Zero, null and non-numeric frequencies all expect no date; an invalid QDate marks
        // "none".
        QTest::newRow("frequency 0") << QDate(2026, 8, 3) << QVariant(0) << QDate();
        QTest::newRow("no frequency") << QDate(2026, 8, 3) << QVariant() << QDate();
        QTest::newRow("not a number") << QDate(2026, 8, 3) << QVariant("abc") << QDate();
    }
    void proposedDate()
    {
        QFETCH(QDate, lastVisit);
        QFETCH(QVariant, frequency);
        QFETCH(QDate, expected);
        // today is passed in explicitly; Clock::today() returns the date ScopedClock fixed in
        // init.
        const std::optional<QDate> date = ReminderDate::proposed(lastVisit, frequency, Clock::today());
        // Presence is compared first, so an unexpected date fails here instead of comparing
        // against an invalid QDate.
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(*date, expected);
    }

    void goSavesTheTaskOnThePickedDayAndNotesItInBlue()
    {
        addCompany("Acme Ltd", "2026-08-03", 14);
        openReminder();
        QCOMPARE(control<QLabel>("LabelReminder")->text(),
                 QString("Do you want to set a Reminder in MS-Outlook, advising you when Acme Ltd is due for a "
                         "Meeting again?"));
        // The calendar stays hidden until the user answers Yes.
        QVERIFY(!control("MonthView1")->isVisible());
        QTest::mouseClick(control<QPushButton>("CommandYes"), Qt::LeftButton);
        auto* calendar = control<QCalendarWidget>("MonthView1");
        QVERIFY(calendar->isVisible());
        // The proposed date for 3 Aug with frequency 14, per the rule traced in the data rows.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 8, 17));
        QCOMPARE(control<QLabel>("TextDueDate")->text(), DateText::toDisplay(QDate(2026, 8, 17)));
        auto hintFor = [](const QDate& date) {
            return "Your reminder will be set at " + DateText::toDisplay(date) +
                   ", which is 2 days before a meeting is due. You can however choose a different date, using the "
                   "calendar.";
        };
        auto* view = calendar->findChild<QTableView*>();
        auto* label = control<QLabel>("LabelHelp");
        // Beside the company screen: the offscreen platform finds the window
        // under the mouse by position, whatever is on top.
        reminder()->move(companies()->frameGeometry().right() + 20, companies()->y());
        // Moving over Go first makes the move onto the calendar an entry from another widget. QTRY
        // waits for the hint to arrive through events.
        QTest::mouseMove(control("CommandGo"));
        QTest::mouseMove(view->viewport());
        QTRY_COMPARE(label->text(), hintFor(QDate(2026, 8, 17)));
        // The user takes another day; the hint shown follows at once.
        view->setFocus();
        // Two days right from 17 Aug selects 19 Aug, and the hint must follow the selection.
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QTRY_COMPARE(label->text(), hintFor(QDate(2026, 8, 19)));
        // Return takes the highlighted day as the due date.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(reminder()->dueDate(), QDate(2026, 8, 19));
        QTest::mouseClick(control<QPushButton>("CommandGo"), Qt::LeftButton);
        // The screen is deleted through deleteLater, so deferred deletes must run before
        // reminder() can be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!reminder());
        QVERIFY(MessageBox::shownTexts().isEmpty());

        // Exactly one .ics file is expected in the tasks folder.
        QCOMPARE(tasks().size(), 1);
        QFile file(HomeFolder::filePath("Mail/Tasks/" + tasks().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        icalcomponent* ics = icalparser_parse_string(file.readAll().constData());
        QVERIFY(ics);
        // The task is the first VTODO in the parsed calendar; parsing returns null on failure.
        icalcomponent* task = icalcomponent_get_first_component(ics, ICAL_VTODO_COMPONENT);
        QVERIFY(task);
        const QString summary = QString::fromUtf8(icalcomponent_get_summary(task));
        const icaltimetype due = icalcomponent_get_due(task);
        // summary was copied into a QString and due into a struct before the free, since the
        // summary text belongs to the component.
        icalcomponent_free(ics);
        QCOMPARE(summary, QString("Make an Appointment with Acme Ltd"));
        // Only the date part of the due time is compared.
        QCOMPARE(QDate(due.year, due.month, due.day), QDate(2026, 8, 19));

        const QString note = "A new appointment will be scheduled on " + DateText::toDisplay(QDate(2026, 8, 19)) + ".";
        QCOMPARE(appointmentNote(), note);
        // Several refreshes in a row must leave the note's colour blue.
        for (int tick = 0; tick < 5; ++tick)
            companies()->refreshDerived();
        QCOMPARE(companies()->findChild<QLineEdit*>("TextAppointment")->styleSheet(), QString("color: blue;"));
        // Stored with the company row at its next refresh.
        QVERIFY(companies()->companies()->refresh());
        // TEXT21 of the single company row holds the note once the refresh has stored it.
        QCOMPARE(shared().scalar("SELECT TEXT21 FROM TABLE01").toString(), note);
    }

    void withoutVisitFrequencyNothingIsProposed_data()
    {
        QTest::addColumn<QVariant>("frequency");
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("empty") << QVariant();
    }
    void withoutVisitFrequencyNothingIsProposed()
    {
        QFETCH(QVariant, frequency);
        addCompany("Acme Ltd", "2026-08-03", frequency);
        openReminder();
        QTest::mouseClick(control<QPushButton>("CommandYes"), Qt::LeftButton);
        // The whole list is compared, so this must be the only message shown.
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Acme Ltd has no visit frequency."}));
        QVERIFY(!control("MonthView1")->isVisible());
        QVERIFY(!control("CommandGo")->isVisible());
        // No task is written when no date was proposed.
        QVERIFY(tasks().isEmpty());
    }

    void noEmptiesTheNote()
    {
        addCompany("Acme Ltd", "2026-08-03", 14);
        // The note is set beforehand so the test can see No clear it.
        QVERIFY(shared().exec("UPDATE TABLE01 SET TEXT21 = 'A new appointment has been made.'"));
        openReminder();
        QCOMPARE(appointmentNote(), QString("A new appointment has been made."));
        QTest::mouseClick(control<QPushButton>("CommandNo"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!reminder());
        // After No the screen's note is empty, and the next refresh stores that empty text.
        QCOMPARE(appointmentNote(), QString());
        QVERIFY(companies()->companies()->refresh());
        QVERIFY(shared().scalar("SELECT TEXT21 FROM TABLE01").toString().isEmpty());
        // No never writes a task.
        QVERIFY(tasks().isEmpty());
    }
};

QTEST_MAIN(TestFormReminder)
#include "tst_formreminder.moc"
