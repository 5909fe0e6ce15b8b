// The project screen as a user drives it, on the company screen's current
// company, with the database and the calendar files checked afterwards.
#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "office/Desktop.h"
#include "projects/FormProjects.h"
#include "projects/ProjectTexts.h"
#include "projects/ProjectsModule.h"
#include "shell/DateDelegate.h"
#include "shell/FormHelp.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <libical/ical.h>

using namespace tavrel;
using namespace tavrel::test;

// Each private slot is one test: init builds a session, a fixed clock, the screens and seed rows
// before it, and cleanup tears them down after it. The helpers write companies, projects and steps
// straight into the shared database, and the test then drives the screens through the control and
// click lookups that ScreenDriver makes on drivenScreen().
class TestFormProjects : public QObject, ScreenDriver
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    // Held in optional so init can emplace a fresh hand-off to m_desktop for each test and cleanup
    // can drop it before the next one.
    std::optional<ScopedDesktopHandOff> m_handOff;
    // init fixes the clock at m_today 09:30, so dates the screen stamps come out as 2026-12-13.
    // For example, a new project's DATE01 is checked as "2026-12-13" in
    // newProjectIsActiveAndNewStepAfterDoneAsksForAPick.
    std::optional<ScopedClock> m_clock;
    const QDate m_today{2026, 12, 13};

    // Looked up by name on every call rather than kept, because tests close and reopen the screen.
    FormProjects* screen() { return ScreenRegistry::instance().screenAs<FormProjects>("FormProjects"); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    // Points ScreenDriver's control and click lookups at the project screen.
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }

    // Returns the largest AUTONUMBER as the new key, which relies on keys growing with each
    // insert. A failed insert is only warned about, and the key returned is then the previous
    // company's.
    qint64 addCompany(const QString& name)
    {
        if (!shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18) VALUES (?, 'Company', 'Ann Keller')", {name}))
            qWarning("%s", qPrintable(shared().lastError()));
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }
    // Status goes into TEXT03 and defaults to "Active Project". Every project starts on
    // 2026-01-05, a date well before the clock's today.
    qint64 addProject(qint64 company, const QString& group, const QString& name,
                      const QString& status = "Active Project")
    {
        if (!shared().exec("INSERT INTO TABLE06 (NUMBER01, TEXT01, TEXT02, TEXT03, DATE01) VALUES (?, ?, ?, ?, "
                           "'2026-01-05')",
                           {company, group, name, status}))
            qWarning("%s", qPrintable(shared().lastError()));
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE06").toLongLong();
    }
    void addStep(qint64 project, qint64 company, const QString& date, const QString& text)
    {
        // A QVERIFY failing here returns from this helper only, but the failure is still recorded
        // against the running test.
        QVERIFY(shared().exec("INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (?, ?, ?, ?)",
                              {project, company, date, text}));
    }
    int stepsOf(qint64 project)
    {
        // Counts the steps whose NUMBER01 is the given project key, whatever the company.
        return shared().scalar("SELECT count(*) FROM TABLE07 WHERE NUMBER01 = ?", {project}).toInt();
    }

    // The project screen is only reached through the company screen. The screen must also be
    // exposed and active before keys and mouse clicks will reach its widgets.
    void open()
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        // F5 on the company screen's database combo is what opens the project screen on the
        // current company, as the check after it shows.
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F5);
        QVERIFY(ScreenRegistry::instance().isVisible("FormProjects"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        screen()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen()));
    }
    // Reads column 0 of each row of the list's model. It defaults to the project list and is also
    // used for the industry group list.
    QStringList listed(const char* list = "DBListProjects")
    {
        QStringList names;
        QAbstractItemModel* model = control<QListView>(list)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    // Clicks the centre of the row on the viewport, as a user would. The list must be visible for
    // the click to land, and a row of -1 gives an invalid index and no useful point.
    void clickRow(const char* name, int row)
    {
        auto* list = control<QListView>(name);
        QVERIFY(list->isVisible());
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void clickDay(const char* calendar, const QDate& date)
    {
        auto* c = control<QCalendarWidget>(calendar);
        QVERIFY(c->isVisible());
        // Selecting the date only moves the highlight; the screen reacts to the Enter that
        // follows.
        c->setSelectedDate(date);
        // A day is taken the way a keyboard takes it: Enter on the selected day.
        QWidget* view = c->findChild<QTableView*>();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
    }
    // setCurrentIndex does not emit activated, so it is emitted by hand to run the screen's
    // reaction to a user pick. A status the combo lacks gives index -1.
    void chooseStatus(const QString& status)
    {
        auto* combo = control<QComboBox>("ComboStatus");
        const int index = combo->findText(status);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Walks the whole new-project path: New, an industry group row, an empty name combo showing
    // its placeholder, the typed name, then Done.
    void newProject(const QString& group, const QString& name)
    {
        click("CommandNew");
        const int row = listed("DBListIndustryGroup").indexOf(group);
        QVERIFY(row >= 0);
        clickRow("DBListIndustryGroup", row);
        auto* combo = control<QComboBox>("DBComboProjectName");
        QVERIFY(combo->isVisible());
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(combo->lineEdit()->placeholderText(), QString("Select Project Name..."));
        combo->setFocus();
        QTest::keyClicks(combo, name);
        click("CommandDone");
    }

private slots:
    void init()
    {
        // The session is started first, since the clock, hand-off and screen registrations below
        // are set up inside it.
        startSession();
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerProjectScreens();
        // Sets every user row's TEXT03 to 'All Companies' before the screens are used.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
        // Seeds two groups into MT04 and two types into MT06. The group list then offers Mining
        // and Retail for newProject to find.
        for (const char* group : {"Mining", "Retail"})
            QVERIFY(shared().exec("INSERT INTO MT04 (TEXT01) VALUES (?)", {QString(group)}));
        for (const char* type : {"Conveyor", "Tills"})
            QVERIFY(shared().exec("INSERT INTO MT06 (TEXT01) VALUES (?)", {QString(type)}));
    }
    void cleanup()
    {
        // Tears down in the reverse order of init: session, then hand-off, then clock.
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }

    void listsActiveProjectsByIndustryGroupAndShowsThePickedOnesSteps()
    {
        // Four projects are inserted, but only Acme's two active ones should be listed. The Zinc
        // one is completed and the Birch one belongs to the other company.
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 birch = addCompany("Birch Foods");
        const qint64 tills = addProject(acme, "Retail", "Tills");
        addProject(acme, "Mining", "Conveyor");
        addProject(acme, "Zinc", "Old", "Completed Project");
        addProject(birch, "Retail", "Other company");
        // The steps are inserted out of date order so that the grid's ordering can be checked.
        addStep(tills, acme, "2026-03-01", "Second");
        addStep(tills, acme, "2026-02-01", "First");
        open();
        // The tester checks the list model's consistency for the rest of the test as rows change.
        QAbstractItemModelTester tester(control<QListView>("DBListProjects")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Tills, the project inserted first, is expected above Conveyor.
        QCOMPARE(listed(), QStringList({"Tills", "Conveyor"}));
        QCOMPARE(screen()->companyKey(), acme);
        // refreshDerived is called before reading the window title, which should carry the current
        // company's name.
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Projects - Acme Ltd"));
        QCOMPARE(FormHelp::pageForVisibleScreens(), 33);
        // Nothing picked: no steps and no step commands.
        QVERIFY(!control("FrameAction")->isVisible());
        QVERIFY(!control("CommandNewAction")->isVisible());
        QVERIFY(control("CommandSummary")->isEnabled());

        clickRow("DBListProjects", 0);
        QCOMPARE(screen()->pickedProject(), tills);
        QVERIFY(control("FrameAction")->isVisible());
        QVERIFY(control("CommandNewAction")->isVisible());
        QAbstractItemModel* grid = control<QTableView>("DBGrid1")->model();
        // Row 0 is "First", dated 2026-02-01, although "Second", dated 2026-03-01, was inserted
        // first. The grid therefore orders steps by date, not by insertion.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->index(0, 1).data().toString(), QString("First"));
        QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QString("Action Step"));
        QCOMPARE(control<QComboBox>("ComboStatus")->currentText(), QString("Active Project"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // Steps are shown whole, wrapped, in a frame that takes the screen's
    // height rather than a small box.
    void stepsAreShownWhole()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        // Three copies of a long sentence give a step that has to wrap over several lines in the
        // cell.
        const QString longStep = QString("Presented the laundry conversion proposal to the board and agreed on a "
                                         "trial in two wards before the end of the quarter. ")
                                     .repeated(3)
                                     .trimmed();
        addStep(a, acme, "2026-01-01", longStep);
        addStep(a, acme, "2026-01-02", "short");
        open();
        screen()->resize(screen()->size());
        clickRow("DBListProjects", 0);
        // Lets queued events run for 50 ms before the cell is measured.
        QTest::qWait(50);
        auto* grid = control<QTableView>("DBGrid1");
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        // Height the text needs when word-wrapped at the cell width less 8 px; 10000 is only a
        // generous upper bound.
        const QRect needed =
            grid->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10000), Qt::TextWordWrap, longStep);
        QVERIFY2(cell.height() >= needed.height(),
                 qPrintable(QString("%1 < %2").arg(cell.height()).arg(needed.height())));
        // The step frame must be at least as tall as the project list frame.
        QVERIFY(control("FrameAction")->height() >= control("FrameProjects")->height());
    }

    void newProjectIsActiveAndNewStepAfterDoneAsksForAPick()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        open();
        clickRow("DBListProjects", 0);
        QCOMPARE(screen()->pickedProject(), a);
        newProject("Mining", "Conveyor belt");
        // SQLite's || joins status, group and start date into one string, so a single compare
        // checks all three.
        QCOMPARE(shared()
                     .scalar("SELECT TEXT03 || '/' || TEXT01 || '/' || DATE01 FROM TABLE06 WHERE TEXT02 = ?",
                             {QString("Conveyor belt")})
                     .toString(),
                 QString("Active Project/Mining/2026-12-13"));
        QCOMPARE(listed(), QStringList({"A", "Conveyor belt"}));
        // Done leaves no project picked, even though A was picked before New.
        QCOMPARE(screen()->pickedProject(), 0);
        click("CommandNewAction");
        QCOMPARE(MessageBox::shownTexts(), QStringList({"You must select your Project before adding Action Steps."}));
        // Refusing the step must also insert no step row.
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE07").toInt(), 0);
    }

    void statusOptionForgetsThePickedProject()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        const qint64 done = addProject(acme, "Retail", "Done one", "Completed Project");
        open();
        clickRow("DBListProjects", 0);
        QCOMPARE(screen()->pickedProject(), a);
        // Switching to completed projects drops the pick made in the active list.
        click("OptionCompletedProjects");
        QCOMPARE(listed(), QStringList({"Done one"}));
        QVERIFY(!control("FrameAction")->isVisible());
        QCOMPARE(screen()->pickedProject(), 0);
        // The status list acts on no project either.
        chooseStatus("Cancelled Project");
        // Done one keeps its stored status, since no project is picked for the status list to act
        // on.
        QCOMPARE(shared().scalar("SELECT TEXT03 FROM TABLE06 WHERE AUTONUMBER = ?", {done}).toString(),
                 QString("Completed Project"));
        // Nor is a step offered for it.
        QVERIFY(!control("CommandNewAction")->isVisible());
        QCOMPARE(stepsOf(done), 0);
        QCOMPARE(stepsOf(a), 0);
    }

    void statusChangeMovesTheProjectBetweenTheLists()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addProject(acme, "Retail", "A");
        const qint64 b = addProject(acme, "Mining", "B");
        open();
        // The row is found by name rather than assumed, so the check does not depend on list
        // order.
        clickRow("DBListProjects", listed().indexOf("B"));
        QCOMPARE(screen()->pickedProject(), b);
        chooseStatus("Completed Project");
        // Completing B takes it out of the active list at once, which also drops the pick.
        QCOMPARE(listed(), QStringList({"A"}));
        // B has left the list; no project is picked, so no status is shown.
        QCOMPARE(control<QComboBox>("ComboStatus")->currentText(), QString());
        QVERIFY(!control("CommandNewAction")->isVisible());
        QCOMPARE(shared().scalar("SELECT TEXT03 FROM TABLE06 WHERE AUTONUMBER = ?", {b}).toString(),
                 QString("Completed Project"));
        // B shows up among the completed projects and stays out of the active list after switching
        // back.
        click("OptionCompletedProjects");
        QCOMPARE(listed(), QStringList({"B"}));
        click("OptionActiveProjects");
        QCOMPARE(listed(), QStringList({"A"}));
    }

    // Values above 100, below 0 or not numeric must be refused. The limits 0 and 100 and a decimal
    // such as 50.5 must be stored as typed.
    void probability_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("101") << "101" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("abc") << "abc" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("100") << "100" << false;
        QTest::newRow("50.5") << "50.5" << false;
    }
    void probability()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        open();
        clickRow("DBListProjects", 0);
        auto* edit = control<QLineEdit>("TEXT06");
        edit->setFocus();
        // Tab leaves the field, which is when the typed value is checked and stored.
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        // The record set is refreshed before the stored value is read back.
        QVERIFY(screen()->projects()->refresh());
        const QString stored = shared().scalar("SELECT TEXT06 FROM TABLE06 WHERE AUTONUMBER = ?", {a}).toString();
        if (refused) {
            QVERIFY(MessageBox::shownTexts().contains("You must enter a numerical value between 1 and 100"));
            QVERIFY(stored != typed);
            // A refused value must leave whatever is stored still a valid probability.
            QVERIFY(ProjectTexts::isProbability(stored));
        } else {
            QVERIFY(MessageBox::shownTexts().isEmpty());
            QCOMPARE(stored, typed);
        }
    }

    void newStepGoesToThePickedProjectAsOneLine()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        const qint64 b = addProject(acme, "Mining", "B");
        open();
        clickRow("DBListProjects", listed().indexOf("B"));
        click("CommandNewAction");
        // While a step is being written, the project list is disabled, so the pick cannot change
        // under it.
        QVERIFY(!control("DBListProjects")->isEnabled());
        // Taking the day fills TextDate in display form and moves focus to the step text.
        clickDay("MonthView1", QDate(2026, 12, 2));
        QCOMPARE(control<QLineEdit>("TextDate")->text(), DateText::toDisplay(QDate(2026, 12, 2)));
        auto* text = control<QPlainTextEdit>("TextAction");
        QVERIFY(text->hasFocus());
        QTest::keyClicks(text, "Called");
        // Return adds no line break: "Called", Return, " buyer" gives "Called buyer". The pasted
        // "\nline one\nline two" then adds " line one line two", with each line break becoming a
        // single space.
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, " buyer");
        QCOMPARE(text->toPlainText(), QString("Called buyer"));
        QGuiApplication::clipboard()->setText("\nline one\nline two");
        text->paste();
        QCOMPARE(text->toPlainText(), QString("Called buyer line one line two"));
        click("CommandSaveAction");
        QCOMPARE(stepsOf(a), 0);
        QCOMPARE(stepsOf(b), 1);
        // The date is stored as ISO text, and NUMBER02 is set to the current company's key, Acme's
        // here.
        QCOMPARE(shared()
                     .scalar("SELECT DATE01 || '/' || MEMO01 || '/' || NUMBER02 FROM TABLE07 WHERE NUMBER01 = ?", {b})
                     .toString(),
                 QString("2026-12-02/Called buyer line one line two/%1").arg(acme));
        // Back to browsing the active projects, with no project picked.
        QVERIFY(!control("CommandNewAction")->isVisible());
        QVERIFY(control("DBListProjects")->isEnabled());
        QVERIFY(control("FrameProjects")->isVisible());
        QVERIFY(!control("FrameNew")->isVisible());
    }

    void followUpTaskCarriesItsDueDate_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("subject");
        // The subject names the project B for one project, or "all projects" when Check1 is
        // ticked.
        QTest::newRow("one project") << false << "Acme Ltd: Follow up on B.";
        QTest::newRow("all projects") << true << "Acme Ltd: Follow up on all projects.";
    }
    void followUpTaskCarriesItsDueDate()
    {
        QFETCH(bool, all);
        QFETCH(QString, subject);
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 b = addProject(acme, "Mining", "B");
        open();
        clickRow("DBListProjects", 0);
        click("CommandNewAction");
        clickDay("MonthView1", QDate(2026, 12, 11));
        QTest::keyClicks(control<QPlainTextEdit>("TextAction"), "Quoted");
        click("CommandFollowUp");
        // Under another locale the day and month would swap if re-read from text.
        const QDate due(2027, 1, 4);
        clickDay("MonthView2", due);
        QCOMPARE(control<QCheckBox>("Check1")->text(), QString("Follow up all projects for Acme Ltd"));
        if (all)
            click("Check1");
        QCOMPARE(control<QLineEdit>("TEXT04")->text(), subject);
        click("CommandOutlook");
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Your Follow-Up has been saved in MS-Outlook"}));
        // The task is written as an .ics file under Mail/Tasks in the home folder, and exactly one
        // file is expected.
        const QStringList tasks = QDir(HomeFolder::filePath("Mail/Tasks")).entryList({"*.ics"});
        QCOMPARE(tasks.size(), 1);
        QFile file(HomeFolder::filePath("Mail/Tasks/" + tasks.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Summary and due date are copied out before icalcomponent_free, because the string
        // libical returns belongs to the parsed component.
        icalcomponent* calendar = icalparser_parse_string(file.readAll().constData());
        QVERIFY(calendar);
        icalcomponent* task = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
        QVERIFY(task);
        const QString summary = QString::fromUtf8(icalcomponent_get_summary(task));
        const icaltimetype dueTime = icalcomponent_get_due(task);
        icalcomponent_free(calendar);
        QCOMPARE(summary, subject);
        QCOMPARE(QDate(dueTime.year, dueTime.month, dueTime.day), due);
        // The project row also keeps the due date in DATE02 and the subject in TEXT04.
        QCOMPARE(shared().scalar("SELECT DATE02 || '/' || TEXT04 FROM TABLE06 WHERE AUTONUMBER = ?", {b}).toString(),
                 "2027-01-04/" + subject);
        // Saving the follow-up also stored the step typed before it, so B has exactly one.
        QCOMPARE(stepsOf(b), 1);
    }

    void editChangesAndDeletesStepsInTheGrid()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        addStep(a, acme, "2026-01-01", "first");
        addStep(a, acme, "2026-01-02", "second");
        open();
        clickRow("DBListProjects", 0);
        auto* grid = control<QTableView>("DBGrid1");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        // Read-only until Edit.
        QTest::keyClick(grid, Qt::Key_X);
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stepsOf(a), 2);

        click("CommandEdit");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        // Typing over a cell replaces its text.
        QTest::keyClicks(grid, "M");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, "et the buyer");
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the edit once the key has been handled.
        QTRY_COMPARE(shared().scalar("SELECT MEMO01 FROM TABLE07 WHERE DATE01 = '2026-01-01'").toString(),
                     QString("Met the buyer"));

        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 1));
        // Deleting in edit mode removes only the current row, the second step, both from the grid
        // and from the table.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stepsOf(a), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(shared().scalar("SELECT MEMO01 FROM TABLE07").toString(), QString("Met the buyer"));
    }

    // The date cell takes the four-digit year the grid shows; what reads as
    // no date is refused with a message and the step keeps its date.
    void typedStepDatesAreTakenAsShownOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The full display form and ISO text are taken as typed. A two-digit year and "soon" are
        // refused, so those rows expect the step's original date, 2026-01-01.
        QTest::newRow("short format") << DateText::toDisplay(QDate(2027, 1, 15)) << "2027-01-15";
        QTest::newRow("end of year") << DateText::toDisplay(QDate(2026, 12, 1)) << "2026-12-01";
        QTest::newRow("ISO") << "2027-03-04"
                             << "2027-03-04";
        QTest::newRow("two-digit year") << DateText::toDisplay(QDate(2027, 1, 15)).replace("2027", "27")
                                        << "2026-01-01";
        QTest::newRow("no date") << "soon"
                                 << "2026-01-01";
    }

    void typedStepDatesAreTakenAsShownOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        addStep(a, acme, "2026-01-01", "first");
        open();
        clickRow("DBListProjects", 0);
        click("CommandEdit");
        auto* grid = control<QTableView>("DBGrid1");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Typing over the cell replaces its date.
        QTest::keyClicks(grid, typed.left(1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QString("DateEditor"));
        QTest::keyClicks(editor, typed.mid(1));
        QCOMPARE(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(shared().scalar("SELECT DATE01 FROM TABLE07 WHERE NUMBER01 = ?", {a}).toString(), stored);
        // Rows expecting the original date are the refused ones, and they must show exactly the
        // date delegate's refusal text for what was typed.
        if (stored == "2026-01-01")
            QTRY_COMPARE(MessageBox::shownTexts(), QStringList{DateDelegate::refusedText(typed)});
        else
            QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void deleteRemovesThatProjectWithItsStepsOnly()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        const qint64 b = addProject(acme, "Mining", "B");
        addStep(a, acme, "2026-01-01", "a1");
        addStep(a, acme, "2026-01-02", "a2");
        addStep(b, acme, "2026-01-03", "b1");
        open();
        // Nothing picked: nothing is deleted.
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList({"Are you sure you want to delete this project?", "There are no projects to delete"}));
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE06").toInt(), 2);
        // Cleared so later checks see only the texts shown after this point.
        MessageBox::clearShown();

        clickRow("DBListProjects", listed().indexOf("A"));
        // Answering No keeps A and both its steps.
        m_boxes->expect(MessageBox::No);
        click("CommandDelete");
        QCOMPARE(stepsOf(a), 2);
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        // Yes removes A and its two steps, while B and its one step stay.
        QCOMPARE(listed(), QStringList({"B"}));
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE06 WHERE AUTONUMBER = ?", {a}).toInt(), 0);
        QCOMPARE(stepsOf(a), 0);
        QCOMPARE(stepsOf(b), 1);
    }

    void deleteTakesTheStepBeingWrittenWithTheProject()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 a = addProject(acme, "Retail", "A");
        const qint64 b = addProject(acme, "Mining", "B");
        addStep(a, acme, "2026-01-01", "a1");
        addStep(a, acme, "2026-01-02", "a2");
        addStep(b, acme, "2026-01-03", "b1");
        open();
        clickRow("DBListProjects", listed().indexOf("A"));
        // A new step is left half written for A when A is deleted.
        click("CommandNewAction");
        clickDay("MonthView1", QDate(2026, 12, 2));
        QTest::keyClicks(control<QPlainTextEdit>("TextAction"), "Half written");
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(listed(), QStringList({"B"}));
        // The steps the screen holds are the ones the database holds: none
        // of the deleted project's, before and after the screen stores its
        // edits on closing.
        RecordSet* steps = screen()->steps();
        // The step record set is either closed or empty, and holds no unsaved edits that closing
        // could write back for the deleted project.
        QVERIFY(!steps->isOpen() || steps->recordCount() == 0);
        QVERIFY(!steps->hasPendingEdits());
        QCOMPARE(stepsOf(a), 0);
        screen()->close();
        // Closing the screen must not bring back any step of A.
        QCOMPARE(stepsOf(a), 0);
        QCOMPARE(stepsOf(b), 1);
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE07").toInt(), 1);
    }

    void unfinishedRowsAreDiscardedAtClose()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addProject(acme, "Retail", "A");
        open();
        // A new project with a group picked but no name, closed before Done, must not leave a
        // project row.
        click("CommandNew");
        clickRow("DBListIndustryGroup", 0);
        screen()->close();
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE06").toInt(), 1);

        open();
        clickRow("DBListProjects", 0);
        // A new step with a date but no text, closed before saving, must not leave a step row.
        click("CommandNewAction");
        clickDay("MonthView1", QDate(2026, 12, 2));
        screen()->close();
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE07").toInt(), 0);
    }
};

// Builds the application and runs each private slot as a test, with init before and cleanup after
// each one. The moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFormProjects)
#include "tst_formprojects.moc"
