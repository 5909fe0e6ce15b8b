// The project summary of the current company: its grid, the workbook and
// the printed page, chosen by the company's key.
#include "ReportFixture.h"
#include "ScreenDriver.h"
#include "SheetXml.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "office/Desktop.h"
#include "projects/ProjectsModule.h"
#include "reports/FormProjectSummary.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportsModule.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QComboBox>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test starts a session with a fresh recording desktop and the report fixture's shared rows
// only, then opens the summary for a company chosen by its key.
class TestFormProjectSummary : public QObject, ScreenDriver
{
    Q_OBJECT

    std::unique_ptr<RecordingDesktop> m_desktop;
    // Created after the desktop and reset before it in cleanup, since it holds a pointer to that
    // desktop.
    std::unique_ptr<ScopedDesktopHandOff> m_handOff;
    // Twenty underscores, the separator line the workbook and the page are expected to carry.
    const QString m_line = QString(20, QLatin1Char('_'));

    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    FormProjectSummary* summary()
    {
        // Null when the summary is not loaded.
        return qobject_cast<FormProjectSummary*>(ScreenRegistry::instance().loaded("FormProjectSummary"));
    }
    QPushButton* button(const char* name) { return summary()->findChild<QPushButton*>(name); }

    // Chooses the company by key, since keys 2 and 3 share the name Birch Foods.
    void openFor(qint64 key)
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(companies()->makeCurrentKey(key));
        QVERIFY(ScreenRegistry::instance().run("ShowProjectSummary"));
        QVERIFY(summary() && summary()->isVisible());
    }
    // Texts of one model column in model row order.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < summary()->model()->rowCount(); ++r)
            out << summary()->model()->index(r, c).data().toString();
        return out;
    }

