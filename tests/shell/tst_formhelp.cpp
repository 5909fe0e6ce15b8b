// The user manual: the page each screen opens, and the generated manual.
#include "ScreenDriver.h"
#include "shell/FormHelp.h"
#include "shell/ManualBuilder.h"
#include "shell/MessageBox.h"
#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Databases.h"
#include "store/HomeFiles.h"
#include "store/HomeFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {
// A minimal RecordScreen with one line edit and the inherited help button. It is registered under
// real screen names so that F1 and the help button can be tried on them. finishBuilding() runs
// last, after its controls exist.
class StandIn : public RecordScreen
{
public:
    explicit StandIn(const QString& name) : RecordScreen(name)
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        layout->addWidget(helpButton());
        finishBuilding();
    }
    // Gives the F1 test a focusable control to send the key to.
    QLineEdit* field;
};
} // namespace

// Runs each test in a session with the shell screens registered, plus StandIn screens for
// FormCompanies and FormContacts.
class TestFormHelp : public QObject, ScreenDriver
{
    Q_OBJECT

    FormHelp* help() { return qobject_cast<FormHelp*>(ScreenRegistry::instance().loaded("FormHelp")); }
    // Shows the screen by name and returns its loaded widget, so a test can act on it directly.
    QWidget* show(const QString& name)
    {
        ScreenRegistry::instance().show(name);
        return ScreenRegistry::instance().loaded(name);
    }

private slots:
    void init()
    {
        startSession();
        StartUp::registerShellScreens();
        // The lambda captures name by value, so each registered factory keeps its own screen name.
        for (const char* name : {"FormCompanies", "FormContacts"})
            ScreenRegistry::instance().registerScreen(name, [name] { return new StandIn(name); });
    }

    void cleanup() { endSession(); }

    // Clicking the menu's manual entry must open help with its fixed title at page 1.
    void manualFromTheMenuOpensPageOne()
    {
        QWidget* menu = show("FormMenu");
        QTest::mouseClick(menu->findChild<QPushButton*>("CommandManual"), Qt::LeftButton);
        QVERIFY(help() && help()->isVisible());
        QCOMPARE(help()->windowTitle(), QString("Tavrel Help"));
        QCOMPARE(help()->page(), 1);
    }

    // The menu is hidden so that only the companies screen is visible when F1 picks the page. 18
    // is that screen's page.
    void f1OnTheCompanyScreenOpensPage18()
    {
        auto* companies = static_cast<StandIn*>(show("FormCompanies"));
        ScreenRegistry::instance().hide("FormMenu");
        QVERIFY(QTest::qWaitForWindowActive(companies));
        QTest::keyClick(companies->field, Qt::Key_F1);
        QVERIFY(help());
        QCOMPARE(help()->page(), 18);
        // At the lower right of the display.
        const QRect area = help()->screen()->availableGeometry();
        // The right edge must stay inside the available area, and x plus width must pass the
        // area's centre, so the window reaches into the right half.
        QVERIFY(help()->frameGeometry().right() <= area.right());
        QVERIFY(help()->x() > area.center().x() - help()->width());
    }

    // Help that is already open keeps page 1 when the contacts' help button is pressed. Only after
    // it is closed does the next press open page 23.
    void anOpenHelpScreenKeepsItsPage()
    {
        show("FormMenu");
        QVERIFY(ScreenRegistry::instance().run("ShowHelp"));
        QCOMPARE(help()->page(), 1);
        auto* contacts = static_cast<StandIn*>(show("FormContacts"));
        ScreenRegistry::instance().hide("FormMenu");
        QTest::mouseClick(contacts->helpButton(), Qt::LeftButton);
        QCOMPARE(help()->page(), 1);
        // Closed first, it opens at the contacts' page.
        help()->close();
        settle();
        QTest::mouseClick(contacts->helpButton(), Qt::LeftButton);
        QCOMPARE(help()->page(), 23);
    }

    // With the menu (page 1) and companies (page 18) both visible, the later screen in the table
    // decides. With none visible the page is 0, and ShowHelp opens at 0.
    void laterScreensInTheTableWin()
    {
        show("FormMenu");
        show("FormCompanies");
        QCOMPARE(FormHelp::pageForVisibleScreens(), 18);
        ScreenRegistry::instance().hide("FormCompanies");
        ScreenRegistry::instance().hide("FormMenu");
        QCOMPARE(FormHelp::pageForVisibleScreens(), 0);
        QVERIFY(ScreenRegistry::instance().run("ShowHelp"));
        QCOMPARE(help()->page(), 0);
    }

