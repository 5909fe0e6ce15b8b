// The reports menu driven as a user drives it: the field selection, the five
// reports written and read back, the screens it opens, and idle afterwards.
#include "ReportFixture.h"
#include "ScreenDriver.h"
#include "SheetXml.h"
#include "activities/ActivitiesModule.h"
#include "companies/CompaniesModule.h"
#include "office/Desktop.h"
#include "projects/ProjectsModule.h"
#include "reports/FormReports.h"
#include "reports/ReportsModule.h"
#include "shell/FormHelp.h"
#include "shell/MessageBox.h"
#include "shell/ModuleProgress.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test starts a session with the report fixture in both databases and the reports screen
// exposed, so every test begins from the idle state.
class TestFormReports : public QObject, ScreenDriver
{
    Q_OBJECT

    std::unique_ptr<RecordingDesktop> m_desktop;
    std::unique_ptr<ScopedDesktopHandOff> m_handOff;

    FormReports* screen() { return ScreenRegistry::instance().screenAs<FormReports>("FormReports"); }
    QWidget* drivenScreen() override { return screen(); }
    // Check boxes are named Check1 to Check20.
    QCheckBox* check(int n) { return control<QCheckBox>(QStringLiteral("Check%1").arg(n)); }

    // Idle means no selection frame, no loading notice, every box unticked and every report button
    // enabled.
    void verifyIdle()
    {
        QVERIFY(!control("FrameDisplay")->isVisible());
        QVERIFY(!control("LabelLoad")->isVisible());
        QVERIFY(!control("Image1")->isVisible());
        QVERIFY(!control("Shape2")->isVisible());
        for (int n = 1; n <= 20; ++n)
            QVERIFY(!check(n)->isChecked());
        for (const char* b : {"CommandCompanies", "CommandContacts", "CommandProjects", "CommandCallReports",
                              "CommandSearch", "CommandOverdue", "CommandCompetitors", "CommandSales"})
            QVERIFY2(control(b)->isEnabled(), b);
        QCOMPARE(screen()->mode(), FormReports::Mode::Idle);
    }

