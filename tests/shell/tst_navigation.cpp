// Moving between the screens of one company, the shared record-screen
// commands and the progress bar of the reports.
#include "RealMessageBoxes.h"
#include "ScreenDriver.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ModuleProgress.h"
#include "shell/ProgramEnd.h"
#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// A function-local static, so the list exists before any StandIn is destroyed. It is shared across
// tests, which is why init() and loadAll() clear it.
QStringList& unloaded()
{
    static QStringList names;
    return names;
}

// A sibling screen that notes when it is unloaded and how often it loaded.
class StandIn : public RecordScreen
{
public:
    // Builds the parts of a record screen the tests touch: the edit toolbar, one named field, the
    // navigation bar with its function-key buttons, and the exit button. finishBuilding() comes
    // after all of them have been added.
    explicit StandIn(const QString& name) : RecordScreen(name)
    {
        auto* layout = new QVBoxLayout(this);
        m_field = new QLineEdit(this);
        m_field->setObjectName("Field");
        layout->addWidget(editToolbar());
        layout->addWidget(m_field);
        layout->addWidget(navigationBar());
        layout->addWidget(exitButton());
        finishBuilding();
    }
    // Every unload that deletes the screen appends its name here, so the list shows unload order.
    ~StandIn() override { unloaded() << objectName(); }
    // Counts loads and always succeeds. A count that stays at 1 proves a screen was shown again
    // rather than reloaded.
    bool Load(QString*) override
    {
        ++loads;
        return true;
    }
    int loads = 0;
    QLineEdit* m_field;
};

// The nine sibling screens in the order of the keys F2 to F10. buttonsAndCaptions pairs index i
// with button CommandF(i+2), so index 0 is CommandF2, "COMPANIES F2".
const QStringList kSiblings = {"FormCompanies",    "FormContacts",    "FormActivities",
                               "FormProjects",     "FormCompetitors", "FormAttachments",
                               "FormSalesFigures", "FormCallReports", "FormOutlook"};

} // namespace

// Each test starts with the shell screens registered, every sibling replaced by a StandIn, and the
// menu showing.
class TestNavigation : public QObject, ScreenDriver
{
    Q_OBJECT

    StandIn* screen(const QString& name) { return static_cast<StandIn*>(ScreenRegistry::instance().loaded(name)); }

    // Loads all nine siblings and then forgets their names, so only unloads caused by the
    // procedure under test are recorded. A failing QVERIFY here returns only from this helper.
    void loadAll()
    {
        for (const QString& name : kSiblings)
            QVERIFY(ScreenRegistry::instance().screen(name));
        unloaded().clear();
    }

private slots:
    // endSession() in the previous test's cleanup destroys StandIns, which adds their names, so
    // the list is cleared after the menu is shown.
    void init()
    {
        startSession();
        StartUp::registerShellScreens();
        for (const QString& name : kSiblings)
            ScreenRegistry::instance().registerScreen(name, [name] { return new StandIn(name); });
        ScreenRegistry::instance().show("FormMenu");
        unloaded().clear();
    }

    void cleanup() { endSession(); }

