// The call report filter and the screen of all call reports it opens.
#include "ReportFixture.h"
#include "activities/FormAllCallReports.h"
#include "activities/FormFilter.h"
#include "activities/ReportViewer.h"
#include "store/RecordSet.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace tavrel;
using namespace tavrel::test;

class TestFormFilter : public QObject, ReportFixture
{
    Q_OBJECT

    FormFilter* filter() { return ScreenRegistry::instance().screenAs<FormFilter>("FormFilter"); }
    // Looked up by name on every call, so this is null until a procedure has loaded the list
    // screen, and qobject_cast also gives null should a screen of another type be loaded under
    // that name.
    FormAllCallReports* all()
    {
        return qobject_cast<FormAllCallReports*>(ScreenRegistry::instance().loaded("FormAllCallReports"));
    }
    // The filter screen is the one handed to the fixture's helpers as the screen being driven.
    QWidget* drivenScreen() override { return filter(); }

    // Walks the list screen's records from first to last and reads RichTextBox1 at each stop, so
    // the result follows the record set's order and relies on the text box following the current
    // record; an empty set gives an empty list.
    QStringList listed()
    {
        QStringList texts;
        RecordSet* rows = all()->records();
        for (bool more = rows->moveFirst(); more && rows->hasCurrent(); more = rows->moveNext())
            texts << control<QTextEdit>(all(), "RichTextBox1")->toPlainText();
        return texts;
    }

    // Picks the item whose text matches exactly. activated is emitted by hand because
    // setCurrentIndex alone only reports a changed index, not a user's choice. An item that is
    // missing fails the test with its text, and the helper returns before anything is set.
    void choose(const char* combo, const QString& text)
    {
        auto* box = control<QComboBox>(filter(), combo);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

private slots:
    // Seven reports in all: two companies, two sales persons in MT12, and dates on and one day
    // beyond each end of the range 2026-12-01 to 2026-12-10.
    void init()
    {
        QVERIFY(start());
        QVERIFY(ReportFixture::shared().exec("INSERT INTO MT12 (TEXT01) VALUES ('Ann Keller'), ('Bob Marsh')"));
        // The name holds #, [, ], % and ', characters that mean something to SQL patterns or
        // quoting.
        const qint64 odd = ReportFixture::addCompany("Unit #4 [Pty] 50% O'Neil Ltd");
        const qint64 acme = ReportFixture::addCompany("Acme Ltd");
        ReportFixture::addReport("TABLE08", acme, "Acme Ltd", "2026-11-30", "<p>before range</p>");
        ReportFixture::addReport("TABLE08", acme, "Acme Ltd", "2026-12-01", "<p>first day</p>");
        ReportFixture::addReport("TABLE08", odd, "Unit #4 [Pty] 50% O'Neil Ltd", "2026-12-05", "<p>odd name</p>",
                                 "Bob Marsh");
        // Filed under the odd company's key but with the name one character off where % stands, so
        // only a literal comparison keeps it out of a match on the odd name.
        ReportFixture::addReport("TABLE08", odd, "Unit #4 [Pty] 5X% O'Neil Ltd", "2026-12-06", "<p>looks alike</p>",
                                 "Bob Marsh");
        // Filed without a company name or sales person (empty fields).
        QVERIFY(ReportFixture::shared().exec("INSERT INTO TABLE08 (NUMBER01, TEXT01, TEXT03, DATE01, MEMO01) VALUES "
                                             "(?, NULL, NULL, '2026-12-08', '<p>no company filed</p>')",
                                             {acme}));
        // 2026-12-10 is the end of the range; 2026-12-11 lies one day past it.
        ReportFixture::addReport("TABLE08", acme, "Acme Ltd", "2026-12-10", "<p>last day</p>");
        ReportFixture::addReport("TABLE08", acme, "Acme Ltd", "2026-12-11", "<p>after range</p>");
    }
    void cleanup() { stop(); }

    void opensSixtyDaysBack()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowCallReportFilter"));
        // 2026-10-14 is sixty days before 2026-12-13: 17 days left in October, 30 in November and
        // 13 in December.
        QCOMPARE(control<QCalendarWidget>(filter(), "MonthView1")->selectedDate(), QDate(2026, 10, 14));
        QCOMPARE(filter()->windowTitle(), QString("Filter Call Reports..."));
        // Each pick list says what it picks.
        QCOMPARE(control<QLabel>(filter(), "LabelSalesPerson")->buddy(), control<QWidget>(filter(), "DBCombo1"));
        QCOMPARE(control<QLabel>(filter(), "LabelCompany")->buddy(), control<QWidget>(filter(), "DBCombo2"));
        QVERIFY(control<QLabel>(filter(), "LabelSalesPerson")->text().startsWith("Sales Person"));
        QVERIFY(control<QLabel>(filter(), "LabelCompany")->text().startsWith("Company"));
    }