    // Returns an empty sheet with a warning, not a failure, so the comparisons that follow report
    // what is missing.
    SheetXml lastWorkbook()
    {
        SheetXml sheet;
        QString error;
        if (m_desktop->opened.isEmpty() || !sheet.load(m_desktop->opened.last().toLocalFile(), &error))
            qWarning("no workbook: %s", qPrintable(error));
        return sheet;
    }

private slots:
    void init()
    {
        startSession();
        m_desktop = std::make_unique<RecordingDesktop>();
        m_handOff = std::make_unique<ScopedDesktopHandOff>(m_desktop.get());
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerActivityScreens();
        registerProjectScreens();
        registerReportScreens();
        QString error;
        // The user database is filled too, so the sales report finds SALES and its heading row.
        QVERIFY2(fillReportFixture(*Databases::shared(), Databases::user(), &error), qPrintable(error));
        QVERIFY(ScreenRegistry::instance().run("ShowReports"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }
    void cleanup()
    {
        endSession();
        m_handOff.reset();
        m_desktop.reset();
    }

    void opensIdle()
    {
        QCOMPARE(screen()->windowTitle(), QString("Reports"));
        verifyIdle();
        QCOMPARE(control<QLabel>("LabelCompanies")->text(), QString(" Companies"));
        QCOMPARE(control<QLabel>("LabelCompetitors")->text(), QString(" Competitors Activities"));
        QCOMPARE(screen()->size(), QSize(760, 520));
        QCOMPARE(FormHelp::pageForVisibleScreens(), 42);
    }

    void selectionModesShareTheirTicks()
    {
        // Companies mode shows boxes 1 to 18, with 18 as Select All.
        click("CommandCompanies");
        QVERIFY(control("FrameDisplay")->isVisible());
        QCOMPARE(control<QGroupBox>("FrameDisplay")->title(),
                 QString("Which Fields do you want to display in your Report?"));
        for (int n = 1; n <= 18; ++n)
            QVERIFY(check(n)->isVisible());
        QVERIFY(!check(19)->isVisible() && !check(20)->isVisible());
        QCOMPARE(check(4)->text(), QString("Street Address"));
        QCOMPARE(check(17)->text(), QString("Date Last Visited"));
        QCOMPARE(check(18)->text(), QString("Select All"));
        QVERIFY(control("CommandGoCompanies")->isVisible());
        QVERIFY(!control("CommandGoContacts")->isVisible());
        // Box 3 is ticked in Companies mode to check that the tick carries across modes.
        QTest::mouseClick(check(3), Qt::LeftButton);
        QVERIFY(check(3)->isChecked());

        click("CommandContacts");
        QCOMPARE(screen()->mode(), FormReports::Mode::Contacts);
        // Contacts mode shows boxes 1 to 10 plus Select All at 18.
        for (int n = 1; n <= 10; ++n)
            QVERIFY(check(n)->isVisible());
        for (int n = 11; n <= 17; ++n)
            QVERIFY(!check(n)->isVisible());
        QVERIFY(check(18)->isVisible());
        QCOMPARE(check(3)->text(), QString("Last Name"));
        QCOMPARE(check(10)->text(), QString("Assistant"));
        // The same box keeps its tick though its label now reads Last Name.
        QVERIFY(check(3)->isChecked());
        QVERIFY(control("CommandGoContacts")->isVisible());
        QVERIFY(!control("CommandGoCompanies")->isVisible());

        click("CommandCompanies");
        QVERIFY(check(3)->isChecked());
        QCOMPARE(check(3)->text(), QString("Postal Code"));
    }

    void selectAllOnlyTicks()
    {
        click("CommandCompanies");
        // Select All ticks boxes 1 to 17.
        QTest::mouseClick(check(18), Qt::LeftButton);
        for (int n = 1; n <= 17; ++n)
            QVERIFY(check(n)->isChecked());
        // Clicking Select All again unticks only itself; the others stay ticked.
        QTest::mouseClick(check(18), Qt::LeftButton);
        QVERIFY(!check(18)->isChecked());
        for (int n = 1; n <= 17; ++n)
            QVERIFY(check(n)->isChecked());
    }

    void companiesWithNothingTickedShowOnlyTheCompany()
    {
        // A known clipboard text checks that making the report leaves the clipboard alone.
        QGuiApplication::clipboard()->setText("kept");
        click("CommandCompanies");
        click("CommandGoCompanies");
        QCOMPARE(m_desktop->opened.size(), 1);
        const SheetXml sheet = lastWorkbook();
        QCOMPARE(sheet.text("A1"), QString("COMPANY"));
        // With nothing ticked, 18 of the 19 columns are hidden and only A, the company, shows.
        QCOMPARE(sheet.hiddenColumns().size(), 18);
        QVERIFY(!sheet.hiddenColumns().contains("A"));
        // lastReport is the same file that was handed to the desktop.
        QCOMPARE(screen()->lastReport(), m_desktop->opened.last().toLocalFile());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
        verifyIdle();
    }

    void ticksReachTheWorkbook()
    {
        click("CommandContacts");
        QTest::mouseClick(check(2), Qt::LeftButton); // First Name
        QTest::mouseClick(check(4), Qt::LeftButton); // Telephone
        click("CommandGoContacts");
        const SheetXml sheet = lastWorkbook();
        // Ticking 2 and 4 leaves only B and H of A to J visible.
        QCOMPARE(sheet.hiddenColumns(), (QStringList{"A", "C", "D", "E", "F", "G", "I", "J"}));
        // H2 holds the first contact's TEXT08 from the fixture.
        QCOMPARE(sheet.text("H2"), QString("0123 4567"));
        verifyIdle();
    }

    // Reports that run on one click, without a field selection, and the heading each workbook must
    // start with.
    void theOtherReports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("firstHeading");
        QTest::newRow("projects") << "CommandProjects"
                                  << "INDUSTRY GROUP";
        QTest::newRow("competitors") << "CommandCompetitors"
                                     << "PRODUCT GROUP";
        QTest::newRow("sales") << "CommandSales"
                               << "INVOICE DATE";
    }
    void theOtherReports()
    {
        QFETCH(QString, command);
        QFETCH(QString, firstHeading);
        click(command);
        QCOMPARE(m_desktop->opened.size(), 1);
        // The sales heading comes from the fixture's TABLE02 row in the user database.
        QCOMPARE(lastWorkbook().text("A1"), firstHeading);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        verifyIdle();
    }

    void salesBeforeAnyImportSaySo()
    {
        // Without a SALES table the sales report only shows a message.
        QVERIFY(Databases::user()->exec("DROP TABLE SALES"));
        click("CommandSales");
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Import your sales figures first (5. Import Sales)."});
        QVERIFY(m_desktop->opened.isEmpty());
        verifyIdle();
    }

    void aFailingQueryIsShownAndTheScreenGoesOn()
    {
        // Dropping TABLE10 makes the competitors query fail.
        QVERIFY(Databases::shared()->exec("DROP TABLE TABLE10"));
        click("CommandCompetitors");
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY2(MessageBox::lastText().startsWith("The report could not be made: "),
                 qPrintable(MessageBox::lastText()));
        // The message carries the database error, which names the missing table.
        QVERIFY2(MessageBox::lastText().contains("TABLE10"), qPrintable(MessageBox::lastText()));
        verifyIdle();
        // The next report is made as usual.
        click("CommandProjects");
        QCOMPARE(m_desktop->opened.size(), 1);
    }

    void aFailedHandOffIsShown()
    {
        // The recording desktop's open then fails with this text.
        m_desktop->failure = "No application opens workbooks.";
        click("CommandProjects");
        QVERIFY2(MessageBox::lastText().contains("No application opens workbooks."),
                 qPrintable(MessageBox::lastText()));
        verifyIdle();
    }

    // When the workbook is handed over, the notice is up and the bar has
    // grown once at the start and once for each stage of the writer.
    void progressAdvancesWhileAReportRuns()
    {
        // Records the screen's state at the moment of hand-off, since by the time click returns
        // the screen is idle again.
        struct Watching : RecordingDesktop
        {
            std::function<void()> seen;
            bool open(const QUrl& url, QString* error) override
            {
                seen();
                return RecordingDesktop::open(url, error);
            }
        } desktop;
        ScopedDesktopHandOff guard(&desktop);
        int twips = 0;
        bool notice = false, busy = false;
        // Captured by reference, so the values stay readable after click returns.
        desktop.seen = [&] {
            // twips stays 0 when the progress frame is hidden.
            twips = screen()->progress()->frame()->isVisible() ? screen()->progress()->barTwips() : 0;
            notice = control("LabelLoad")->isVisible() && control("Image1")->isVisible();
            // A disabled Sales button shows that the screen was busy during the hand-off.
            busy = !control("CommandSales")->isEnabled();
        };
        click("CommandProjects");
        QCOMPARE(twips, ProgressShapes::kStartTwips + 4 * ProgressShapes::kStepTwips);
        QVERIFY(notice);
        QVERIFY(busy);
        verifyIdle();
    }

    void opensTheCallReportAndOverdueScreens()
    {
        ScreenRegistry& screens = ScreenRegistry::instance();
        click("CommandCallReports");
        // Call Reports opens the filter screen.
        QVERIFY(screens.isVisible("FormFilter"));
        click("CommandSearch");
        QVERIFY(screens.isVisible("FormAllCallReports"));
        QWidget* all = screens.loaded("FormAllCallReports");
        QCOMPARE(all->windowTitle(), QString("Search Call Reports"));
        // QTRY because focus reaches the find box through queued events.
        QTRY_COMPARE(QApplication::focusWidget(), all->findChild<QLineEdit*>("TextFind"));
        click("CommandOverdue");
        // Overdue opens its own screen.
        QVERIFY(screens.isVisible("FormOverdue"));
    }
};

QTEST_MAIN(TestFormReports)
#include "tst_formreports.moc"
