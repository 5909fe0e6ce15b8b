// The call reports of one company as a user drives them, with the database
// checked after every step that may store.
#include "ReportFixture.h"
#include "activities/FormCallReports.h"
#include "activities/ReportViewer.h"
#include "shell/HintFrame.h"
#include "store/PlainText.h"
#include "store/RecordSet.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>

using namespace tavrel;
using namespace tavrel::test;

// Drives the call-report screen over TABLE08 rows as a user would, with Acme Ltd and Birch Foods
// added before each test. Rows are inserted straight into the shared database, and what the screen
// stores is read back from it.
class TestFormCallReports : public QObject, ReportFixture
{
    Q_OBJECT

    qint64 m_acme = 0, m_birch = 0;

    FormCallReports* screen()
    {
        return qobject_cast<FormCallReports*>(ScreenRegistry::instance().loaded("FormCallReports"));
    }
    QWidget* drivenScreen() override { return screen(); }
    // The label reads "REPORT n OF m REPORTS": n is the 1-based position, or 0 when the list is
    // empty.
    QString position() { return control<QLabel>("LabelPosition")->text(); }
    QString shown() { return control<QTextEdit>("RichTextBox1")->toPlainText(); }
    // SQLite's total_changes() counts the rows changed on this connection since it opened; an
    // equal count before and after means nothing was written.
    int changes() { return ReportFixture::shared().scalar("SELECT total_changes()").toInt(); }

private slots:
    void init()
    {
        QVERIFY(start());
        m_acme = ReportFixture::addCompany("Acme Ltd");
        m_birch = ReportFixture::addCompany("Birch Foods");
    }
    void cleanup() { stop(); }

