// The main menu as a user drives it: keys, entries, the administrator
// password, the hint frame, the web pages and closing the menu.
#include "Checked.h"
#include "ScreenDriver.h"
#include "office/Desktop.h"
#include "shell/FormMenu.h"
#include "shell/MessageBox.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramInfo.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/PasswordHash.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test starts a session, captures desktop launches, and records the menu's actions by name in
// m_actions instead of running them. It then shows the menu as the active window.
class TestFormMenu : public QObject, ScreenDriver
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    std::optional<ScopedDesktopHandOff> m_handOff;
    // The names of the actions in the order the menu ran them; tests compare them as a list or
    // joined with commas.
    QStringList m_actions;

    FormMenu* menu() { return ScreenRegistry::instance().screenAs<FormMenu>("FormMenu"); }

    // Makes the menu the screen that this driver's control lookups work on.
    QWidget* drivenScreen() override { return menu(); }

    // Reads TEXT02 of TABLE02 from the shared database, the column the passwords test writes the
    // hash into.
    QString storedHash()
    {
        Database db;
        checked(db.open(HomeFolder::sharedDatabasePath()));
        return db.scalar("SELECT TEXT02 FROM TABLE02").toString();
    }

    // Waits until the menu is the active window, so that key clicks reach it.
    void showMenu()
    {
        QVERIFY(ScreenRegistry::instance().show("FormMenu"));
        QVERIFY(QTest::qWaitForWindowActive(menu()));
    }

    // The field gets focus first, as a user would give it, and the text is then sent one key at a
    // time.
    void typePassword(const char* field, const QString& text)
    {
        auto* edit = control<QLineEdit>(field);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

private slots:
    // Each action lambda captures its own name, so running the action only appends that name to
    // m_actions.
    void init()
    {
        startSession();
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        m_actions.clear();
        StartUp::registerShellScreens();
        for (const char* action :
             {"OpenCompanies", "OpenArchive", "ShowReports", "ShowCompetition", "ShowImportSales", "ShowOutlook",
              "ShowPriceList", "ShowAllContacts", "ShowHelp", "ShowSupport", "ShowFields", "ShowExport",
              "ShowMaintenance", "ShowDelete", "ShowImport", "ShowMastertables"})
            ScreenRegistry::instance().registerAction(action, [this, action] { m_actions << action; });
        showMenu();
    }

    // The session ends while the recorder is still installed; the hand-off is removed last.
    void cleanup()
    {
        endSession();
        m_handOff.reset();
    }

    // Fixed texts of a fresh menu. Before unlocking, only FrameAdvanced1 is visible and the
    // password field Text1 is hidden.
    void labelsAndCaptions()
    {
        QCOMPARE(menu()->windowTitle(), QString("Main Menu"));
        QCOMPARE(control<QLabel>("LabelTitle")->text(), QString("Tavrel"));
        QCOMPARE(control<QLabel>("LabelBuild")->text(), QString("Build 100605A"));
        QCOMPARE(control<QLabel>("LabelVersion")->text(), QString("Version 7"));
        QCOMPARE(control<QLabel>("LabelSP")->text(), QString("Revision 2.0"));
        QCOMPARE(control<QPushButton>("CommandCompanies")->text(), QString("1. Companies"));
        QCOMPARE(control<QPushButton>("CommandMaintenance")->text(), QString("Maintenance and Replication"));
        QVERIFY(control<QGroupBox>("FrameAdvanced1")->isVisible());
        QVERIFY(!control<QGroupBox>("FrameAdvanced2")->isVisible());
        QVERIFY(!control<QLineEdit>("Text1")->isVisible());
        // A Temp folder must exist in the home folder by this point.
        QVERIFY(QFileInfo(m_home->file("Temp")).isDir());
    }

    // The major number gives the version, and minor.patch gives the revision. The revision is
    // empty whenever minor is 0, so 7.0.3 gets none even though its patch is 3.
    void versionLabels_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("major");
        QTest::addColumn<QString>("revision");
        QTest::newRow("7.2.0") << "7.2.0"
                               << "Version 7"
                               << "Revision 2.0";
        QTest::newRow("7.0.3") << "7.0.3"
                               << "Version 7"
                               << "";
        QTest::newRow("7.0.0") << "7.0.0"
                               << "Version 7"
                               << "";
        QTest::newRow("8.1.4") << "8.1.4"
                               << "Version 8"
                               << "Revision 1.4";
    }

    void versionLabels()
    {
        QFETCH(QString, version);
        QFETCH(QString, major);
        QFETCH(QString, revision);
        QCOMPARE(ProgramInfo::versionLabel(version), major);
        QCOMPARE(ProgramInfo::revisionLabel(version), revision);
    }

    // Digits on the main keyboard run the entry with that number. Keypad digits and 6 run nothing,
    // and 7 runs two actions in order.
    void digitKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("action");
        QTest::newRow("1") << int(Qt::Key_1) << false << "OpenCompanies";
        QTest::newRow("2") << int(Qt::Key_2) << false << "OpenArchive";
        QTest::newRow("3") << int(Qt::Key_3) << false << "ShowReports";
        QTest::newRow("4") << int(Qt::Key_4) << false << "ShowCompetition";
        QTest::newRow("5") << int(Qt::Key_5) << false << "ShowImportSales";
        QTest::newRow("6 does nothing") << int(Qt::Key_6) << false << "";
        QTest::newRow("7") << int(Qt::Key_7) << false << "OpenCompanies,ShowOutlook";
        QTest::newRow("8") << int(Qt::Key_8) << false << "ShowPriceList";
        QTest::newRow("9") << int(Qt::Key_9) << false << "ShowAllContacts";
        QTest::newRow("F1") << int(Qt::Key_F1) << false << "ShowHelp";
        QTest::newRow("keypad 1 does nothing") << int(Qt::Key_1) << true << "";
        QTest::newRow("keypad 9 does nothing") << int(Qt::Key_9) << true << "";
    }

    void digitKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(QString, action);
        // The key is sent to a button rather than to a text field, so it is the menu's key
        // handling that receives it.
        QTest::keyClick(control<QPushButton>("CommandReports"), Qt::Key(key),
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(m_actions.join(','), action);
        // Only "9. All Contacts" hands over to a screen that hides the menu.
        QCOMPARE(menu()->isVisible(), action != "ShowAllContacts");
    }

    // The three entries must run their registered actions in click order.
    void entriesRunTheirActions()
    {
        QTest::mouseClick(control<QPushButton>("CommandFields"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>("CommandManual"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>("CommandSupport"), Qt::LeftButton);
        QCOMPARE(m_actions, QStringList({"ShowFields", "ShowHelp", "ShowSupport"}));
        // An entry whose screen this version does not have says so.
        ScreenRegistry::instance().reset();
        StartUp::registerShellScreens();
        QTest::mouseClick(control<QPushButton>("CommandAllContacts"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList{"\"All Contacts\" is not available in this version of Tavrel."});
    }

    // The three links must reach the recorder in click order, as the URLs that ProgramInfo gives.
    void webPagesOpenInTheBrowser()
    {
        QTest::mouseClick(control<QPushButton>("CommandPresentation"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>("CommandFAQ"), Qt::LeftButton);
        QTest::mouseClick(control<QLabel>("LabelWebsite"), Qt::LeftButton);
        QCOMPARE(m_desktop.opened, QList<QUrl>({QUrl(ProgramInfo::quickStartPage()), QUrl(ProgramInfo::faqPage()),
                                                QUrl(ProgramInfo::website())}));
    }

    // Each failed hand-off must show its failure text as a message. The shown list is cleared
    // before every click, so each click must add exactly one message.
    void failedHandOffsAreShown()
    {
        m_desktop.failure = "xdg-open cannot be found.";
        for (const char* name : {"CommandPresentation", "CommandFAQ"}) {
            MessageBox::clearShown();
            QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
            QCOMPARE(MessageBox::shownTexts(), QStringList({"xdg-open cannot be found."}));
        }
        MessageBox::clearShown();
        QTest::mouseClick(control<QLabel>("LabelWebsite"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({"xdg-open cannot be found."}));
        // Cleared so that later tests hand on normally.
        m_desktop.failure.clear();
    }

    // The hint frame follows hover events, so each change is awaited with QTRY_. Moving to the top
    // centre of the menu hides the frame and takes the underline off the website link.
    void hintsFollowTheMouse()
    {
        auto* frame = control<QGroupBox>("FrameHelp");
        auto* label = control<QLabel>("LabelHelp");
        QCOMPARE(frame->title(), QString("Help"));
        QVERIFY(!frame->isVisible());
        QTest::mouseMove(control<QPushButton>("CommandCompanies"));
        QTRY_VERIFY(frame->isVisible());
        QCOMPARE(label->text(), QString("Current and active Companies. This is where active companies are stored."));
        QTest::mouseMove(control<QPushButton>("CommandSupport"));
        QTRY_COMPARE(label->text(), QString("Request technical support or contact Tavrel Software."));
        QTest::mouseMove(control<QLabel>("LabelWebsite"));
        QTRY_COMPARE(label->text(), QString("Go to Tavrel Software's website"));
        QVERIFY(control<QLabel>("LabelWebsite")->styleSheet().contains("underline"));
        QTest::mouseMove(menu(), QPoint(menu()->width() / 2, 5));
        QTRY_VERIFY(!frame->isVisible());
        QVERIFY(control<QLabel>("LabelWebsite")->styleSheet().contains("none"));
    }

    // Matching is exact and case-sensitive. An empty stored password is accepted only with an
    // empty entry.
    void passwords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "Lanterns"
                               << "Lanterns" << true;
        QTest::newRow("wrong") << "Lanterns"
                               << "Lamps" << false;
        QTest::newRow("wrong case") << "Lanterns"
                                    << "lanterns" << false;
        QTest::newRow("empty typed") << "Lanterns"
                                     << "" << false;
        QTest::newRow("empty stored, empty typed") << ""
                                                   << "" << true;
        QTest::newRow("empty stored, something typed") << ""
                                                       << "x" << false;
    }

    void passwords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Rows storing Lanterns use the password the session starts with. Other rows write their
        // own hash first, with the menu unloaded so that a new one is built when it is shown
        // again.
        if (stored != "Lanterns") {
            ScreenRegistry::instance().unload("FormMenu");
            // Deletes the unloaded menu now rather than on a later turn of the event loop, so
            // showMenu() builds a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Database db;
            QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
            // Only a hash of the stored password is written into TEXT02, the column storedHash()
            // reads.
            QVERIFY(db.exec("UPDATE TABLE02 SET TEXT02 = ?", {PasswordHash::hash(stored)}));
            QVERIFY(db.close());
            showMenu();
        }
        // Taken before anything is typed, so that the end of the test can show that entering a
        // password wrote nothing.
        const QString before = storedHash();
        QTest::mouseClick(control<QPushButton>("CommandSetup"), Qt::LeftButton);
        // CommandSetup must reveal Text1 as a masked, focused field.
        QVERIFY(control<QLineEdit>("Text1")->isVisible());
        QVERIFY(control<QLineEdit>("Text1")->hasFocus());
        QCOMPARE(control<QLineEdit>("Text1")->echoMode(), QLineEdit::Password);
        typePassword("Text1", typed);
        QTest::mouseClick(control<QPushButton>("CommandEnter"), Qt::LeftButton);
        QCOMPARE(menu()->isUnlocked(), accepted);
        QCOMPARE(control<QGroupBox>("FrameAdvanced2")->isVisible(), accepted);
        QCOMPARE(control<QGroupBox>("FrameAdvanced1")->isVisible(), !accepted);
        // A refusal clears the field and shows the red warning. Acceptance hides the field and
        // shows FrameAdvanced2, whose Master Tables entry then runs its action.
        if (!accepted) {
            QCOMPARE(control<QLabel>("LabelPassword")->text(), QString("INCORRECT PASSWORD"));
            QVERIFY(control<QLabel>("LabelPassword")->styleSheet().contains("red"));
            QCOMPARE(control<QLineEdit>("Text1")->text(), QString());
        } else {
            QVERIFY(!control<QLineEdit>("Text1")->isVisible());
            QTest::mouseClick(control<QPushButton>("CommandMastertables"), Qt::LeftButton);
            QCOMPARE(m_actions, QStringList({"ShowMastertables"}));
        }
        // Nothing is stored by entering a password, least of all the password.
        QCOMPARE(storedHash(), before);
        Database db;
        QVERIFY(db.open(HomeFolder::sharedDatabasePath()));
        // TEXT01 must stay empty; IFNULL makes a NULL read as an empty string.
        QCOMPARE(db.scalar("SELECT IFNULL(TEXT01, '') FROM TABLE02").toString(), QString());
    }

    // The menu is loaded while another connection holds an exclusive transaction. With a short
    // busy timeout of 100, unlocking reports the lock instead of waiting. After ROLLBACK and the
    // end of the short timeout, the same password unlocks.
    void passwordWorksOnceALockAtStartIsGone()
    {
        ScreenRegistry::instance().unload("FormMenu");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Databases::closeAll();
        std::optional<ScopedBusyTimeout> shortWait(std::in_place, 100);
        Database holder;
        QVERIFY(holder.open(HomeFolder::sharedDatabasePath()));
        QVERIFY(holder.exec("BEGIN EXCLUSIVE"));
        showMenu();
        QTest::mouseClick(control<QPushButton>("CommandSetup"), Qt::LeftButton);
        typePassword("Text1", "Lanterns");
        QTest::mouseClick(control<QPushButton>("CommandEnter"), Qt::LeftButton);
        QVERIFY(MessageBox::lastText().contains("in use by another user"));
        QVERIFY(!menu()->isUnlocked());
        QVERIFY(holder.exec("ROLLBACK"));
        // The short timeout is lifted before the retry.
        shortWait.reset();
        QTest::mouseClick(control<QPushButton>("CommandSetup"), Qt::LeftButton);
        typePassword("Text1", "Lanterns");
        QTest::mouseClick(control<QPushButton>("CommandEnter"), Qt::LeftButton);
        QVERIFY(menu()->isUnlocked());
    }

    // Digits typed into the focused password field stay in it as text, and no menu action runs.
    void digitsTypedIntoThePasswordStayThere()
    {
        QTest::mouseClick(control<QPushButton>("CommandSetup"), Qt::LeftButton);
        typePassword("Text1", "12");
        QCOMPARE(control<QLineEdit>("Text1")->text(), QString("12"));
        QVERIFY(m_actions.isEmpty());
    }

    // Changing needs the right current password first. Text2 then takes the new password and Text1
    // its repetition, and only a matching pair is stored.
    void changingThePassword()
    {
        QTest::mouseClick(control<QPushButton>("CommandSetup"), Qt::LeftButton);
        // Without the current password first.
        typePassword("Text1", "wrong");
        QTest::mouseClick(control<QPushButton>("CommandChange"), Qt::LeftButton);
        QCOMPARE(MessageBox::lastText(), QString("Please enter your current password first."));
        QVERIFY(!control<QLineEdit>("Text2")->isVisible());

        control<QLineEdit>("Text1")->clear();
        typePassword("Text1", "Lanterns");
        QTest::mouseClick(control<QPushButton>("CommandChange"), Qt::LeftButton);
        QVERIFY(control<QLabel>("LabelNew")->isVisible());
        QVERIFY(control<QLineEdit>("Text2")->isVisible());
        QVERIFY(!control<QPushButton>("CommandChange")->isVisible());
        QVERIFY(control<QLineEdit>("Text2")->hasFocus());
        QCOMPARE(control<QLineEdit>("Text1")->text(), QString());

        // A repetition that differs is refused and nothing is stored.
        typePassword("Text2", "N3w Pass");
        typePassword("Text1", "N3w pass");
        QTest::mouseClick(control<QPushButton>("CommandEnter"), Qt::LeftButton);
        QVERIFY(!menu()->isUnlocked());
        QCOMPARE(control<QLabel>("LabelPassword")->text(), QString("INCORRECT PASSWORD"));
        // The old hash still verifies, so the refused change stored nothing.
        QVERIFY(PasswordHash::verify(storedHash(), "Lanterns"));

        // Text1 is typed again without clearing it, because the refusal already emptied it.
        typePassword("Text1", "N3w Pass");
        QTest::mouseClick(control<QPushButton>("CommandEnter"), Qt::LeftButton);
        QVERIFY(menu()->isUnlocked());
        const QString hash = storedHash();
        // The stored value is an argon2id string that does not contain the new password, verifies
        // it, and no longer verifies Lanterns.
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(!hash.contains("N3w"));
        QVERIFY(PasswordHash::verify(hash, "N3w Pass"));
        QVERIFY(!PasswordHash::verify(hash, "Lanterns"));

        // The next time the menu is loaded it is locked, and only the new
        // password opens it.
        ScreenRegistry::instance().unload("FormMenu");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        showMenu();
        QVERIFY(!menu()->isUnlocked());
        QTest::mouseClick(control<QPushButton>("CommandSetup"), Qt::LeftButton);
        typePassword("Text1", "Lanterns");
        // Return in Text1 submits the entry just as CommandEnter does.
        QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Return);
        QVERIFY(!menu()->isUnlocked());
        typePassword("Text1", "N3w Pass");
        QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Return);
        QVERIFY(menu()->isUnlocked());
    }

    // Closing the menu must send exactly one end request through ProgramEnd.
    void closingEndsTheProgram()
    {
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        menu()->close();
        QCOMPARE(end.count(), 1);
    }

    void closingWhileMaintenanceIsVisibleKeepsRunning_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("maintenance") << "FormMaintenance";
        QTest::newRow("database size") << "FormDelete";
    }

    // While FormMaintenance or FormDelete is shown, unloading the menu requests no end. Once that
    // screen is unloaded, closing a new menu requests it again.
    void closingWhileMaintenanceIsVisibleKeepsRunning()
    {
        QFETCH(QString, screen);
        // A plain QWidget is registered under the screen's name, since only its being shown
        // matters here.
        ScreenRegistry::instance().registerScreen(screen, [] { return new QWidget; });
        QVERIFY(ScreenRegistry::instance().show(screen));
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        ScreenRegistry::instance().unload("FormMenu");
        QCOMPARE(end.count(), 0);
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormMenu"));
        // Once the stand-in is gone, closing the menu ends the program again.
        ScreenRegistry::instance().unload(screen);
        QVERIFY(ScreenRegistry::instance().show("FormMenu"));
        menu()->close();
        QCOMPARE(end.count(), 1);
    }

    void mapIsHiddenWhenTheMenuIsActivated()
    {
        // The factory returns this same widget, so the test can inspect it after show().
        auto* map = new QWidget;
        ScreenRegistry::instance().registerScreen("FormGoogleMaps", [map] { return map; });
        QVERIFY(ScreenRegistry::instance().show("FormGoogleMaps"));
        QVERIFY(map->isVisible());
        // Both calls are made so that the menu counts as active. The map must then become hidden,
        // which is awaited, and disabled.
        menu()->activateWindow();
        QApplication::setActiveWindow(menu());
        QTRY_VERIFY(!map->isVisible());
        QVERIFY(!map->isEnabled());
    }
};

QTEST_MAIN(TestFormMenu)
#include "tst_formmenu.moc"