    // The first page of each chapter in Help.pdf, paired with the heading the chapter starts with.
    void generatedManualHasEachChapterAtItsPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("main menu") << 1 << "The Main Menu";
        QTest::newRow("first start") << 2 << "The First Start";
        QTest::newRow("getting around") << 3 << "Getting Around";
        QTest::newRow("companies") << 18 << "Companies";
        QTest::newRow("contacts") << 23 << "Contacts";
    }

    void generatedManualHasEachChapterAtItsPage()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        QPdfDocument manual;
        QCOMPARE(manual.load(HomeFolder::filePath("Help.pdf")), QPdfDocument::Error::None);
        // Chapter pages count from 1, while QPdfDocument counts from 0, hence page - 1.
        const QString text = manual.getAllText(page - 1).text();
        QVERIFY2(text.simplified().startsWith(title), qPrintable(text.left(80)));
        // The page must also carry its own number in the form "page N".
        QVERIFY(text.contains(QString("page %1").arg(page)));
        // The page before a chapter never belongs to it.
        if (page > 1)
            QVERIFY(!manual.getAllText(page - 2).text().simplified().startsWith(title));
    }

    // F1 on each screen opens the manual at that screen's own chapter. The
    // screens still to come get their chapters with them.
    void everyScreensPageOpensItsChapter_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        const QHash<QString, QString> titles = {
            {"FormMenu", "The Main Menu"},
            {"FormReplica", "The First Start"},
            {"FormCompetition", "Competitor Products"},
            {"FormCompanies", "Companies"},
            {"FormContacts", "Contacts"},
            {"FormActivities", "Call Reports and Correspondence"},
            {"FormCallReports", "Call Reports and Correspondence"},
            {"FormProjects", "Projects"},
            {"FormCompetitors", "Competitor Activity"},
            {"FormSalesFigures", "Sales Figures"},
            {"FormSales", "Importing Sales Figures"},
            {"FormReports", "Reports"},
            {"FormWrite", "Writing letters, faxes and e-mails"},
            {"FormCreateCallReport", "Writing a call report"},
            {"FormAttachments", "Attachments"},
            {"FormMastertables", "Master Tables"},
        };
        const QStringList toCome = {"FormExport", "FormImport", "FormContactsAll"};
        // Every screen in the page table must be named in titles unless it is in toCome, so a new
        // table entry without a chapter fails here.
        for (const auto& [screen, page] : FormHelp::pageTable()) {
            if (toCome.contains(screen))
                continue;
            QVERIFY2(titles.contains(screen), qPrintable(screen + " has no chapter named in this test"));
            QTest::newRow(qPrintable(screen)) << screen << titles.value(screen);
        }
    }

    void everyScreensPageOpensItsChapter()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        // page stays 0 if the screen is not in the table, and the range check below then rejects
        // it; if a name occurred twice, its last number would win.
        int page = 0;
        for (const auto& [name, number] : FormHelp::pageTable())
            if (name == screen)
                page = number;
        QPdfDocument manual;
        QCOMPARE(manual.load(HomeFolder::filePath("Help.pdf")), QPdfDocument::Error::None);
        // Keeps getAllText from being asked for a page outside the document.
        QVERIFY(page >= 1 && page <= manual.pageCount());
        const QString text = manual.getAllText(page - 1).text().simplified();
        QVERIFY2(text.startsWith(title), qPrintable(text.left(80)));
    }

    void aChapterMayNotRunIntoTheNext()
    {
        QTemporaryDir dir;
        // The long chapter repeats one paragraph 300 times, enough to spill past its first page
        // into page 2, where the next chapter must start.
        QVERIFY(
            TestHome::writeFile(dir.filePath("001-long.html"),
                                "<h1>Long</h1>" + QByteArray("<p>Many words in a long chapter.</p>").repeated(300)));
        QVERIFY(TestHome::writeFile(dir.filePath("002-next.html"), "<h1>Next</h1>"));
        QList<ManualBuilder::Chapter> chapters;
        QString error;
        // The files are passed out of order, yet the first chapter read is 001-long at page 1, so
        // the number in the file name sets the order.
        QVERIFY(ManualBuilder::readChapters({dir.filePath("002-next.html"), dir.filePath("001-long.html")}, &chapters,
                                            &error));
        QCOMPARE(chapters.first().firstPage, 1);
        // write() must fail, name the collision, and leave no Help.pdf behind.
        QVERIFY(!ManualBuilder::write(chapters, dir.filePath("Help.pdf"), &error));
        QVERIFY(error.contains("runs into its first page, 2"));
        QVERIFY(!QFile::exists(dir.filePath("Help.pdf")));
        // readChapters must fail for unnumbered.html, which has no number in its name and was
        // never written.
        QVERIFY(!ManualBuilder::readChapters({dir.filePath("unnumbered.html")}, &chapters, &error));
    }

    // With Help.pdf removed, ShowHelp still opens the help screen and shows LabelMissing.
    // HomeFiles::deliver then puts the file back into the home folder.
    void missingManualIsSaidOnTheScreen()
    {
        QVERIFY(QFile::remove(HomeFolder::filePath("Help.pdf")));
        show("FormMenu");
        QVERIFY(ScreenRegistry::instance().run("ShowHelp"));
        auto* label = help()->findChild<QLabel*>("LabelMissing");
        QVERIFY(label->isVisible());
        QVERIFY(label->text().contains("cannot be opened"));
        // Delivered again from the program's data folder.
        QString error;
        QVERIFY(HomeFiles::deliver(&error));
        QVERIFY(QFile::exists(HomeFolder::filePath("Help.pdf")));
    }
};

QTEST_MAIN(TestFormHelp)
#include "tst_formhelp.moc"
