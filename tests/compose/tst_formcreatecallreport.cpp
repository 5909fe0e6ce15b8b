// The call-report wizard: the times offered, the heading, what Go hands to
// the composer, and what it records on the company (only on Go).
#include "ComposeFixture.h"
#include "compose/CallReportText.h"
#include "compose/FormCreateCallReport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

using namespace tavrel;
using namespace tavrel::test;

// Drives the call-report wizard from the companies screen; QtTest runs each private slot as a
// test, with init and cleanup around each one.
class TestFormCreateCallReport : public QObject, ComposeFixture
{
    Q_OBJECT

    FormCreateCallReport* wizard()
    {
        // Null once the wizard is closed and deleted, which the tests wait for with QTRY_VERIFY.
        return qobject_cast<FormCreateCallReport*>(ScreenRegistry::instance().loaded("FormCreateCallReport"));
    }
    QWidget* drivenScreen() override { return wizard(); }

    void openWizard()
    {
        // Every test opens the companies screen before this, and the wizard reports on the company
        // shown there when it opens.
        openCallReportWizard();
        QVERIFY(wizard());
        QVERIFY(QTest::qWaitForWindowExposed(wizard()));
    }
    void clickListEntry(const char* list, const QString& text)
    {
        // Clicks the centre of the matching item, so the selection arrives as a user's click
        // would; a missing or repeated entry fails the check instead of clicking the wrong row.
        auto* widget = control<QListWidget>(list);
        const QList<QListWidgetItem*> items = widget->findItems(text, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(text));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(items.first()).center());
    }
    void pickTime(const QString& entry)
    {
        auto* combo = control<QComboBox>("ComboTime");
        const int index = combo->findText(entry);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so
        // without this the wizard would not see the pick.
        emit combo->activated(index);
    }
    void pickDate(const QDate& date)
    {
        auto* calendar = control<QCalendarWidget>("MonthView1");
        calendar->setSelectedDate(date);
        // setSelectedDate does not emit clicked, so it is sent by hand as a mouse click would send
        // it.
        emit calendar->clicked(date);
    }
    QVariant company(const char* column, const QString& name)
    {
        // Reads the stored row, not the screen's record, so edits pending on the screen do not
        // show until storePending has run.
        return shared().scalar(QString("SELECT %1 FROM TABLE01 WHERE TEXT01 = ?").arg(column), {name});
    }
    void addPerson(qint64 company, const QString& first, const QString& last, const QString& occupation)
    {
        // NUMBER01 links the person to the company key returned by addCompany.
        QVERIFY(shared().exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT06) VALUES (?, ?, ?, ?)",
                              {company, first, last, occupation}));
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The list is built under a German default locale and the default is restored before any
    // check, so a failed QCOMPARE cannot leave German in place for later tests. The checks fit
    // 15-minute steps: 48 entries from 06:00 AM end at 05:45 PM, entry 24 is six hours in at 12:00
    // PM and entry 28 is 01:00 PM.
    void timesReadTheSameUnderAnyLanguage()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QStringList times = CallReportText::times();
        QLocale::setDefault(before);
        QCOMPARE(times.size(), 48);
        QCOMPARE(times.first(), QString("06:00 AM"));
        QCOMPARE(times.last(), QString("05:45 PM"));
        QCOMPARE(times.at(24), QString("12:00 PM"));
        QCOMPARE(times.at(28), QString("01:00 PM"));
        QCOMPARE(CallReportText::twentyFourHour(CallReportText::parse("02:15 PM")), QString("14:15"));
        QCOMPARE(CallReportText::twelveHour(CallReportText::parse("14:15")), QString("02:15 PM"));
        // 13 is no hour on a twelve-hour clock, so parsing gives an invalid time.
        QVERIFY(!CallReportText::parse("13:00 PM").isValid());
    }

    // Choosing Meeting shows the time frame and hides the method frame; closing without Go leaves
    // both the stored row and the screen's record with the old visit date and TEXT21, and opens no
    // composer.
    void meetingWithoutGoChangesNothing()
    {
        addCompany("Acme Ltd", "Ann Keller", 14, QDate(2026, 11, 2));
        openCompanies();
        openWizard();
        clickListEntry("ListMethod", "Meeting");
        QVERIFY(control("FrameTime")->isVisible());
        QVERIFY(!control("FrameMethod")->isVisible());
        QVERIFY(wizard()->close());
        // Runs the deleteLater of the closed wizard before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Stores whatever the screen holds, so a change the wizard had made there would reach the
        // database before it is read.
        QVERIFY(companies()->companies()->storePending());
        QCOMPARE(company("DATE01", "Acme Ltd").toString(), QString("2026-11-02"));
        QCOMPARE(company("TEXT21", "Acme Ltd").toString(), QString("Meeting on Friday"));
        QCOMPARE(companies()->companies()->value("DATE01").toDate(), QDate(2026, 11, 2));
        QVERIFY(!composer());
    }

    void meetingGoRecordsTheChosenDayAndOffersTheReminder()
    {
        const qint64 acme = addCompany("Acme Ltd", "Ann Keller", 14, QDate(2026, 11, 2), "Key account since 2019.");
        addPerson(acme, "Ben", "Taylor", "Owner");
        addPerson(acme, "Anna", "Smith", "Purchasing");
        openCompanies();
        openWizard();
        QCOMPARE(control<QListWidget>("DBListNames")->count(), 2);
        // Anna Smith is listed first though added second, so the list is not in insertion order;
        // each entry is the name, three spaces and the occupation in brackets.
        QCOMPARE(control<QListWidget>("DBListNames")->item(0)->text(), QString("Anna Smith   (Purchasing)"));
        clickListEntry("ListMethod", "Meeting");
        pickTime("02:15 PM");
        QCOMPARE(control<QLineEdit>("TextTime")->text(), QString("02:15 PM"));
        QVERIFY(control("CheckFormat")->isVisible());
        // CheckFormat switches the shown time between twelve- and twenty-four-hour form: 02:15 PM
        // becomes 14:15 and back again.
        control<QCheckBox>("CheckFormat")->click();
        QCOMPARE(control<QLineEdit>("TextTime")->text(), QString("14:15"));
        control<QCheckBox>("CheckFormat")->click();
        QCOMPARE(control<QLineEdit>("TextTime")->text(), QString("02:15 PM"));
        const QDate friday(2026, 12, 11);
        pickDate(friday);
        QVERIFY(control("FrameContacts")->isVisible());
        QVERIFY(control("CommandGo")->isVisible());
        // Each clicked person adds a Person Contacted line in click order, as the heading below
        // expects.
        clickListEntry("DBListNames", "Anna Smith   (Purchasing)");
        clickListEntry("DBListNames", "Ben Taylor   (Owner)");
        const QString heading = "CALL REPORT\n\nCompany: Acme Ltd\nType of Company: Distributor\nDivision: North\n"
                                "Sales Person: Ann Keller\nMethod of Contact: Meeting\nDate and Time: " +
                                DateText::toDisplay(friday) +
                                " 02:15 PM\nPerson Contacted: Anna Smith   (Purchasing)\n"
                                "Person Contacted: Ben Taylor   (Owner)";
        QCOMPARE(control<QTextEdit>("RichTextBoxHeader")->toPlainText(), heading);
        // Go opens the composer with the heading, sets the screen's visit date to the chosen day,
        // empties TEXT21 and shows the reminder; the wizard itself is deleted later.
        QTest::mouseClick(control<QPushButton>("CommandGo"), Qt::LeftButton);

        QVERIFY(composer() && composer()->isVisible());
        QCOMPARE(composer()->request().kind, ComposeRequest::Kind::Report);
        QCOMPARE(composer()->request().companyKey, acme);
        QCOMPARE(composer()->request().salesPerson, QString("Ann Keller"));
        QCOMPARE(composer()->editor()->toPlainText(),
                 heading + "\n\nPreamble: \nKey account since 2019.\n\nDetails: \n");
        // characterCount counts the document's closing paragraph separator, so one less is the
        // last position a cursor can take.
        QCOMPARE(composer()->editor()->textCursor().position(), composer()->editor()->document()->characterCount() - 1);
        QCOMPARE(companies()->companies()->value("DATE01").toDate(), friday);
        QCOMPARE(companies()->companies()->value("TEXT21").toString(), QString());
        QVERIFY(ScreenRegistry::instance().isVisible("FormReminder"));
        QTRY_VERIFY(!wizard());
        // The screen's record is stored here, so the check below reads the date Go put on it.
        QVERIFY(companies()->companies()->storePending());
        QCOMPARE(DateText::fromStored(company("DATE01", "Acme Ltd").toString()), friday);
    }

    // In every row Go shows no reminder; a telephone call keeps the old visit date, while a
    // meeting records the new one even without a frequency or with 0.
    void otherMethodsLeaveTheCompanyAlone_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<bool>("visitRecorded");
        QTest::newRow("telephone call") << "Telephone Call" << QVariant(14) << false;
        QTest::newRow("meeting without a frequency") << "Meeting" << QVariant() << true;
        QTest::newRow("meeting, frequency 0") << "Meeting" << QVariant(0) << true;
    }
    void otherMethodsLeaveTheCompanyAlone()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, frequency);
        QFETCH(bool, visitRecorded);
        addCompany("Acme Ltd", "Ann Keller", frequency, QDate(2026, 11, 2));
        openCompanies();
        openWizard();
        clickListEntry("ListMethod", method);
        pickDate(QDate(2026, 12, 10));
        // No time is picked, so the heading carries whatever TextTime shows by default.
        const QString time = control<QLineEdit>("TextTime")->text();
        QVERIFY(wizard()->go());
        QVERIFY(!ScreenRegistry::instance().isVisible("FormReminder"));
        QCOMPARE(companies()->companies()->value("DATE01").toDate(),
                 visitRecorded ? QDate(2026, 12, 10) : QDate(2026, 11, 2));
        // These companies have no preamble, so Details follows the date line directly.
        QCOMPARE(composer()->editor()->toPlainText().endsWith(
                     "Sales Person: Ann Keller\nMethod of Contact: " + method +
                     "\nDate and Time: " + DateText::toDisplay(QDate(2026, 12, 10)) + " " + time + "\n\nDetails: \n"),
                 true);
    }

    void goKeepsTheHeadingWhileTheOpenLetterCannotBeFiled()
    {
        // The open letter has to be filed in TABLE09 before the composer takes the report; the
        // trigger makes that insert abort with its own message, which the user is shown.
        addCompany("Acme Ltd", "Ann Keller");
        openCompanies();
        ComposeRequest letter;
        letter.kind = ComposeRequest::Kind::Letter;
        letter.companyKey = companies()->companyKey();
        letter.companyName = "Acme Ltd";
        letter.openingText = "RE: Your order";
        QVERIFY(openComposer(letter));
        QVERIFY(shared().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON TABLE09 BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
        openWizard();
        clickListEntry("ListMethod", "Telephone Call");
        pickDate(QDate(2026, 12, 10));
        const QString heading = control<QTextEdit>("RichTextBoxHeader")->toPlainText();
        QTest::mouseClick(control<QPushButton>("CommandGo"), Qt::LeftButton);
        QVERIFY2(MessageBox::lastText().contains("the disk is full"), qPrintable(MessageBox::lastText()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Neither text is lost: the letter stays in the composer, the heading in the wizard.
        QCOMPARE(composer()->editor()->toPlainText(), QString("RE: Your order"));
        QVERIFY(wizard() && wizard()->isVisible());
        QCOMPARE(control<QTextEdit>("RichTextBoxHeader")->toPlainText(), heading);
        QVERIFY(shared().exec("DROP TRIGGER refuse"));
        QTest::mouseClick(control<QPushButton>("CommandGo"), Qt::LeftButton);
        // The one row is the letter, filed on the second Go.
        QCOMPARE(rows("TABLE09"), 1);
        QCOMPARE(composer()->request().kind, ComposeRequest::Kind::Report);
        QVERIFY(composer()->editor()->toPlainText().startsWith(heading));
    }

    void goAfterTheCompanyScreenMovedRecordsTheReportsCompany()
    {
        // The wizard keeps the company it was opened for: moving the screen to Brightwater before
        // Go gives Acme the new date and leaves Brightwater's stored date at 2026-10-01.
        addCompany("Acme Ltd", "Ann Keller", 14, QDate(2026, 11, 2));
        addCompany("Brightwater plc", "Bob Lane", 7, QDate(2026, 10, 1));
        openCompanies();
        openWizard();
        clickListEntry("ListMethod", "Meeting");
        pickDate(QDate(2026, 12, 10));
        QVERIFY(companies()->makeCurrent("Brightwater plc"));
        QVERIFY(wizard()->go());
        QCOMPARE(composer()->request().companyName, QString("Acme Ltd"));
        QCOMPARE(DateText::fromStored(company("DATE01", "Acme Ltd").toString()), QDate(2026, 12, 10));
        QCOMPARE(DateText::fromStored(company("DATE01", "Brightwater plc").toString()), QDate(2026, 10, 1));
        // The reminder would ask about the company on screen, not the report's.
        QVERIFY(!ScreenRegistry::instance().isVisible("FormReminder"));
    }
};

// Builds main, which runs the test slots above; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestFormCreateCallReport)
#include "tst_formcreatecallreport.moc"