    // Both ends count; with no names, reports without a stored company are
    // listed as well.
    void inclusiveRangeNewestFirst()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowCallReportFilter"));
        // The first pick fills From and the second fills Until.
        filter()->pickDate(QDate(2026, 12, 1));
        filter()->pickDate(QDate(2026, 12, 10));
        filter()->pickDate(QDate(2026, 12, 12)); // both filled: ignored
        // Picked dates show as month/day/year.
        QCOMPARE(control<QLineEdit>(filter(), "TextFrom")->text(), QString("12/01/2026"));
        QCOMPARE(control<QLineEdit>(filter(), "TextUntil")->text(), QString("12/10/2026"));
        QTest::mouseClick(control<QPushButton>(filter(), "CommandFilter"), Qt::LeftButton);
        // Deferred deletions are delivered here, so the filter screen closed by the click is
        // really gone when isLoaded is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormFilter"));
        QVERIFY(all());
        QCOMPARE(all()->windowTitle(), QString("Filter Call Reports"));
        // Five of seven: 2026-11-30 and 2026-12-11 fall outside, and the report with no company or
        // sales person is kept.
        QCOMPARE(control<QLabel>(all(), "LabelPosition")->text(), QString("REPORT 1 OF 5 REPORTS"));
        // Newest first: 12-10, 12-08, 12-06, 12-05, 12-01.
        QCOMPARE(listed(), QStringList({"last day", "no company filed", "looks alike", "odd name", "first day"}));
        // Reset shows every report of every company.
        QTest::mouseClick(control<QPushButton>(all(), "CommandReset"), Qt::LeftButton);
        // 7 is every row inserted in init.
        QCOMPARE(all()->records()->recordCount(), 7);
    }

    // Names are compared as they are: #, [, %, _ and ' are no pattern.
    void namesAreLiteral()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowCallReportFilter"));
        // A range wide enough for all seven reports, so only the names narrow the list.
        filter()->pickDate(QDate(2026, 11, 1));
        filter()->pickDate(QDate(2026, 12, 31));
        choose("DBCombo2", "Unit #4 [Pty] 50% O'Neil Ltd");
        choose("DBCombo1", "Bob Marsh");
        QCOMPARE(control<QLineEdit>(filter(), "TextCompany")->text(), QString("Unit #4 [Pty] 50% O'Neil Ltd"));
        // filter() is called directly instead of through the button and reports whether filtering
        // went ahead.
        QVERIFY(filter()->filter());
        // "looks alike" shares the company key and sales person but not the exact name, so a %
        // read as a wildcard would have listed it too.
        QCOMPARE(listed(), QStringList{"odd name"});
    }

    void missingDateIsRefused()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowCallReportFilter"));
        filter()->pickDate(QDate(2026, 12, 1));
        QTest::mouseClick(control<QPushButton>(filter(), "CommandFilter"), Qt::LeftButton);
        // The refusal is the only message raised.
        QCOMPARE(MessageBox::shownTexts(), QStringList{"You must Select Starting and Ending Dates."});
        // The screen stays open and keeps the date already picked.
        QVERIFY(ScreenRegistry::instance().isLoaded("FormFilter"));
        QCOMPARE(control<QLineEdit>(filter(), "TextFrom")->text(), QString("12/01/2026"));
        // A picked date is taken back by clicking its field.
        QTest::mouseClick(control<QLineEdit>(filter(), "TextFrom"), Qt::LeftButton);
        // The field goes back to its prompt.
        QCOMPARE(control<QLineEdit>(filter(), "TextFrom")->text(), QString("From which Date?"));
    }

    void endBeforeStartIsEmpty()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowCallReportFilter"));
        // Picks fill From then Until in order, so this gives From 12/10 and Until 12/01; the dates
        // are not swapped.
        filter()->pickDate(QDate(2026, 12, 10));
        filter()->pickDate(QDate(2026, 12, 1));
        QVERIFY(filter()->filter());
        // A reversed range runs without a message and lists nothing, shown as 0 of 0.
        QCOMPARE(all()->records()->recordCount(), 0);
        QCOMPARE(control<QLabel>(all(), "LabelPosition")->text(), QString("REPORT 0 OF 0 REPORTS"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // The search over all reports lists every company's match, newest first,
    // and sends with the subject "Call Report".
    void searchAllReports()
    {
        // The same list screen, opened without the filter, holds all seven reports.
        QVERIFY(ScreenRegistry::instance().run("SearchCallReports"));
        QCOMPARE(all()->windowTitle(), QString("Search Call Reports"));
        QCOMPARE(all()->records()->recordCount(), 7);
        QVERIFY(activate(all()));
        control<QLineEdit>(all(), "TextFind")->setFocus();
        // Typed in capitals yet matching "first day" and "last day", so the search ignores case;
        // no other report contains "day".
        QTest::keyClicks(QApplication::focusWidget(), "DAY");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(listed(), QStringList({"last day", "first day"}));
        // The last record is the oldest match, "first day".
        QVERIFY(all()->records()->moveLast());
        all()->viewer()->highlightNext();
        // The highlight holds the text as written in the report, not as typed.
        QCOMPARE(all()->viewer()->highlighted(), QString("day"));
        QTest::mouseClick(control<QPushButton>(all(), "CommandOutlook"), Qt::LeftButton);
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails[0].subject, QString("Call Report"));
        // The mail body is the plain text of the current report.
        QCOMPARE(m_desktop.mails[0].body, QString("first day"));
    }
};

QTEST_MAIN(TestFormFilter)
#include "tst_formfilter.moc"