    // Filed under an old name with the right key, or under the right name in
    // other capitals with another key: both belong to the company.
    void listsByKeyOrNameNewestFirst()
    {
        // The right key under an old name: listed.
        ReportFixture::addReport("TABLE08", m_acme, "Acme Limited (old)", "2026-03-01", "<p>old name</p>");
        // Another key, but the name in other capitals: listed as well, and newest, so it is shown
        // first.
        ReportFixture::addReport("TABLE08", 999, "ACME LTD", "2026-05-01", "<p>other capitals</p>");
        // The oldest report, so it comes last.
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-10", "<p>oldest</p>");
        // Birch's key and name: left out, which makes the count 3 of the 4 rows.
        ReportFixture::addReport("TABLE08", m_birch, "Birch Foods", "2026-06-01", "<p>not ours</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        QVERIFY(screen());
        QCOMPARE(screen()->records()->recordCount(), 3);
        // The newest report opens the list.
        QCOMPARE(shown(), QString("other capitals"));
        QCOMPARE(position(), QString("REPORT 1 OF 3 REPORTS"));
        click("CommandNext");
        QCOMPARE(shown(), QString("old name"));
        click("CommandLast");
        QCOMPARE(shown(), QString("oldest"));
        QCOMPARE(position(), QString("REPORT 3 OF 3 REPORTS"));
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Call Reports - Acme Ltd"));
        // Only the call-report screen is left on view; the company screen is not visible.
        QVERIFY(!ScreenRegistry::instance().isVisible("FormCompanies"));
    }

    // Birch has no reports yet. deleteReport still asks, and it returns false even after Yes.
    void emptyCompanyShowsNoReports()
    {
        QVERIFY(ReportFixture::openFor("Birch Foods", "ShowCallReports"));
        QCOMPARE(position(), QString("REPORT 0 OF 0 REPORTS"));
        QCOMPARE(shown(), QString());
        m_boxes->expect(MessageBox::Yes);
        QVERIFY(!screen()->deleteReport());
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Are you sure you want to delete this call report?"});
    }

    // An empty list offers nothing to edit, delete or hand on, and takes no
    // typing; edit mode ends with the last report it could act on.
    void anEmptyListTakesNoEdits()
    {
        // Only Birch has a report, so Acme's list is empty.
        ReportFixture::addReport("TABLE08", m_birch, "Birch Foods", "2026-01-01", "<p>birch report</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        // With no current report, Edit and both hand-offs are off, while Search stays on.
        for (const char* name : {"CommandEdit", "CommandWord", "CommandOutlook"})
            QVERIFY2(!control(name)->isEnabled(), name);
        QVERIFY(control("CommandSearch")->isEnabled());
        auto* view = control<QTextEdit>("RichTextBox1");
        view->setFocus();
        // Typing straight into the view changes nothing, because the empty list is read-only.
        QTest::keyClicks(view, "abc");
        QCOMPARE(shown(), QString());

        // Edit on Birch's report, then a search without hits and back.
        QVERIFY(ReportFixture::companies()->makeCurrent("Birch Foods"));
        // Reloads the screen for the company now current, here Birch.
        QVERIFY(screen()->Load(nullptr));
        click("CommandEdit");
        QVERIFY(screen()->isEditing());
        click("CommandSearch");
        QTest::keyClicks(control<QLineEdit>("TextFind"), "nowhere");
        // A search with no hits empties the list, and that ends edit mode: the view becomes
        // read-only and the toolbar hides.
        click("CommandFind");
        QCOMPARE(position(), QString("REPORT 0 OF 0 REPORTS"));
        QVERIFY(!screen()->isEditing());
        QVERIFY(view->isReadOnly());
        QVERIFY(!control("Toolbar1")->isVisible());
        // Reset brings Birch's report back but not edit mode; Edit must be pressed again.
        click("CommandReset");
        QCOMPARE(shown(), QString("birch report"));
        QVERIFY(!screen()->isEditing());
        QVERIFY(control("CommandEdit")->isEnabled());
        click("CommandEdit");
        QVERIFY(!view->isReadOnly());
        // Still the one report: neither the search nor the ended edit added or removed a row.
        QCOMPARE(ReportFixture::shared().scalar("SELECT count(*) FROM TABLE08").toInt(), 1);
    }

    // With no company at all there is nothing to search either, and the
    // caption names none.
    void noCompanyAtAll()
    {
        // Removes every company, so none can be current.
        QVERIFY(ReportFixture::shared().exec("DELETE FROM TABLE01"));
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(ScreenRegistry::instance().run("ShowCallReports"));
        QVERIFY(screen());
        screen()->refreshDerived();
        // The caption has no company part when there is no company.
        QCOMPARE(screen()->windowTitle(), QString("Call Reports"));
        for (const char* name : {"CommandSearch", "CommandEdit", "CommandDelete", "CommandWord", "CommandOutlook"})
            QVERIFY2(!control(name)->isEnabled(), name);
    }

    void deleteAsksFirst()
    {
        const qint64 keep = ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01", "<p>keep</p>");
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-02-01", "<p>go</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        // No keeps both reports.
        m_boxes->expect(MessageBox::No);
        click("CommandDelete");
        QCOMPARE(screen()->records()->recordCount(), 2);
        m_boxes->expect(MessageBox::Yes);
        // Yes removes the report on view, which is the newer one, listed first.
        click("CommandDelete");
        QCOMPARE(ReportFixture::shared().scalar("SELECT COUNT(*) FROM TABLE08").toInt(), 1);
        // The survivor is the older report, checked by its rowid.
        QCOMPARE(ReportFixture::shared().scalar("SELECT rowid FROM TABLE08").toLongLong(), keep);
        QCOMPARE(position(), QString("REPORT 1 OF 1 REPORTS"));
        QCOMPARE(shown(), QString("keep"));
    }

    // The search compares the reader's text, not the markup: "b" does not
    // find bold text, "R&D" finds R&amp;D, case is ignored for all of Unicode
    // and % and _ are literal.
    void searchMatchesPlainText_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("found");
        // A letter of the <b> tag must not match.
        QTest::newRow("tag letter") << "b" << QStringList{};
        // A word of the inline style attribute must not match either.
        QTest::newRow("style word") << "font" << QStringList{};
        // The stored R&amp;D is matched as R&D.
        QTest::newRow("ampersand") << "R&D" << QStringList{"R&D pilot"};
        // Upper-case Ü finds lower-case ü.
        QTest::newRow("unicode case") << "MÜLLER" << QStringList{"met Herr Müller"};
        QTest::newRow("literal percent") << "50%" << QStringList{"discount 50% agreed"};
        // A bare % finds only the text with a literal percent sign, not every report; the other
        // key's report with 50% is also excluded.
        QTest::newRow("percent is no wildcard") << "%" << QStringList{"discount 50% agreed"};
        // T occurs in the plain text of all three of Acme's reports, which are listed newest
        // first.
        QTest::newRow("every report") << "T" << QStringList{"met Herr Müller", "R&D pilot", "discount 50% agreed"};
    }
    void searchMatchesPlainText()
    {
        QFETCH(QString, phrase);
        QFETCH(QStringList, found);
        // Bold set only through the style attribute, so "b" and "font" exist only in the markup.
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01",
                                 "<p><span style=\"font-family:'DejaVu Sans';font-weight:bold\">discount</span> 50% "
                                 "agreed</p>");
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-02-01", "<p>R&amp;D pilot</p>");
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-03-01", "<p>met Herr Müller</p>");
        // Another key: the search matches by key only.
        ReportFixture::addReport("TABLE08", 999, "Acme Ltd", "2026-04-01", "<p>R&amp;D elsewhere 50%</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        click("CommandSearch");
        // The search box appears and takes the focus, so the phrase typed next goes into it.
        QVERIFY(control("TextFind")->isVisible());
        QVERIFY(control("TextFind")->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), phrase);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // With hits the list sits on 1 of n; without hits it shows 0 of 0.
        QCOMPARE(position(), QString("REPORT %1 OF %2 REPORTS").arg(found.isEmpty() ? 0 : 1).arg(found.size()));
        QStringList listed;
        RecordSet* rows = screen()->records();
        // Walks the filtered set and reads the view at each move, so the view must follow the
        // record set's current row.
        for (bool more = rows->moveFirst(); more && rows->hasCurrent(); more = rows->moveNext())
            listed << shown();
        QCOMPARE(listed, found);
        click("CommandReset");
        // Reset lists all four rows named Acme Ltd again, the other key's row included, and
        // empties the search box.
        QCOMPARE(screen()->records()->recordCount(), 4);
        QVERIFY(control<QLineEdit>("TextFind")->text().isEmpty());
    }

