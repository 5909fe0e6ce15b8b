// The company screen as a user drives it, with the database checked after
// every edit is stored.
#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "companies/FormDetails.h"
#include "companies/FormFields.h"
#include "office/Desktop.h"
#include "shell/MessageBox.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenPrinter.h"
#include "shell/ScreenRegistry.h"
#include "shell/SharedDatabaseRelease.h"
#include "shell/StartUp.h"
#include "store/BlankDatabase.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// ScreenDriver is inherited privately, which is the default for a class base. It supplies
// control(), activate(), m_boxes, m_home and startSession()/endSession(), which every test here
// relies on.
class TestFormCompanies : public QObject, ScreenDriver
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    // Each test installs the hand-off in init() and drops it in cleanup(). m_desktop outlives them
    // all and records every URL handed to it in opened. Setting failure makes it refuse.
    std::optional<ScopedDesktopHandOff> m_handOff;
    // This holds a fixed clock for each test. Emplacing a new time mid-test, as
    // clockRunsOnlyWhileTheScreenShows does, replaces the old clock.
    std::optional<ScopedClock> m_clock;
    // The visit dates in daysOverdue and the expected entry date of a new company are counted from
    // this fixed day. That keeps the results independent of when the suite runs.
    const QDate m_today{2026, 12, 13};

    // The screen is fetched from the registry on each call and no pointer is kept. Tests that
    // unload or reopen it therefore always reach the instance that is registered now.
    FormCompanies* screen() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }

    // Opens the zoom with its + button and types at the end of its text.
    QPlainTextEdit* typeInZoom(const char* button, const QString& typed)
    {
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        // The zoom is a separate FormDetails screen. Its editor is found by the object name Text1.
        auto* text =
            ScreenRegistry::instance().screenAs<FormDetails>("FormDetails")->findChild<QPlainTextEdit*>("Text1");
        text->setFocus();
        // Ctrl+End moves to the end of the whole text, not just the current line. The typed words
        // are therefore appended after the existing memo instead of being inserted into it.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, typed);
        return text;
    }

    // This tells ScreenDriver which widget it drives, again fetched anew on each call.
    QWidget* drivenScreen() override { return screen(); }

    Database& shared() { return *Databases::shared(); }

    void addCompany(const QString& name, const QString& state = "Company", const QString& person = "Ann Keller",
                    const QVariant& visited = {}, const QVariant& frequency = {}, const QVariant& overdue = 0)
    {
        // Every company gets the same address columns, the same DATE03 and the same MEMO01 text.
        // The map and memo tests can then expect known strings. The defaults give an active
        // company with no visit date, no frequency and 0 in NUMBER02.
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18, DATE01, NUMBER01, NUMBER02, DATE03, "
                              "TEXT06, TEXT07, TEXT08, MEMO01) VALUES (?, ?, ?, ?, ?, ?, '2024-05-02', "
                              "'12 Mill Lane', 'Unit 4', 'Leeds', 'Likes early meetings')",
                              {name, state, person, visited, frequency, overdue}));
    }

    QVariant stored(const QString& name, const QString& column)
    {
        // The column is spliced into the SQL, so it may be an expression such as "TEXT09 || '/' ||
        // TEXT08", which checks two columns in one call. The name is bound as a parameter, so an
        // apostrophe in it needs no escaping.
        return shared().scalar(QString("SELECT %1 FROM TABLE01 WHERE TEXT01 = ?").arg(column), {name});
    }

    void setUser(const QString& column, const QString& table, const QString& value)
    {
        // The UPDATE has no WHERE clause, so every row of the named user-database table gets the
        // value.
        QVERIFY(Databases::user()->exec(QString("UPDATE %1 SET %2 = ?").arg(table, column), {value}));
    }

    void open(bool archive = false)
    {
        // open(true) runs the archived list and open() the active one.
        QVERIFY(ScreenRegistry::instance().run(archive ? "OpenArchive" : "OpenCompanies"));
        // Waiting until the window is exposed makes the visibility and focus checks that follow
        // meaningful.
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    // Leaves the current row so its edits are stored.
    void storeEdits() { QVERIFY(screen()->companies()->refresh()); }

private slots:
    void init()
    {
        // The session is started before anything else. The clock, the desktop hand-off, the screen
        // registrations and the seed rows all come after it.
        startSession();
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        m_handOff.emplace(&m_desktop);
        // m_desktop lives as long as the test object, so URLs from an earlier test would otherwise
        // still be counted.
        m_desktop.opened.clear();
        StartUp::registerShellScreens();
        registerCompanyScreens();
        // Every test starts with the unfiltered setting. Tests that filter by a person set it
        // themselves.
        setUser("TEXT03", "TABLE02", "All Companies");
        // These seed the pick lists. MT12 gets three names and MT08 gets two regions, one of which
        // ("Pacific") is chosen from DBCombo09 later.
        for (const char* person : {"Ann Keller", "Dana O'Neill", "Bob Marsh"})
            QVERIFY(shared().exec("INSERT INTO MT12 (TEXT01) VALUES (?)", {QString(person)}));
        for (const char* region : {"Atlantic", "Pacific"})
            QVERIFY(shared().exec("INSERT INTO MT08 (TEXT01) VALUES (?)", {QString(region)}));
    }

    void cleanup()
    {
        // The session ends before the hand-off and the clock are dropped. Anything done while
        // ending therefore still sees the recording desktop and the fixed time.
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }

    void listsAreSortedByNameAndFollowTheUser()
    {
        addCompany("birch Foods");
        addCompany("Acme Ltd");
        addCompany("Cobalt Mining", "Company", "Dana O'Neill");
        addCompany("Aardvark Archive", "Archive");
        open();
        // Four rows are inserted, but one is archived, so the active list holds 3.
        QCOMPARE(screen()->companies()->recordCount(), 3);
        auto* picker = control<QComboBox>("DBComboSelect");
        QCOMPARE(picker->itemText(0), QString("Acme Ltd"));
        // The order is case-insensitive. By plain code-unit order the capitalised "Cobalt Mining"
        // would sort before "birch Foods", but here "birch Foods" is item 1.
        QCOMPARE(picker->itemText(1), QString("birch Foods"));
        QCOMPARE(screen()->companyName(), QString("Acme Ltd"));
        QVERIFY(picker->hasFocus());
        QVERIFY(control<QPushButton>("CommandArchive")->isVisible());
        QVERIFY(!control<QPushButton>("CommandUnarchive")->isVisible());
        screen()->refreshDerived();
        // With the setting "All Companies" the title carries no bracketed name. Once a single
        // person is set, the name appears in brackets.
        QCOMPARE(screen()->windowTitle(), QString("Active Companies - Acme Ltd"));

        // A name with an apostrophe works like any other.
        setUser("TEXT03", "TABLE02", "Dana O'Neill");
        open();
        QCOMPARE(screen()->companies()->recordCount(), 1);
        QCOMPARE(screen()->companyName(), QString("Cobalt Mining"));
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Active Companies [Dana O'Neill] - Cobalt Mining"));

        open(true);
        // The archived company belongs to a different person than the current setting, so the
        // filtered archive list is empty.
        QCOMPARE(screen()->companies()->recordCount(), 0);
        QVERIFY(control<QPushButton>("CommandUnarchive")->isVisible());
        setUser("TEXT03", "TABLE02", "All Companies");
        open(true);
        QCOMPARE(screen()->companyName(), QString("Aardvark Archive"));
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Archived Companies - Aardvark Archive"));
    }

    void emptyDatabaseGivesEmptyLists()
    {
        open();
        QCOMPARE(screen()->companies()->recordCount(), 0);
        // With no row the key reads 0 and the name is empty.
        QCOMPARE(screen()->companyKey(), 0);
        QCOMPARE(screen()->companyName(), QString());
        screen()->refreshDerived();
        // Archiving with no current company asks nothing and shows no message.
        QTest::mouseClick(control<QPushButton>("CommandArchive"), Qt::LeftButton);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // All Companies on an empty list keeps it empty and active.
        QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
        // Switching to All Companies must keep the active list, so the Archive button stays
        // visible.
        QCOMPARE(screen()->companies()->recordCount(), 0);
        QVERIFY(control<QPushButton>("CommandArchive")->isVisible());
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void daysOverdue_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("visitedDaysAgo"); // -1: never visited
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<int>("storedBefore");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("labelShown");
        // The overdue days are the days since the visit minus the frequency: 10 − 7 = 3, so the
        // label shows.
        QTest::newRow("10 days, every 7: 3 overdue") << "Company" << 10 << QVariant(7) << 0 << 3 << true;
        // 10 − 10 = 0 is not overdue, and the stored 4 is replaced by 0.
        QTest::newRow("10 days, every 10: not overdue") << "Company" << 10 << QVariant(10) << 4 << 0 << false;
        // An archived row is set to 0 whatever its dates give.
        QTest::newRow("archived: never overdue") << "Archive" << 10 << QVariant(7) << 3 << 0 << false;
        // The last three rows have nothing to compute from, so the stored 5 stays and the row gets
        // no pending edit.
        QTest::newRow("no visit: left as it is") << "Company" << -1 << QVariant(7) << 5 << 5 << false;
        QTest::newRow("frequency 0: left as it is") << "Company" << 10 << QVariant(0) << 5 << 5 << false;
        QTest::newRow("no frequency: left as it is") << "Company" << 10 << QVariant() << 5 << 5 << false;
    }

    void daysOverdue()
    {
        QFETCH(QString, state);
        QFETCH(int, visitedDaysAgo);
        QFETCH(QVariant, frequency);
        QFETCH(int, storedBefore);
        QFETCH(int, expected);
        QFETCH(bool, labelShown);
        // A value of −1 stores a null visit date. Any other value counts back that many days from
        // m_today.
        const QVariant visited = visitedDaysAgo < 0 ? QVariant() : QVariant(m_today.addDays(-visitedDaysAgo));
        addCompany("Harbour Hotels", state, "Ann Keller", visited, frequency, storedBefore);
        // Archived rows appear only in the archived list, so that is the list opened for them.
        open(state == "Archive");
        screen()->refreshDerived();
        QCOMPARE(control<QLabel>("LabelOverdue")->isVisible(), labelShown);
        // The label's text is filled in even when it is hidden. Only its visibility follows the
        // row.
        QCOMPARE(control<QLabel>("LabelOverdue")->text(), QString("Harbour Hotels is overdue for a visit!"));
        // A value that did not change leaves the row untouched.
        QCOMPARE(screen()->companies()->hasPendingEdits(), expected != storedBefore);
        // The new value of NUMBER02 only reaches the database once the row is left.
        storeEdits();
        QCOMPARE(stored("Harbour Hotels", "NUMBER02").toInt(), expected);
        // Without a visit date the text of this label is not checked.
        if (visitedDaysAgo >= 0)
            QVERIFY(control<QLabel>("LabelDateLastVisited")->text().startsWith("Harbour Hotels was last visited on "));
    }

    void archiveAsksAndUnarchiveDoesNot()
    {
        addCompany("Acme Ltd");
        addCompany("Birch Foods");
        open();
        // The next box is answered No. The name and TEXT20 must stay as they were, and both rows
        // stay listed.
        m_boxes->expect(MessageBox::No);
        QTest::mouseClick(control<QPushButton>("CommandArchive"), Qt::LeftButton);
        QCOMPARE(MessageBox::lastText(), QString("Are you sure you want to send Acme Ltd to the archives?"));
        QCOMPARE(stored("Acme Ltd", "TEXT20").toString(), QString("Company"));
        QCOMPARE(screen()->companies()->recordCount(), 2);

        m_boxes->expect(MessageBox::Yes);
        QTest::mouseClick(control<QPushButton>("CommandArchive"), Qt::LeftButton);
        // Yes writes "Archive" into TEXT20 and drops the row from the active list, from 2 to 1.
        QCOMPARE(stored("Acme Ltd", "TEXT20").toString(), QString("Archive"));
        QCOMPARE(screen()->companies()->recordCount(), 1);

        open(true);
        // This clears the earlier confirmation, so the check below sees only what Unarchive shows.
        MessageBox::clearShown();
        QTest::mouseClick(control<QPushButton>("CommandUnarchive"), Qt::LeftButton);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // Unarchiving asks nothing and writes "Company" back. The archived list becomes empty.
        QCOMPARE(stored("Acme Ltd", "TEXT20").toString(), QString("Company"));
        QCOMPARE(screen()->companies()->recordCount(), 0);
    }

    void editingShowsPickListsAndStoresEdits()
    {
        addCompany("Acme Ltd");
        open();
        // Locked, the fields are read-only and the toolbar and pick-list combos are hidden.
        QVERIFY(control<QLineEdit>("TEXT08")->isReadOnly());
        QVERIFY(!control<QToolBar>("Toolbar1")->isVisible());
        QVERIFY(!control("DBCombo09")->isVisible());
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        QVERIFY(screen()->isEditing());
        QVERIFY(!control<QLineEdit>("TEXT08")->isReadOnly());
        QVERIFY(control<QToolBar>("Toolbar1")->isVisible());
        QVERIFY(control("DBCombo09")->isVisible());
        // In edit mode each pick-list combo stands in place of its text field.
        QVERIFY(!control("TEXT09")->isVisible());
        auto* region = control<QComboBox>("DBCombo09");
        region->setCurrentIndex(region->findText("Pacific"));
        // setCurrentIndex alone does not emit activated, because Qt emits it only for a user's
        // choice. The signal is emitted here to act as the user picking "Pacific", which copies
        // the choice into TEXT09.
        emit region->activated(region->currentIndex());
        QCOMPARE(control<QLineEdit>("TEXT09")->text(), QString("Pacific"));
        auto* city = control<QLineEdit>("TEXT08");
        city->selectAll();
        QTest::keyClicks(city, "Lyon");
        QCOMPARE(stored("Acme Ltd", "TEXT08").toString(), QString("Leeds")); // not before the move
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        // A second click on Edit locks the screen again and brings back the text fields. The typed
        // city is still pending until storeEdits().
        QVERIFY(!screen()->isEditing());
        QVERIFY(control("TEXT09")->isVisible());
        storeEdits();
        QCOMPARE(stored("Acme Ltd", "TEXT09 || '/' || TEXT08").toString(), QString("Pacific/Lyon"));
    }

    void newWhileEditingLeavesTheNewRowLocked()
    {
        addCompany("Acme Ltd");
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        // New while editing creates the new row locked, so it must be unlocked before typing.
        QTest::mouseClick(control<QPushButton>("CommandNew"), Qt::LeftButton);
        QVERIFY(!screen()->isEditing());
        QVERIFY(screen()->companies()->isNewRow());
        // Only the prefix is compared, since the date that follows comes from the fixed clock.
        QCOMPARE(control<QLabel>("LabelEntered")->text().left(11), QString("Entered on "));
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        auto* name = control<QLineEdit>("TEXT01");
        name->setFocus();
        QTest::keyClicks(name, "Zenith Packaging");
        storeEdits();
        // The new row is stored as an active company, with DATE03 set to the fixed clock's day in
        // ISO form.
        QCOMPARE(stored("Zenith Packaging", "TEXT20 || ' ' || DATE03").toString(), QString("Company 2026-12-13"));
    }

    void visitFrequencyIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("14") << "14" << false << QVariant(14);
        // The bound is inclusive: 32767 is accepted and 32768 is refused.
        QTest::newRow("largest") << "32767" << false << QVariant(32767);
        QTest::newRow("too large") << "32768" << true << QVariant(21);
        QTest::newRow("words") << "weekly" << true << QVariant(21);
        QTest::newRow("fraction") << "7.5" << true << QVariant(21);
        // Clearing the field is no error. It is shown and stored as 0.
        QTest::newRow("emptied becomes 0") << "" << false << QVariant(0);
    }

    void visitFrequencyIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QVariant, stored);
        // The starting value is 30. Every refused row ends at 21, which the user types after the
        // refusal.
        addCompany("Acme Ltd", "Company", "Ann Keller", {}, 30);
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        auto* frequency = control<QLineEdit>("NUMBER01");
        frequency->setFocus();
        frequency->selectAll();
        // Delete removes the selected 30, so the typed text stands alone.
        QTest::keyClick(frequency, Qt::Key_Delete);
        // A half-typed number is no error while typing.
        QTest::keyClicks(frequency, typed);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // Leaving the field checks it.
        QTest::keyClick(frequency, Qt::Key_Tab);
        // The box appears only for refused input. Accepted input shows nothing.
        QCOMPARE(MessageBox::shownTexts().contains("Please enter a number"), refused);
        if (refused) {
            // After a refusal the focus stays in the field.
            QVERIFY(frequency->hasFocus());
            // A refused number keeps the screen on its company.
            QTest::mouseClick(control<QPushButton>("CommandNew"), Qt::LeftButton);
            QVERIFY(!screen()->companies()->isNewRow());
            // The user puts it right.
            frequency->setFocus();
            frequency->selectAll();
            QTest::keyClicks(frequency, "21");
            QTest::keyClick(frequency, Qt::Key_Tab);
        } else if (typed.isEmpty()) {
            QCOMPARE(frequency->text(), QString("0"));
        }
        storeEdits();
        // The QFETCH above declares a local named stored, which hides the member function, so
        // this->stored is needed to call it.
        QCOMPARE(this->stored("Acme Ltd", "NUMBER01"), stored);
    }

    void displaySettingsHideFields()
    {
        addCompany("Acme Ltd");
        setUser("TEXT07", "TABLE01", "0"); // sales manager
        setUser("TEXT02", "TABLE01", "");  // category: neither shown nor hidden
        setUser("TEXT01", "TABLE01", "0"); // visit frequency
        open();
        QVERIFY(activate(screen()));
        // The hidden setting removes both the label and its field, and also the reminder button
        // tied to the visit frequency.
        QVERIFY(!control("LabelSalesManager")->isVisible());
        QVERIFY(!control("Text19")->isVisible());
        QVERIFY(!control("LabelVisit")->isVisible());
        QVERIFY(!control("NUMBER01")->isVisible());
        QVERIFY(!control("CommandReminder")->isVisible());
        QVERIFY(control("LabelCategory")->isVisible());
        QVERIFY(control("TEXT15")->isVisible());
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        // The edit-mode combos follow the same settings, so unlocking does not bring back a hidden
        // field.
        QVERIFY(!control("DBCombo13")->isVisible());
        QVERIFY(!control("DBCombo02")->isVisible());
        QVERIFY(control("DBCombo12")->isVisible());
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        // Locking again must not reveal a field that the settings hide.
        QVERIFY(!control("Text19")->isVisible());
    }

    void memoZoomWritesBackWhileLocked()
    {
        addCompany("Acme Ltd");
        open();
        // The zoom opens and writes back even though the screen is locked.
        QVERIFY(!screen()->isEditing());
        QTest::mouseClick(control<QPushButton>("CommandZoom1"), Qt::LeftButton);
        auto* details = ScreenRegistry::instance().screenAs<FormDetails>("FormDetails");
        QVERIFY(details && details->isVisible());
        // The title is "<company> - Notes", and column() names MEMO01 as the field the zoom edits.
        QCOMPARE(details->windowTitle(), QString("Acme Ltd - Notes"));
        QCOMPARE(details->column(), QString("MEMO01"));
        auto* text = details->findChild<QPlainTextEdit*>("Text1");
        QCOMPARE(text->toPlainText(), QString("Likes early meetings"));
        text->setPlainText("Prefers calls after lunch.\nNew buyer from March.");
        details->close();
        // Closing the zoom copies its text into the screen's MEMO01 field. The database is written
        // only once the row is left.
        QCOMPARE(control<QPlainTextEdit>("MEMO01")->toPlainText(),
                 QString("Prefers calls after lunch.\nNew buyer from March."));
        storeEdits();
        QCOMPARE(stored("Acme Ltd", "MEMO01").toString(), QString("Prefers calls after lunch.\nNew buyer from March."));
    }

    void memoZoomBelongsToTheCompanyItWasOpenedFor_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("listSwitched");
        QTest::newRow("opened, company changed, closed") << false << false;
        QTest::newRow("edited, company changed, closed") << true << false;
        QTest::newRow("edited, list switched, closed") << true << true;
    }

    // The zoom is opened for the first company, then the picker moves to the second, and then the
    // zoom is closed. The first company's memo must get the typed text and the second's must stay
    // "Birch notes". That holds even when the active list was switched to the archive, where the
    // first company is no longer listed.
    void memoZoomBelongsToTheCompanyItWasOpenedFor()
    {
        QFETCH(bool, edited);
        QFETCH(bool, listSwitched);
        addCompany("Acme Ltd");
        addCompany("Birch Foods");
        // A memo of its own on the second company makes a misdirected write visible.
        QVERIFY(shared().exec("UPDATE TABLE01 SET MEMO01 = 'Birch notes' WHERE TEXT01 = 'Birch Foods'"));
        open();
        QTest::mouseClick(control<QPushButton>("CommandZoom1"), Qt::LeftButton);
        auto* details = ScreenRegistry::instance().screenAs<FormDetails>("FormDetails");
        auto* text = details->findChild<QPlainTextEdit*>("Text1");
        if (edited) {
            text->setFocus();
            QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(text, " Call before nine.");
        }
        auto* picker = control<QComboBox>("DBComboSelect");
        picker->setFocus();
        // Selecting the shown name first makes the typed "Birch" replace it, not add to it.
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, "Birch");
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(screen()->companyName(), QString("Birch Foods"));
        if (listSwitched)
            open(true);
        details->close();
        if (!listSwitched) {
            QCOMPARE(screen()->companyName(), QString("Birch Foods"));
            // The screen now shows the second company, whose memo field must not have taken the
            // zoom's text.
            QCOMPARE(control<QPlainTextEdit>("MEMO01")->toPlainText(), QString("Birch notes"));
        }
        storeEdits();
        QCOMPARE(stored("Birch Foods", "MEMO01").toString(), QString("Birch notes"));
        QCOMPARE(stored("Acme Ltd", "MEMO01").toString(),
                 edited ? QString("Likes early meetings Call before nine.") : QString("Likes early meetings"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void zoomOnANewCompanyAndZoomingAgain()
    {
        addCompany("Acme Ltd");
        open();
        // The zoom is opened on a new row that has not been stored yet.
        QTest::mouseClick(control<QPushButton>("CommandNew"), Qt::LeftButton);
        auto* name = control<QLineEdit>("TEXT01");
        name->setFocus();
        QTest::keyClicks(name, "Zenith Packaging");
        QTest::mouseClick(control<QPushButton>("CommandZoom1"), Qt::LeftButton);
        auto* details = ScreenRegistry::instance().screenAs<FormDetails>("FormDetails");
        auto* text = details->findChild<QPlainTextEdit*>("Text1");
        text->setFocus();
        QTest::keyClicks(text, "Buys in spring.");
        // Pressing + again shows the text just typed, and keeps it.
        QTest::mouseClick(control<QPushButton>("CommandZoom1"), Qt::LeftButton);
        // Pressing + again must not reload the zoom from the field, which would drop the typed
        // words.
        QCOMPARE(text->toPlainText(), QString("Buys in spring."));
        details->close();
        storeEdits();
        // The new row and its memo are stored together once the row is left.
        QCOMPARE(stored("Zenith Packaging", "MEMO01").toString(), QString("Buys in spring."));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void unloadingTheCompanyScreenTakesTheZoomAlong()
    {
        addCompany("Acme Ltd");
        open();
        typeInZoom("CommandZoom2", "Family firm.");
        // Unloading the company screen also closes its zoom and stores the zoom's text into
        // MEMO02, without a message.
        ScreenRegistry::instance().unload("FormCompanies");
        QCOMPARE(stored("Acme Ltd", "MEMO02").toString(), QString("Family firm."));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // A zoomed text that cannot be stored keeps the company screen and the
    // text; once the file takes writes again, the same unload stores it.
    void aZoomedTextThatCannotBeStoredKeepsTheScreen()
    {
        addCompany("Acme Ltd");
        open();
        QPlainTextEdit* text = typeInZoom("CommandZoom2", "Family firm.");
        Database* db = Databases::shared();
        // A TEMP trigger belongs only to the connection that creates it. Updates through the
        // shared connection therefore abort with this message, while other connections are
        // unaffected.
        QVERIFY(db->exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.TABLE01 "
                         "BEGIN SELECT RAISE(ABORT, 'held by another program'); END"));
        QString error;
        QVERIFY(!ScreenRegistry::instance().unload("FormCompanies", &error));
        // Deferred deletions are processed, so a screen queued for deletion would be gone by the
        // check below. This proves the failed unload kept it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ScreenRegistry::instance().isLoaded("FormCompanies"));
        // The reason may come back in error or in a shown box, so the two are joined and searched
        // together.
        QVERIFY2((error + MessageBox::lastText()).contains("held by another program"), qPrintable(error));
        QCOMPARE(text->toPlainText(), QString("Family firm."));
        QVERIFY(db->exec("DROP TRIGGER temp.refuse"));
        // Once the trigger is dropped, the same unload call succeeds and stores the text.
        QVERIFY(ScreenRegistry::instance().unload("FormCompanies", &error));
        QCOMPARE(stored("Acme Ltd", "MEMO02").toString(), QString("Family firm."));
    }

    // Ending the program and releasing the shared database both check a
    // half-typed visit frequency first: nothing ends, nothing is lost.
    void aHalfTypedVisitFrequencyIsCheckedFirst_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("ending the program") << false;
        QTest::newRow("releasing the shared database") << true;
    }

    void aHalfTypedVisitFrequencyIsCheckedFirst()
    {
        QFETCH(bool, release);
        addCompany("Acme Ltd", "Company", "Ann Keller", {}, 30);
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        auto* frequency = control<QLineEdit>("NUMBER01");
        frequency->setFocus();
        frequency->selectAll();
        // "7." is half-typed and would be refused when the field is left.
        QTest::keyClicks(frequency, "7.");
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        QString error;
        QWidget maintenance;
        // Both paths must check the field first and fail. No end request is emitted, the refusal
        // box appears, the screen stays loaded, the field keeps "7.", and NUMBER01 still holds 30.
        QVERIFY(release ? !SharedDatabaseRelease::release(&maintenance, &error) : !ProgramEnd::request());
        QCOMPARE(end.count(), 0);
        QCOMPARE(MessageBox::lastText(), QString("Please enter a number"));
        QVERIFY(ScreenRegistry::instance().isLoaded("FormCompanies"));
        QCOMPARE(frequency->text(), QString("7."));
        QCOMPARE(stored("Acme Ltd", "NUMBER01").toInt(), 30);
    }

    void exitWithTheZoomOpenStoresItsText()
    {
        addCompany("Acme Ltd");
        open();
        typeInZoom("CommandZoom2", "Wholesale bakery supplies.");
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        QTest::mouseClick(control<QPushButton>("CommandExit"), Qt::LeftButton);
        // Exit emits the end request once, and the open zoom's text has been stored before that.
        QCOMPARE(end.count(), 1);
        QCOMPARE(stored("Acme Ltd", "MEMO02").toString(), QString("Wholesale bakery supplies."));
    }

    void lockedDatabaseAtStartIsRetriedLater()
    {
        addCompany("Acme Ltd");
        // A 100 ms busy wait makes the locked start fail quickly instead of waiting out the
        // default timeout.
        ScopedBusyTimeout shortWait(100);
        {
            Database holder;
            QVERIFY(holder.open(HomeFolder::sharedDatabasePath()));
            QVERIFY(holder.exec("BEGIN EXCLUSIVE"));
            // Closing all connections forces the run below to reopen the file while the exclusive
            // transaction from another connection holds it.
            Databases::closeAll();
            ScreenRegistry::instance().run("OpenCompanies");
            QVERIFY2(MessageBox::lastText().contains("in use by another user"), qPrintable(MessageBox::lastText()));
            QVERIFY(holder.exec("ROLLBACK"));
        }
        // This processes any deletion queued by the failed start before the retry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MessageBox::clearShown();
        open();
        // After the rollback the same run opens normally, with no further message.
        QCOMPARE(screen()->companyName(), QString("Acme Ltd"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void aDatabaseOfAnotherProgramIsNamedAsSuch_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty file") << true;
        QTest::newRow("another program's database") << false;
    }

    void aDatabaseOfAnotherProgramIsNamedAsSuch()
    {
        QFETCH(bool, empty);
        // Every connection is closed before the file is removed, so nothing holds it.
        Databases::closeAll();
        QVERIFY(QFile::remove(HomeFolder::sharedDatabasePath()));
        if (empty) {
            QVERIFY(TestHome::writeFile(HomeFolder::sharedDatabasePath(), QByteArray()));
        } else {
            Database other;
            QVERIFY(other.create(HomeFolder::sharedDatabasePath()));
            QVERIFY(other.exec("CREATE TABLE recipes (name TEXT)"));
        }
        ScreenRegistry::instance().run("OpenCompanies");
        // An empty file and a file with some other schema get the same message, and the screen is
        // not shown.
        QCOMPARE(MessageBox::lastText(), QString("TAVREL.db is not a Tavrel database."));
        QVERIFY(!ScreenRegistry::instance().isVisible("FormCompanies"));
    }

    void failedStoreKeepsTheCompanyAndItsEdit()
    {
        addCompany("Acme Ltd");
        addCompany("Birch Foods");
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        auto* city = control<QLineEdit>("TEXT08");
        city->setFocus();
        city->selectAll();
        QTest::keyClicks(city, "Lyon");
        ScopedBusyTimeout shortWait(100);
        // Another program writes to the file for longer than the wait: the
        // list can still be read, but nothing can be stored.
        Database holder;
        QVERIFY(holder.open(HomeFolder::sharedDatabasePath()));
        // BEGIN IMMEDIATE takes the write lock on the file from another connection.
        QVERIFY(holder.exec("BEGIN IMMEDIATE"));
        auto* picker = control<QComboBox>("DBComboSelect");
        picker->setFocus();
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, "Birch");
        // Moving to another company must first store the pending edit. When that store fails, the
        // move is refused.
        QTest::keyClick(picker, Qt::Key_Return);
        QVERIFY2(MessageBox::lastText().contains("in use by another user"), qPrintable(MessageBox::lastText()));
        QCOMPARE(screen()->companyName(), QString("Acme Ltd"));
        // The picker reverts to the current company, and the typed city is kept.
        QCOMPARE(picker->currentText(), QString("Acme Ltd"));
        QCOMPARE(city->text(), QString("Lyon"));

        // Exit says what would be lost; No keeps the program and the edit.
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        m_boxes->expect(MessageBox::No);
        QTest::mouseClick(control<QPushButton>("CommandExit"), Qt::LeftButton);
        // Exit warns about the unstored change. No keeps the program running and the edit pending.
        QVERIFY(MessageBox::lastText().startsWith("Your last changes could not be stored"));
        QCOMPARE(end.count(), 0);
        QVERIFY(screen()->companies()->hasPendingEdits());

        QVERIFY(holder.exec("ROLLBACK"));
        MessageBox::clearShown();
        // With the lock gone, Exit stores the edit and ends without a box.
        QTest::mouseClick(control<QPushButton>("CommandExit"), Qt::LeftButton);
        QCOMPARE(end.count(), 1);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        QCOMPARE(stored("Acme Ltd", "TEXT08").toString(), QString("Lyon"));
    }

    void releasingTheSharedDatabaseStoresAndUnloadsFirst()
    {
        addCompany("Acme Ltd");
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        auto* city = control<QLineEdit>("TEXT08");
        city->setFocus();
        city->selectAll();
        QTest::keyClicks(city, "Lyon");
        // The text is added to the notes zoom, so one release must store both a field edit and a
        // zoom edit.
        typeInZoom("CommandZoom1", " Closed in August.");

        // An edit that cannot be stored keeps every screen as it is.
        QString error;
        {
            ScopedBusyTimeout shortWait(100);
            Database holder;
            QVERIFY(holder.open(HomeFolder::sharedDatabasePath()));
            QVERIFY(holder.exec("BEGIN IMMEDIATE"));
            // The store fails while the other connection holds the write lock. The error names the
            // lock, and the screens stay loaded.
            QVERIFY(!SharedDatabaseRelease::release(nullptr, &error));
            QVERIFY2(error.contains("in use by another user"), qPrintable(error));
            QVERIFY(ScreenRegistry::instance().isLoaded("FormCompanies"));
            QVERIFY(holder.exec("ROLLBACK"));
        }

        QWidget maintenance;
        // On success both the company screen and its zoom are unloaded. The check below reads the
        // stored city and the memo with the typed text appended.
        QVERIFY2(SharedDatabaseRelease::release(&maintenance, &error), qPrintable(error));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormCompanies"));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormDetails"));
        Database check;
        QVERIFY(check.open(HomeFolder::sharedDatabasePath()));
        QCOMPARE(check.scalar("SELECT TEXT08 || '/' || MEMO01 FROM TABLE01").toString(),
                 QString("Lyon/Likes early meetings Closed in August."));

        // A list still open on the file, which no screen owns, is named.
        RecordSet stray(Databases::shared());
        stray.setRecordSource("TABLE01");
        QVERIFY(stray.refresh());
        QVERIFY(!SharedDatabaseRelease::release(&maintenance, &error));
        QVERIFY2(error.contains("still open"), qPrintable(error));
    }

    void newTeamMemberSeesAllCompanies()
    {
        // A settings row as a new User.db has it.
        Databases::closeAll();
        // The user database is removed and made again the way a new one is, so its default setting
        // is what the test checks.
        QFile::remove(HomeFolder::userDatabasePath());
        QString error;
        QVERIFY2(BlankDatabase::createUser(HomeFolder::userDatabasePath(), &error), qPrintable(error));
        addCompany("Acme Ltd", "Company", "Bob Marsh");
        open();
        QCOMPARE(screen()->companies()->recordCount(), 1);
        screen()->refreshDerived();
        // The default setting lists every company, whoever each belongs to, and adds no bracketed
        // name to the title.
        QCOMPARE(screen()->windowTitle(), QString("Active Companies - Acme Ltd"));
    }

    void emptyListsKeepTheirKind()
    {
        addCompany("Acme Ltd", "Company", "Bob Marsh");
        // With an empty setting the archived list is empty. The title is just the list's kind, and
        // the entered label is blank.
        setUser("TEXT03", "TABLE02", "");
        open(true);
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Archived Companies"));
        QCOMPARE(control<QLabel>("LabelEntered")->text(), QString());
        // The display choice works on an empty list and keeps it archived.
        QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
        // The choice writes "All Companies" to the setting even when the list is empty, and the
        // archive list stays selected.
        QCOMPARE(Databases::user()->scalar("SELECT TEXT03 FROM TABLE02").toString(), QString("All Companies"));
        QVERIFY(control<QPushButton>("CommandUnarchive")->isVisible());
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Archived Companies"));
        open();
        QCOMPARE(screen()->companyName(), QString("Acme Ltd"));
    }

    void layoutStaysPut()
    {
        addCompany("Acme Ltd");
        open();
        // The web site is outside the locked frame and stays editable.
        QVERIFY(!control("Frame1")->isAncestorOf(control("TEXT12")));
        QVERIFY(!control<QLineEdit>("TEXT12")->isReadOnly());
        QVERIFY(control<QLabel>("LabelAppointment"));
        const QSize size = screen()->size();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Neither unlocking nor switching the display choice may change the window size.
        QCOMPARE(screen()->size(), size);
        QTest::mouseClick(control<QRadioButton>("Option2"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(screen()->size(), size);
    }

    void fieldDisplayChoiceWritesOneAndZero()
    {
        // An empty TEXT02 shows Check2 unchecked and is written back as '0'.
        setUser("TEXT02", "TABLE01", "");
        QVERIFY(ScreenRegistry::instance().run("ShowFields"));
        auto* fields = ScreenRegistry::instance().screenAs<FormFields>("FormFields");
        QCOMPARE(fields->windowTitle(), QString("Select Fields..."));
        // Wide enough for its caption.
        QVERIFY(fields->width() >= QFontMetrics(QApplication::font()).horizontalAdvance("Select Fields...") + 120);
        QVERIFY(fields->findChild<QCheckBox*>("Check1")->isChecked());
        QVERIFY(!fields->findChild<QCheckBox*>("Check2")->isChecked());
        // Each click toggles. Check7 ends unchecked, which gives the final 0.
        QTest::mouseClick(fields->findChild<QCheckBox*>("Check7"), Qt::LeftButton);
        QTest::mouseClick(fields->findChild<QPushButton*>("CommandOK"), Qt::LeftButton);
        QVERIFY(!fields->isVisible());
        QVERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
        // The seven setting columns are joined in order, so "1011110" reads Check1 through Check7.
        QCOMPARE(Databases::user()
                     ->scalar("SELECT TEXT01||TEXT02||TEXT03||TEXT04||TEXT05||TEXT06||TEXT07 FROM TABLE01")
                     .toString(),
                 QString("1011110"));
    }

    void myCompaniesAndAllCompanies()
    {
        addCompany("Acme Ltd", "Company", "Ann Keller");
        addCompany("Birch Foods", "Company", "Bob Marsh");
        open();
        QCOMPARE(screen()->companies()->recordCount(), 2);
        // Option2 shows the names combo. Choosing a name filters the list, hides the combo and
        // writes the name to the setting.
        QTest::mouseClick(control<QRadioButton>("Option2"), Qt::LeftButton);
        auto* names = control<QComboBox>("DBComboName");
        QVERIFY(names->isVisible());
        names->setCurrentIndex(names->findText("Bob Marsh"));
        emit names->activated(names->currentIndex());
        QVERIFY(!names->isVisible());
        QCOMPARE(screen()->companies()->recordCount(), 1);
        QCOMPARE(screen()->companyName(), QString("Birch Foods"));
        QCOMPARE(Databases::user()->scalar("SELECT TEXT03 FROM TABLE02").toString(), QString("Bob Marsh"));
        // Option1 brings back the full list and writes "All Companies".
        QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
        QCOMPARE(screen()->companies()->recordCount(), 2);
        QCOMPARE(Databases::user()->scalar("SELECT TEXT03 FROM TABLE02").toString(), QString("All Companies"));
    }

    void pickerTypeAheadAndOtherScreens()
    {
        for (const char* name : {"Acme Ltd", "Birch Foods", "Birchwood Dairy", "Cobalt Mining", "Müller GmbH"})
            addCompany(name);
        open();
        auto* picker = control<QComboBox>("DBComboSelect");
        QVERIFY(picker->hasFocus());
        // The shown name is selected, so typing replaces it.
        QTest::keyClicks(picker, "birchw");
        QCOMPARE(picker->lineEdit()->text(), QString("Birchwood Dairy"));
        QCOMPARE(screen()->companyName(), QString("Acme Ltd")); // not yet chosen
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(screen()->companyName(), QString("Birchwood Dairy"));
        picker->lineEdit()->selectAll();
        // Matching also ignores case for non-ASCII letters, and the keypad Enter confirms just as
        // Return does.
        QTest::keyClicks(picker, "MÜL");
        QTest::keyClick(picker, Qt::Key_Enter);
        QCOMPARE(screen()->companyName(), QString("Müller GmbH"));
        // Tab takes the typed company along.
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, "cob");
        // Tab confirms the completed name as well.
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(screen()->companyName(), QString("Cobalt Mining"));
        QCOMPARE(picker->currentText(), QString("Cobalt Mining"));
        // A name nobody has: the picker shows the current company again.
        picker->setFocus();
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, "Zz");
        // Unknown text is dropped, and the picker shows the current company again.
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(screen()->companyName(), QString("Cobalt Mining"));
        QCOMPARE(picker->currentText(), QString("Cobalt Mining"));

        // Another screen's picker makes a company current here.
        QVERIFY(screen()->makeCurrent("Birch Foods"));
        QCOMPARE(picker->currentText(), QString("Birch Foods"));
        const qint64 acme = stored("Acme Ltd", "AUTONUMBER").toLongLong();
        QVERIFY(screen()->makeCurrentKey(acme));
        QCOMPARE(screen()->companyKey(), acme);
        QCOMPARE(screen()->companyKind(), QString("Company"));
        QCOMPARE(screen()->userSetting(), QString("All Companies"));
        QVERIFY(!screen()->makeCurrent("Nobody Inc"));
    }

    void pickerReachesTheSecondOfTwoNames()
    {
        addCompany("Acme Ltd", "Company", "Ann Keller");
        // Two companies share a name, so a pick by name cannot reach the second one. The arrow
        // keys move by position, and the key read from row 1 identifies it.
        addCompany("Acme Ltd", "Company", "Bob Marsh");
        addCompany("Birch Foods");
        open();
        auto* picker = control<QComboBox>("DBComboSelect");
        QCOMPARE(screen()->companies()->position(), 0);
        RecordSet* list = screen()->companies();
        const qint64 second = list->valueAt(1, list->columnIndex("AUTONUMBER")).toLongLong();
        // The arrow keys move through the list, by key.
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(screen()->companyKey(), second);
        QCOMPARE(picker->currentIndex(), 1);
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(screen()->companies()->position(), 0);
    }

    void pickerSelectsItsTextAndFollowsAClickElsewhere()
    {
        addCompany("Acme Ltd");
        addCompany("Birch Foods");
        addCompany("Cobalt Mining");
        open();
        auto* picker = control<QComboBox>("DBComboSelect");
        auto* city = control<QLineEdit>("TEXT08");
        // Back into the picker with a click from another field: typing
        // replaces the name.
        city->setFocus();
        // A click into the picker from another field must select its whole text. The QTRY macros
        // wait for focus and selection to settle.
        QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(picker->hasFocus());
        QTRY_COMPARE(picker->lineEdit()->selectedText(), QString("Acme Ltd"));
        QTest::keyClicks(picker, "cob");
        QCOMPARE(picker->lineEdit()->text(), QString("Cobalt Mining"));
        // Leaving by a click elsewhere takes the typed company along.
        QTest::mouseClick(city, Qt::LeftButton);
        QTRY_VERIFY(!picker->hasFocus());
        QCOMPARE(screen()->companyName(), QString("Cobalt Mining"));
        QCOMPARE(picker->currentText(), QString("Cobalt Mining"));
        // Text nobody has is replaced by the current company.
        picker->setFocus();
        QTRY_COMPARE(picker->lineEdit()->selectedText(), QString("Cobalt Mining"));
        QTest::keyClicks(picker, "Zz");
        // A click away with unknown text restores the current company.
        QTest::mouseClick(city, Qt::LeftButton);
        QCOMPARE(screen()->companyName(), QString("Cobalt Mining"));
        QCOMPARE(picker->currentText(), QString("Cobalt Mining"));
    }

    void mapWebsiteAndPrint()
    {
        addCompany("Acme Ltd");
        open();
        QTest::mouseClick(control<QPushButton>("CommandMap"), Qt::LeftButton);
        QCOMPARE(m_desktop.opened.size(), 1);
        // The map URL is percent-decoded and then searched for the three address columns joined
        // with ", ".
        QVERIFY(
            QUrl::fromPercentEncoding(m_desktop.opened.first().toEncoded()).contains("12 Mill Lane, Unit 4, Leeds"));
        // An empty web site opens nothing; an address opens the browser.
        QTest::mouseDClick(control<QLineEdit>("TEXT12"), Qt::LeftButton);
        QCOMPARE(m_desktop.opened.size(), 1);
        control<QLineEdit>("TEXT12")->setText("www.acme.example");
        QTest::mouseDClick(control<QLineEdit>("TEXT12"), Qt::LeftButton);
        QCOMPARE(m_desktop.opened.last(), QUrl("http://www.acme.example"));

        // The next print goes to this PDF. One landscape page is expected.
        const QString pdf = m_home->file("Temp/company.pdf");
        ScreenPrinter::setNextPdfFile(pdf);
        QTest::mouseClick(control<QPushButton>("CommandPrint"), Qt::LeftButton);
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 1);
        const QSizeF page = document.pagePointSize(0);
        QVERIFY2(page.width() > page.height(), "printed in landscape");
    }

    void failedHandOffsAreShown()
    {
        addCompany("Acme Ltd");
        open();
        // With failure set, every hand-off is refused. Each attempt shows the failure text once,
        // so two attempts show it twice.
        m_desktop.failure = "No web browser is set up.";
        QTest::mouseClick(control<QPushButton>("CommandMap"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({"No web browser is set up."}));
        control<QLineEdit>("TEXT12")->setText("www.acme.example");
        QTest::mouseDClick(control<QLineEdit>("TEXT12"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts().size(), 2);
        QCOMPARE(MessageBox::lastText(), QString("No web browser is set up."));
        m_desktop.failure.clear();
    }

    void appointmentColourAndClock()
    {
        addCompany("Acme Ltd");
        // TEXT21 holds the appointment text. With that text the appointment field is styled green.
        QVERIFY(shared().exec("UPDATE TABLE01 SET TEXT21 = 'A new appointment has been made.'"));
        open();
        screen()->refreshDerived();
        QVERIFY(control<QLineEdit>("TextAppointment")->styleSheet().contains("green"));
        // The time label follows the fixed clock, so it ends in 09:30:00.
        QVERIFY(control<QLabel>("LabelDateandTime")->text().endsWith("09:30:00"));
        QCOMPARE(control<QLabel>("LabelEntered")->text().left(24), QString("Acme Ltd was entered on "));
        // The timer keeps the main menu hidden while the screen is up.
        ScreenRegistry::instance().show("FormMenu");
        // A refresh while the screen is up hides the main menu again.
        screen()->refreshDerived();
        QVERIFY(!ScreenRegistry::instance().isVisible("FormMenu"));
    }

    // Hidden behind the screens of one company, the clock stops; shown again,
    // the labels are up to date before the first tick.
    void clockRunsOnlyWhileTheScreenShows()
    {
        addCompany("Acme Ltd");
        open();
        // The load timer runs only while the screen is shown.
        auto* timer = screen()->findChild<QTimer*>("TimerLoad");
        QVERIFY(timer && timer->isActive());
        screen()->hide();
        QVERIFY(!timer->isActive());
        // The clock is moved while the screen is hidden. Showing the screen again must refresh the
        // label to 11:45 before any tick.
        m_clock.emplace(QDateTime(m_today, QTime(11, 45)));
        screen()->show();
        QVERIFY(timer->isActive());
        QVERIFY(control<QLabel>("LabelDateandTime")->text().endsWith("11:45:00"));
    }

    void f3OpensCorrespondenceThenContacts()
    {
        QStringList loaded;
        for (const char* name : {"FormActivities", "FormContacts"}) {
            ScreenRegistry::instance().registerScreen(name, [name, &loaded] {
                loaded << name;
                auto* w = new RecordScreen(name);
                return w;
            });
        }
        addCompany("Acme Ltd");
        open();
        QTest::keyClick(control<QComboBox>("DBComboSelect"), Qt::Key_F3);
        // Deferred deletions are processed, so a screen queued for deletion after F3 is gone by
        // the isLoaded check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // F3 creates the activities screen first and the contacts screen second. Only contacts
        // stays, visible, while the company screen and the menu are hidden.
        QCOMPARE(loaded, QStringList({"FormActivities", "FormContacts"}));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormActivities"));
        QVERIFY(ScreenRegistry::instance().isVisible("FormContacts"));
        QVERIFY(!screen()->isVisible());
        QVERIFY(!ScreenRegistry::instance().isVisible("FormMenu"));
        // F2 brings the company screen back as it was.
        QTest::keyClick(ScreenRegistry::instance().loaded("FormContacts"), Qt::Key_F2);
        QVERIFY(screen()->isVisible());
        QCOMPARE(screen()->companyName(), QString("Acme Ltd"));
    }
};

QTEST_MAIN(TestFormCompanies)
#include "tst_formcompanies.moc"