private slots:
    void init()
    {
        startSession();
        m_desktop = std::make_unique<RecordingDesktop>();
        m_handOff = std::make_unique<ScopedDesktopHandOff>(m_desktop.get());
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerProjectScreens();
        registerReportScreens();
        QString error;
        // No user database is given, so no SALES table is created.
        QVERIFY2(fillReportFixture(*Databases::shared(), nullptr, &error), qPrintable(error));
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }
    void cleanup()
    {
        endSession();
        m_handOff.reset();
        m_desktop.reset();
    }

    void twoCompaniesOfOneNameEachShowTheirOwn()
    {
        openFor(2);
        QCOMPARE(summary()->windowTitle(), QString("Active Projects for Birch Foods"));
        QCOMPARE(summary()->model()->columnCount(), 6);
        QCOMPARE(summary()->model()->headerData(0, Qt::Horizontal).toString(), QString("INDUSTRY GROUP"));
        // One row per step of company 2's active projects: Cold Store's single step, then
        // Warehouse's two. The cancelled project's step is left out.
        QCOMPARE(column(3), (QStringList{"Cold Store", "Warehouse", "Warehouse"}));
        // The action taken gets the largest share of the grid's width.
        auto* grid = summary()->findChild<QTableView*>("MSFlexGridProjects");
        QVERIFY(QTest::qWaitForWindowExposed(summary()));
        // QTRY waits for the widths to be set after the grid is laid out. Column 5 is expected at
        // 35% of the viewport width, truncated to int.
        QTRY_COMPARE(grid->columnWidth(5), int(grid->viewport()->width() * 0.35));
        QVERIFY(grid->columnWidth(5) > 200);
        // Warehouse's steps come oldest first: agreed discount (1 Feb) before country visit (1
        // Mar).
        QCOMPARE(column(5), (QStringList{"first count", "agreed discount on account", "country visit"}));
        // Reopening for key 3 replaces the rows with that company's only project.
        openFor(3);
        QCOMPARE(column(3), QStringList{"Other Birch"});
    }

    void excelWritesTheSummaryVerbatim()
    {
        openFor(2);
        // The workbook is written on a worker; neither button starts a
        // second one meanwhile.
        QTest::mouseClick(button("CommandExcel"), Qt::LeftButton);
        // Checked right after the click, while the worker is still writing.
        QVERIFY(!button("CommandExcel")->isEnabled());
        QVERIFY(!button("CommandPrint")->isEnabled());
        // Waits for the worker before the hand-off is counted.
        BackgroundTask::waitForAll();
        QCOMPARE(m_desktop->opened.size(), 1);
        SheetXml sheet;
        QString error;
        QVERIFY2(sheet.load(m_desktop->opened.first().toLocalFile(), &error), qPrintable(error));
        // Layout traced from the rows: headings on row 4 and a line on row 5. Cold Store's step is
        // on row 6 with a line on row 7. Warehouse's two steps are on rows 8 and 9, with a line on
        // row 10.
        QCOMPARE(sheet.text("A1"), QString("Poject Report for Birch Foods"));
        QCOMPARE(sheet.text("C4"), QString("PROJECT NAME"));
        QCOMPARE(sheet.text("B5"), m_line);
        QCOMPARE(sheet.text("E8"), QString("agreed discount on account"));
        QCOMPARE(sheet.text("E6"), QString("first count"));
        QCOMPARE(sheet.text("B7"), m_line);
        QCOMPARE(sheet.text("B10"), m_line);
        QVERIFY(button("CommandExcel")->isEnabled());
        QVERIFY(button("CommandPrint")->isEnabled());
    }

    void printGivesThePageOfTheSameRows()
    {
        openFor(2);
        const QString pdf = m_home->file("Temp/summary.pdf");
        // The PDF path is set before the click so the print lands in a known file.
        ReportPrinter::setNextPdfFile(pdf);
        clickButton(button("CommandPrint"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // Printing hands nothing to the desktop.
        QVERIFY(m_desktop->opened.isEmpty());
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        // Lines the page wrapped are joined again.
        QString text = document.getAllText(0).text();
        // Separators from wrapped lines become plain spaces, and simplified then collapses runs of
        // them.
        for (QChar& ch : text)
            if (ch.isSpace() || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
                ch = QLatin1Char(' ');
        text = text.simplified();
        // Below the headings, and after each of the two projects, each on one line.
        QCOMPARE(text.count(QLatin1Char('_')), 3 * 20);
        // Each of the three separators must appear whole, not split across a wrap.
        QCOMPARE(text.count(QString(20, QLatin1Char('_'))), 3);
        QCOMPARE(document.pageCount(), 1);
        // The printed summary is kept as a workbook as well, not opened.
        QVERIFY(!summary()->lastReport().isEmpty());
        SheetXml sheet;
        QString error;
        QVERIFY2(sheet.load(summary()->lastReport(), &error), qPrintable(error));
        QCOMPARE(sheet.text("A1"), QString("Poject Report for Birch Foods"));
        QVERIFY(summary()->lastReport().startsWith(m_home->file("Temp/Tavrel Report ")));
        for (const QString& expected : {QString("Poject Report for Birch Foods"), QString("ACTION TAKEN"),
                                        QString("agreed discount on account"), QString("Cold Store")})
            QVERIFY2(text.contains(expected), qPrintable(expected + " missing from: " + text));
        // INDUSTRY GROUP is a grid column the page leaves out, and 'other step' belongs to company
        // 3.
        QVERIFY(!text.contains("INDUSTRY GROUP"));
        QVERIFY(!text.contains("other step"));
        QVERIFY(button("CommandExcel")->isEnabled());
        QVERIFY(button("CommandPrint")->isEnabled());
    }

    void aFailureIsShownAndBothButtonsComeBack()
    {
        openFor(2);
        // Dropping the steps table makes the report's query fail.
        QVERIFY(Databases::shared()->exec("DROP TABLE TABLE07"));
        clickButton(button("CommandExcel"));
        QVERIFY2(MessageBox::lastText().startsWith("The report could not be made: "),
                 qPrintable(MessageBox::lastText()));
        QVERIFY(button("CommandExcel")->isEnabled());
        QVERIFY(button("CommandPrint")->isEnabled());
        // A failed report hands nothing to the desktop.
        QVERIFY(m_desktop->opened.isEmpty());
    }

    void theProjectScreensSummaryOpensIt()
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(companies()->makeCurrentKey(3));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        // F5 in the company selector opens the project screen for the current company, key 3.
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F5);
        QWidget* projects = ScreenRegistry::instance().loaded("FormProjects");
        QVERIFY(projects && projects->isVisible());
        auto* command = projects->findChild<QPushButton*>("CommandSummary");
        QVERIFY(command->isEnabled());
        QTest::mouseClick(command, Qt::LeftButton);
        QVERIFY(summary() && summary()->isVisible());
        // The summary opened from the project screen uses the current company, key 3.
        QCOMPARE(column(3), QStringList{"Other Birch"});
    }
};

QTEST_MAIN(TestFormProjectSummary)
#include "tst_formprojectsummary.moc"