    // The highlighter marks the phrase without taking the focus or
    // selecting: keys typed into the search box in edit mode never reach the
    // report.
    void typingInTheSearchBoxLeavesTheReport()
    {
        const QString memo = "<p>Visit one: samples left. Visit two: order taken.</p>";
        const qint64 id = ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01", memo);
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        click("CommandEdit");
        QVERIFY(control("Toolbar1")->isVisible());
        click("CommandSearch");
        QTest::keyClicks(QApplication::focusWidget(), "visit");
        click("CommandFind");
        // Focus goes back to the search box, as a user's would, before the highlighter steps.
        control("TextFind")->setFocus();
        ReportViewer* viewer = screen()->viewer();
        // Find starts the highlighter's timer; the test steps it itself with highlightNext instead
        // of waiting.
        QVERIFY(viewer->searchTimer()->isActive());
        viewer->highlightNext();
        QCOMPARE(viewer->highlighted(), QString("Visit"));
        // The position is the end of the first match: "Visit" starts at 0 and is 5 characters
        // long.
        QCOMPARE(viewer->searchPosition(), 5);
        QVERIFY(control("TextFind")->hasFocus());
        QVERIFY(!control<QTextEdit>("RichTextBox1")->textCursor().hasSelection());
        // Typed into the search box, which still has the focus; this widens the phrase.
        QTest::keyClicks(QApplication::focusWidget(), " two");
        viewer->highlightNext();
        // The search goes on from the last match and finds the longer phrase later in the text.
        QCOMPARE(viewer->highlighted(), QString("Visit two"));
        viewer->highlightNext(); // wraps to the start again
        QCOMPARE(viewer->highlighted(), QString("Visit two"));
        QVERIFY(control("TextFind")->hasFocus());
        // Reloads the rows and checks the memo is unchanged: none of the typing reached the
        // report.
        QVERIFY(screen()->records()->refresh());
        QCOMPARE(ReportFixture::memo("TABLE08", id), memo);
        // A move starts the highlighter over.
        viewer->highlightNext();
        // Any record move sets the highlighter back to position 0.
        QVERIFY(viewer->searchPosition() > 0);
        QVERIFY(screen()->records()->moveFirst());
        QCOMPARE(viewer->searchPosition(), 0);
    }