    // The expected order lists every sibling except FormCompanies and the target, in kSiblings
    // order. The one exception is the folder-view row, where FormCallReports is unloaded before
    // FormSalesFigures.
    void unloadOrder_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("companies") << "ShowCompanies"
                                   << QStringList{"FormContacts",    "FormActivities",  "FormProjects",
                                                  "FormCompetitors", "FormAttachments", "FormSalesFigures",
                                                  "FormCallReports", "FormOutlook"};
        QTest::newRow("projects") << "ShowProjects"
                                  << QStringList{"FormContacts",    "FormActivities",   "FormCompetitors",
                                                 "FormAttachments", "FormSalesFigures", "FormCallReports",
                                                 "FormOutlook"};
        QTest::newRow("folder view: call reports before sales")
            << "ShowOutlook" << QStringList{"FormContacts",    "FormActivities",  "FormProjects",    "FormCompetitors",
                                            "FormAttachments", "FormCallReports", "FormSalesFigures"};
    }

    // After the move, the target is visible and was loaded once. FormCompanies stays loaded but is
    // shown only when it is the target, and the menu is hidden.
    void unloadOrder()
    {
        QFETCH(QString, procedure);
        QFETCH(QStringList, order);
        loadAll();
        QVERIFY(ScreenRegistry::instance().run(procedure));
        settle();
        QCOMPARE(unloaded(), order);
        const QString target = ModuleButtons::screenOf(procedure);
        QVERIFY(ScreenRegistry::instance().isVisible(target));
        QCOMPARE(screen(target)->loads, 1);
        QCOMPARE(ScreenRegistry::instance().isVisible("FormCompanies"), target == "FormCompanies");
        QVERIFY(ScreenRegistry::instance().isLoaded("FormCompanies")); // hidden, never unloaded
        QVERIFY(!ScreenRegistry::instance().isVisible("FormMenu"));
    }

    // F5 from contacts shows projects, unloads only contacts and hides the menu. The CommandF9
    // button then shows call reports, and projects is unloaded, so screen() returns null for it.
    void functionKeysMoveBetweenScreens()
    {
        QVERIFY(ModuleButtons::show("ShowContacts"));
        StandIn* contacts = screen("FormContacts");
        QVERIFY(QTest::qWaitForWindowExposed(contacts));
        // F5 on the contacts screen: projects, contacts closed, menu hidden.
        QTest::keyClick(contacts->m_field, Qt::Key_F5);
        settle();
        QVERIFY(ScreenRegistry::instance().isVisible("FormProjects"));
        QCOMPARE(unloaded(), QStringList{"FormContacts"});
        QVERIFY(!ScreenRegistry::instance().isVisible("FormMenu"));
        // The same through the button.
        QTest::mouseClick(screen("FormProjects")->findChild<QPushButton*>("CommandF9"), Qt::LeftButton);
        settle();
        QVERIFY(ScreenRegistry::instance().isVisible("FormCallReports"));
        QCOMPARE(screen("FormProjects"), nullptr);
    }

    // Pressing the key of the screen already showing keeps the same object and does not call
    // Load() again, yet other loaded siblings such as attachments are still unloaded.
    void keyOfTheVisibleScreenShowsItAgain()
    {
        QVERIFY(ModuleButtons::show("ShowProjects"));
        StandIn* projects = screen("FormProjects");
        QVERIFY(ScreenRegistry::instance().screen("FormAttachments"));
        unloaded().clear();
        QTest::keyClick(projects->m_field, Qt::Key_F5);
        settle();
        QCOMPARE(screen("FormProjects"), projects);
        QCOMPARE(projects->loads, 1); // shown as it is: no reload to its first row
        QCOMPARE(unloaded(), QStringList{"FormAttachments"});
    }

    // Closing the only record screen brings the menu back, and the closed screen is unloaded as
    // well as hidden.
    void closingTheVisibleScreenShowsTheMenu()
    {
        QVERIFY(ModuleButtons::show("ShowContacts"));
        QVERIFY(!ScreenRegistry::instance().isVisible("FormMenu"));
        screen("FormContacts")->close();
        settle();
        QVERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContacts"));
    }

    // reset() drops the StandIn factories, so none of the sibling screens is registered any more.
    // From the menu, ShowSales fails without any message, but F8 on a record screen reports that
    // sales is unavailable and leaves that screen up.
    void aScreenThatHasNotJoinedSaysSo()
    {
        ScreenRegistry::instance().reset();
        StartUp::registerShellScreens();
        ScreenRegistry::instance().show("FormMenu");
        QVERIFY(!ModuleButtons::show("ShowSales"));
        QVERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // Its key on a screen says so.
        ScreenRegistry::instance().registerScreen("FormContacts", [] { return new StandIn("FormContacts"); });
        QVERIFY(ScreenRegistry::instance().show("FormContacts"));
        QTest::keyClick(screen("FormContacts")->m_field, Qt::Key_F8);
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Sales is not available in this version of Tavrel."});
        QVERIFY(ScreenRegistry::instance().isVisible("FormContacts"));
    }

    // A screen unloaded while a real box of its own waits on the stack is
    // deleted only once the box has been closed.
    void aScreenIsNotDeletedUnderItsOpenBox()
    {
        // The zero-delay timer fires inside the box's own event loop, so the move to projects
        // unloads contacts while information() is still on the stack. Afterwards the registry no
        // longer lists contacts, but the object is still alive. It goes only later, once the outer
        // event loop runs, which QTRY_VERIFY waits for.
        QVERIFY(ModuleButtons::show("ShowContacts"));
        QPointer<QWidget> contacts = screen("FormContacts");
        RealMessageBoxes boxes;
        bool stillThereAfterTheBox = false;
        QTimer::singleShot(0, contacts, [] { ModuleButtons::show("ShowProjects"); });
        MessageBox::information(contacts, "Waiting");
        stillThereAfterTheBox = !contacts.isNull();
        QCOMPARE(boxes.texts(), QStringList{"Waiting"});
        QVERIFY(stillThereAfterTheBox);
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContacts"));
        QCOMPARE(boxes.texts(), QStringList{"Waiting"});
        QTRY_VERIFY(contacts.isNull());
    }

    // Each function-key button carries its caption with its key, and the exit button's tooltip is
    // checked as well.
    void buttonsAndCaptions()
    {
        StandIn* s = static_cast<StandIn*>(ScreenRegistry::instance().screen("FormContacts"));
        const QStringList captions = {"COMPANIES F2", "CONTACTS F3",    "ACTIVITIES F4",
                                      "PROJECTS F5",  "COMPETITION F6", "ATTACHMENTS F7",
                                      "SALES F8",     "REPORTS F9",     "MS-OUTLOOK F10"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(s->findChild<QPushButton*>(QString("CommandF%1").arg(i + 2))->text(), captions.at(i));
        QCOMPARE(s->exitButton()->toolTip(), QString("Exit Application"));
    }

    // The record set has no parent screen, yet clicking Exit writes its pending edit to TABLE01
    // and raises exactly one end request.
    void exitStoresEditsAndEndsTheProgram()
    {
        Database* db = Databases::shared();
        QVERIFY(db->exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Acme')"));
        RecordSet rs(db);
        rs.setRecordSource("TABLE01");
        QVERIFY(rs.refresh());
        QVERIFY(rs.setValue("TEXT01", "Acme Ltd"));
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        StandIn* s = static_cast<StandIn*>(ScreenRegistry::instance().screen("FormContacts"));
        QTest::mouseClick(s->exitButton(), Qt::LeftButton);
        QCOMPARE(end.count(), 1);
        QCOMPARE(db->scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Acme Ltd"));
    }

    // A screen the move would unload keeps its edit when the edit cannot be
    // stored: the user is told, stays on it, and nothing moves; once the
    // file takes writes again, the same move stores the edit.
    void anEditThatCannotBeStoredKeepsItsScreen()
    {
        // Parenting the record set to the contacts screen is what lets a move away from contacts
        // try to store its edit.
        Database* db = Databases::shared();
        QVERIFY(db->exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Acme')"));
        ScreenRegistry& screens = ScreenRegistry::instance();
        QVERIFY(screens.show("FormContacts"));
        auto* rs = new RecordSet(db, screens.loaded("FormContacts"));
        rs->setRecordSource("TABLE01");
        QVERIFY(rs->refresh());
        QVERIFY(rs->setValue("TEXT01", "Acme Ltd"));
        // The temporary trigger aborts every update of TABLE01 with a known message, so storing
        // the edit fails in a way the test can recognise.
        QVERIFY(db->exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.TABLE01 "
                         "BEGIN SELECT RAISE(ABORT, 'held by another program'); END"));

        QVERIFY(screens.run("ShowActivities"));
        settle();
        // Exactly one message is shown. Contacts stays visible and loaded, activities is not
        // shown, and the edit is still pending in the record set.
        QVERIFY2(MessageBox::shownTexts().size() == 1, qPrintable(MessageBox::shownTexts().join("|")));
        QVERIFY(MessageBox::lastText().contains("held by another program"));
        QVERIFY(screens.isVisible("FormContacts"));
        QVERIFY(!screens.isVisible("FormActivities"));
        QVERIFY(!unloaded().contains("FormContacts"));
        QCOMPARE(rs->value("TEXT01").toString(), QString("Acme Ltd"));

        // With the trigger dropped, the same move succeeds: contacts is unloaded and the edit
        // reaches the table.
        QVERIFY(db->exec("DROP TRIGGER temp.refuse"));
        QVERIFY(screens.run("ShowActivities"));
        settle();
        QVERIFY(screens.isVisible("FormActivities"));
        QVERIFY(unloaded().contains("FormContacts"));
        QCOMPARE(db->scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Acme Ltd"));
    }

    // The registry's own unload keeps such a screen too, and says why.
    void unloadKeepsAScreenWhoseEditCannotBeStored()
    {
        Database* db = Databases::shared();
        QVERIFY(db->exec("INSERT INTO TABLE01 (TEXT01) VALUES ('Acme')"));
        ScreenRegistry& screens = ScreenRegistry::instance();
        QWidget* contacts = screens.screen("FormContacts");
        auto* rs = new RecordSet(db, contacts);
        rs->setRecordSource("TABLE01");
        QVERIFY(rs->refresh());
        QVERIFY(rs->setValue("TEXT01", "Acme Ltd"));
        QVERIFY(db->exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.TABLE01 "
                         "BEGIN SELECT RAISE(ABORT, 'held by another program'); END"));
        QString error;
        // unload() reports failure and passes the database error through error, and the same
        // contacts object stays loaded. After the trigger is dropped, a second unload succeeds and
        // stores the edit.
        QVERIFY(!screens.unload("FormContacts", &error));
        QVERIFY(error.contains("held by another program"));
        settle();
        QCOMPARE(screens.loaded("FormContacts"), contacts);
        QVERIFY(db->exec("DROP TRIGGER temp.refuse"));
        QVERIFY(screens.unload("FormContacts", &error));
        settle();
        QVERIFY(!screens.isLoaded("FormContacts"));
        QCOMPARE(db->scalar("SELECT TEXT01 FROM TABLE01").toString(), QString("Acme Ltd"));
    }

    // The screens see F2 to F10 before their controls: also a control made
    // after the screen was built, and a list box, which opens on F4 itself.
    void functionKeysReachTheScreenFromAListMadeLater()
    {
        // The combo box is added after the screen was built, and a combo box would open its list
        // on F4. Because activities appears and contacts is unloaded, the key reached the screen
        // first.
        ScreenRegistry& screens = ScreenRegistry::instance();
        QVERIFY(screens.show("FormContacts"));
        QWidget* contacts = screens.loaded("FormContacts");
        auto* list = new QComboBox(contacts);
        list->addItems({"Buyer", "Owner"});
        contacts->layout()->addWidget(list);
        list->show();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F4);
        settle();
        QVERIFY(screens.isVisible("FormActivities"));
        QVERIFY(unloaded().contains("FormContacts"));
    }

    // The window must be active for setFocus() to give the field focus, which the toolbar actions
    // work on.
    void toolbarActsOnTheFocusedField()
    {
        QVERIFY(ModuleButtons::show("ShowContacts"));
        StandIn* s = screen("FormContacts");
        QVERIFY(QTest::qWaitForWindowActive(s));
        s->editToolbar()->show();
        s->m_field->setText("Northwind");
        s->m_field->setFocus();
        s->m_field->selectAll();
        QApplication::clipboard()->clear();
        // Copy puts the selection on the clipboard, Delete removes the selected text, and Undo
        // brings it back.
        s->editToolbar()->findChild<QAction*>("Copy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("Northwind"));
        s->editToolbar()->findChild<QAction*>("Delete")->trigger();
        QCOMPARE(s->m_field->text(), QString());
        s->editToolbar()->findChild<QAction*>("Undo")->trigger();
        QCOMPARE(s->m_field->text(), QString("Northwind"));
        // end(false) moves the cursor to the end without selecting, so Paste appends rather than
        // replacing, giving the doubled text.
        s->m_field->end(false);
        s->editToolbar()->findChild<QAction*>("Paste")->trigger();
        QCOMPARE(s->m_field->text(), QString("NorthwindNorthwind"));
    }

    // The frame is hidden until the first advance. Each advance adds 350 twips: 135, then 485, and
    // after 23 advances 135 + 23 × 350 = 8185.
    void progressBarSteps()
    {
        QWidget host;
        ProgressShapes shapes(&host);
        host.show();
        QVERIFY(!shapes.frame()->isVisible());
        QCOMPARE(shapes.barTwips(), 135);
        AdvanceProgress(shapes);
        QVERIFY(shapes.frame()->isVisible());
        QCOMPARE(shapes.barTwips(), 485);
        for (int i = 1; i < 23; ++i)
            AdvanceProgress(shapes);
        QCOMPARE(shapes.barTwips(), 8185);
        // Five more advances leave the bar at 8185, so it stops growing there. Its pixel width is
        // 8185 / 15 using integer division, which is 545.
        for (int i = 0; i < 5; ++i)
            AdvanceProgress(shapes);
        QCOMPARE(shapes.barTwips(), 8185);
        QCOMPARE(shapes.bar()->width(), 8185 / 15);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init() and cleanup()
// around every test.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
