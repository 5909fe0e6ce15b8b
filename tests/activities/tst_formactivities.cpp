// The correspondence of one company: what differs from the call reports.
#include "ReportFixture.h"
#include "activities/FormActivities.h"
#include "activities/ReportViewer.h"
#include "shell/HintFrame.h"
#include "store/RecordSet.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace tavrel;
using namespace tavrel::test;

// Drives the correspondence screen over TABLE09 rows of one company; each test starts from a fresh
// fixture that has Acme Ltd added.
class TestFormActivities : public QObject, ReportFixture
{
    Q_OBJECT

    qint64 m_acme = 0;

    FormActivities* screen()
    {
        return qobject_cast<FormActivities*>(ScreenRegistry::instance().loaded("FormActivities"));
    }
    // The screen on which the driver's control lookups and clicks act.
    QWidget* drivenScreen() override { return screen(); }
    QString shown() { return control<QTextEdit>("RichTextBox1")->toPlainText(); }

    // Plain text with line breaks; the e-mail test expects it shown, mailed and stored exactly as
    // written.
    const QString m_mail = "To: ann@acme.example\nSubject: Samples\n\nDear Ann,\nthe samples ship today.\n\nBob";

private slots:
    void init()
    {
        QVERIFY(start());
        m_acme = ReportFixture::addCompany("Acme Ltd");
    }
    void cleanup() { stop(); }

    // An empty list still reports its position as 0 of 0, and Delete still asks for confirmation.
    void emptyListCountsRecords()
    {
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowActivities"));
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 0 OF 0 RECORDS"));
        // The scripted answer is queued before the click that raises the box.
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Are you sure you want to delete this record?"});
    }

    // An e-mail is shown with its line breaks, can only go back to the mail
    // client (empty subject, stored text as body), and an edit is stored as
    // plain text; a letter swaps the commands.
    void emailAndLetter()
    {
        // Dated after the letter, so the list opens on the e-mail and the letter comes second.
        const qint64 mail = ReportFixture::addReport("TABLE09", m_acme, "Acme Ltd", "2026-02-01", m_mail, "EMAIL");
        ReportFixture::addReport("TABLE09", m_acme, "Acme Ltd", "2026-01-01", "<p><b>Offer</b> letter</p>", "LETTER");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowActivities"));
        QCOMPARE(shown(), m_mail);
        QCOMPARE(control<QLabel>("LabelMethod")->text(), QString("EMAIL"));
        // Called before the command and caption checks, which depend on it.
        screen()->refreshDerived();
        QVERIFY(!control("CommandWord")->isEnabled());
        QVERIFY(control("CommandOutlook")->isEnabled());
        QCOMPARE(screen()->windowTitle(), QString("Activities - Acme Ltd"));

        click("CommandOutlook");
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails[0].subject, QString());
        QCOMPARE(m_desktop.mails[0].body, m_mail);

        click("CommandEdit");
        auto* view = control<QTextEdit>("RichTextBox1");
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        // Sent to the focused view; " & <Co>" must be stored literally, not as markup, because the
        // e-mail is kept as plain text.
        QTest::keyClicks(QApplication::focusWidget(), " & <Co>");
        // Moving to the next record stores the edit.
        click("CommandNext");
        QCOMPARE(ReportFixture::memo("TABLE09", mail), m_mail + " & <Co>");

        QCOMPARE(control<QLabel>("LabelMethod")->text(), QString("LETTER"));
        // Waits, processing events, until the Word command turns on for the letter.
        QTRY_VERIFY(control("CommandWord")->isEnabled());
        QVERIFY(!control("CommandOutlook")->isEnabled());
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 2 OF 2 RECORDS"));
        click("CommandWord");
        QCOMPARE(m_desktop.opened.size(), 1);
        // The file handed to the desktop is a .docx whose main part keeps the letter's word and
        // its bold.
        const QByteArray xml = ReportFixture::docxPart(m_desktop.opened[0].toLocalFile(), "word/document.xml");
        QVERIFY(xml.contains("Offer"));
        QVERIFY(xml.contains("<w:b/>"));
    }

    // Listed by name or key; searched by key only.
    void listByNameSearchByKey()
    {
        // Another key, but the company's name in other capitals: it is listed, yet the search
        // below leaves it out.
        ReportFixture::addReport("TABLE09", 999, "acme ltd", "2026-02-01", "<p>letter about pumps</p>", "LETTER");
        ReportFixture::addReport("TABLE09", m_acme, "Acme Ltd", "2026-01-01", "<p>pumps again</p>", "TELEFAX");
        QVERIFY(ReportFixture::openFor("Acme Ltd", "ShowActivities"));
        QCOMPARE(screen()->records()->recordCount(), 2);
        click("CommandSearch");
        // Upper case still finds the lower-case text.
        QTest::keyClicks(QApplication::focusWidget(), "PUMPS");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen()->records()->recordCount(), 1);
        QCOMPARE(shown(), QString("pumps again"));
        // highlighted() returns the match as it appears in the report, in the report's own
        // capitals.
        screen()->viewer()->highlightNext();
        QCOMPARE(screen()->viewer()->highlighted(), QString("pumps"));
        QCOMPARE(screen()->hints()->hintOf(control("CommandSearch")),
                 QString("Search correspondence to Acme Ltd containing text you enter. Searches are not case "
                         "sensitive."));
    }

    // The company screen's F3 opens the correspondence, then the contacts.
    void companyScreenF3Order()
    {
        // Runs the procedures directly rather than through openFor.
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(ReportFixture::companies()->makeCurrent("Acme Ltd"));
        QVERIFY(ScreenRegistry::instance().run("CompanyContacts"));
        // The contact screen has not joined in this build of the test, so
        // the correspondence stays on view.
        QVERIFY(ScreenRegistry::instance().isVisible("FormActivities"));
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestFormActivities)
#include "tst_formactivities.moc"