    // Zoom in, edit, move: the stored sizes are the unzoomed ones.
    void zoomIsNeverStored()
    {
        const qint64 id = ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-02-01",
                                                   "<p><span style=\"font-size:10pt\">Sized</span> default</p>");
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01", "<p>second</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        click("CommandZoomIn");
        click("CommandZoomIn");
        // Two zoom-in steps make an offset of 4, that is 2 points a step.
        QCOMPARE(screen()->viewer()->zoomOffset(), 4);
        click("CommandEdit");
        auto* view = control<QTextEdit>("RichTextBox1");
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(QApplication::focusWidget(), " added");
        // Moving on stores the edit.
        click("CommandNext");
        const QString stored = ReportFixture::memo("TABLE08", id);
        // The stored markup keeps the original 10pt span, carries no zoomed 14pt size and has no
        // document head.
        QVERIFY2(stored.contains("font-size:10pt"), qPrintable(stored));
        QVERIFY(!stored.contains("14pt"));
        QVERIFY(!stored.contains("<head"));
        QCOMPARE(plainTextOf(stored), QString("Sized default added"));
        // The next report is shown zoomed as well.
        click("CommandPrevious");
        QTextCursor at(view->document());
        // Position 2 lies inside "Sized", the 10pt span, which shows as 14pt under the +4 zoom.
        at.setPosition(2);
        QCOMPARE(at.charFormat().fontPointSize(), 14.0);
    }

    void aZoomTheNextReportCannotTakeIsDropped()
    {
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-02-01",
                                 "<p><span style=\"font-size:10pt\">large</span></p>");
        const qint64 small = ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01",
                                                      "<p><span style=\"font-size:4pt\">small</span></p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        for (int i = 0; i < 3; ++i)
            click("CommandZoomOut");
        // Three zoom-out steps make -6.
        QCOMPARE(screen()->viewer()->zoomOffset(), -6);
        // The second report cannot be shown 6pt smaller: it is shown as stored.
        click("CommandNext");
        // The offset falls back to 0, not to the largest step the 4pt text could take.
        QCOMPARE(screen()->viewer()->zoomOffset(), 0);
        click("CommandEdit");
        auto* view = control<QTextEdit>("RichTextBox1");
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(QApplication::focusWidget(), "!");
        // Moving to the first report stores the edit with the 4pt size intact.
        click("CommandFirst");
        const QString stored = ReportFixture::memo("TABLE08", small);
        QVERIFY2(stored.contains("font-size:4pt"), qPrintable(stored));
        QCOMPARE(plainTextOf(stored), QString("small!"));
    }

    // Zooming, moving and entering edit mode without typing must leave total_changes() where it
    // was.
    void viewingAndMovingWritesNothing()
    {
        for (int i = 1; i <= 3; ++i)
            ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", QString("2026-0%1-01").arg(i),
                                     QString("<p><b>Report</b> %1</p>").arg(i));
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        const int before = changes();
        click("CommandZoomIn");
        click("CommandNext");
        click("CommandEdit"); // edit mode without typing
        click("CommandNext");
        click("CommandZoomOut");
        click("CommandFirst");
        click("CommandEdit");
        // Reloading must not write anything either.
        QVERIFY(screen()->records()->refresh());
        QCOMPARE(changes(), before);
    }

    // 5pt text allows two steps down to 1pt; a third step would reach -1pt, so it is refused with
    // a message each time and the offset stays at -4.
    void zoomOutUntilRefused()
    {
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01",
                                 "<p><span style=\"font-size:5pt\">tiny</span></p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        click("CommandZoomOut");
        click("CommandZoomOut");
        QCOMPARE(screen()->viewer()->zoomOffset(), -4);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        click("CommandZoomOut");
        click("CommandZoomOut");
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Cannot zoom any further.", "Cannot zoom any further."}));
        QCOMPARE(screen()->viewer()->zoomOffset(), -4);
    }

    // The word processor gets a .docx from the letterhead with the report's
    // formatting, under a new name each time; the mail client a plain-text
    // message with the company in its subject.
    void handsOffToWordAndMail()
    {
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01",
                                 "<p><span style=\"font-weight:bold\">Bold</span> R&amp;D<br>next</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        // Zoomed before the hand-off; the document must still carry only the stored sizes.
        click("CommandZoomIn");
        click("CommandWord");
        click("CommandWord");
        QCOMPARE(m_desktop.opened.size(), 2);
        // Each hand-off writes a file of its own.
        QVERIFY(m_desktop.opened[0] != m_desktop.opened[1]);
        const QString path = m_desktop.opened[0].toLocalFile();
        // The path ends in the Temp folder, the program name and six digits.
        QVERIFY2(QRegularExpression("/Temp/Tavrel Document \\d{6}\\.docx$").match(path).hasMatch(), qPrintable(path));
        const QByteArray xml = ReportFixture::docxPart(path, "word/document.xml");
        QVERIFY(xml.contains("R&amp;D"));
        QVERIFY(xml.contains("<w:b/>"));
        QVERIFY(xml.contains("<w:br/>"));
        QVERIFY(!xml.contains("<w:sz w:val=\"24\"/>")); // no zoomed size in the document
        // The styles come from the letterhead.
        QVERIFY(ReportFixture::docxPart(path, "word/styles.xml").contains("Letterhead"));
        // The busy label is hidden again once the hand-off is done.
        QVERIFY(control("LabelLoad")->isHidden());

        click("CommandOutlook");
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails[0].subject, QString("Call Report - Acme Ltd"));
        // A plain-text body: the bold markup is dropped, &amp; becomes & and <br> becomes a line
        // break.
        QCOMPARE(m_desktop.mails[0].body, QString("Bold R&D\nnext"));
        QVERIFY(control("LabelLoad")->isHidden());
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void failedHandOffSaysWhy()
    {
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01", "<p>text</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        // Makes the recording desktop's hand-offs fail with this text.
        m_desktop.failure = "No application is set to open documents.";
        click("CommandWord");
        QCOMPARE(MessageBox::lastText(), QString("No application is set to open documents."));
        QVERIFY(control("LabelLoad")->isHidden());
        // After the failure, the Word image stays hidden as well as the busy label.
        QVERIFY(control("ImageWord")->isHidden());
        click("CommandOutlook");
        QVERIFY(MessageBox::lastText().contains("No application is set to open documents."));
        // The mail message contains the failure text, the Outlook image stays hidden, and no wait
        // cursor is left behind.
        QVERIFY(control("ImageOutlook")->isHidden());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Choosing another company in the picker moves the company screen too.
    void pickerSwitchesCompany()
    {
        ReportFixture::addReport("TABLE08", m_birch, "Birch Foods", "2026-01-01", "<p>birch report</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        QCOMPARE(position(), QString("REPORT 0 OF 0 REPORTS"));
        auto* picker = control<QComboBox>("DBComboSelect");
        picker->setFocus();
        // Selects the current name so that the typed text replaces it.
        picker->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "Birch");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Waits, processing events, until the company screen has moved to the picked company.
        QTRY_COMPARE(ReportFixture::companies()->companyName(), QString("Birch Foods"));
        QCOMPARE(shown(), QString("birch report"));
        QCOMPARE(position(), QString("REPORT 1 OF 1 REPORTS"));
    }

    // Coming back to the front keeps the report on view (a message box
    // closing is no reason to start over), unless the company screen has
    // moved to another company meanwhile.
    void activationFollowsOnlyAnotherCompany()
    {
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-02-01", "<p>newer</p>");
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01", "<p>older</p>");
        ReportFixture::addReport("TABLE08", m_birch, "Birch Foods", "2026-01-01", "<p>birch</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        click("CommandNext");
        QCOMPARE(shown(), QString("older"));
        // A second top-level window to take activation away; it deletes itself when closed.
        auto* other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->show();
        QVERIFY(activate(other));
        QVERIFY(activate(screen()));
        // Coming back with the same company keeps the second report on view.
        QCOMPARE(shown(), QString("older"));
        QVERIFY(activate(other));
        QVERIFY(ReportFixture::companies()->makeCurrent("Birch Foods"));
        QVERIFY(activate(screen()));
        // Coming back after the company screen moved to Birch reloads the list for Birch.
        QCOMPARE(shown(), QString("birch"));
        QCOMPARE(position(), QString("REPORT 1 OF 1 REPORTS"));
        other->close();
    }

    void hintsFollowTheMode()
    {
        ReportFixture::addReport("TABLE08", m_acme, "Acme Ltd", "2026-01-01", "<p>report</p>");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowCallReports"));
        HintFrame* hints = screen()->hints();
        QCOMPARE(hints->hintOf(control("CommandEdit")), QString("Edit information."));
        click("CommandEdit");
        QCOMPARE(hints->hintOf(control("CommandEdit")), QString("Lock the controls when finished editing."));
        // In edit mode the screen's window takes the default palette's button colour.
        QCOMPARE(screen()->palette().color(QPalette::Window), QPalette().color(QPalette::Button));
        QCOMPARE(hints->hintOf(control("CommandSearch")),
                 QString("Search call reports related to Acme Ltd containing text you enter. Searches are not case "
                         "sensitive."));
        QCOMPARE(hints->hintOf(control("CommandNext")), QString("Navigate your call reports."));
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestFormCallReports)
#include "tst_formcallreports.moc"
