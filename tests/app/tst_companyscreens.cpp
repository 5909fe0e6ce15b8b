// The screens of one company side by side, as the program registers them:
// each takes the company screen's place and size, and long names shorten or
// wrap instead of widening the window.
#include "ScreenDriver.h"
#include "app/Subsystems.h"
#include "shell/IdleUpkeep.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestCompanyScreens : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;

    Database& shared() { return *Databases::shared(); }
    QWidget* companies() { return ScreenRegistry::instance().loaded("FormCompanies"); }

private slots:
    void init()
    {
        startSession();
        m_clock.emplace(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        registerSubsystems();
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }
    void cleanup()
    {
        IdleUpkeep::instance().reset();
        endSession();
        m_clock.reset();
    }

    void eachScreenTakesTheCompanyScreensSize_data()
    {
        QTest::addColumn<QString>("procedure");
        for (const char* p : {"ShowContacts", "ShowActivities", "ShowProjects", "ShowCompetitors", "ShowAttachments",
                              "ShowCallReports"})
            QTest::newRow(p) << QString(p);
    }

    void eachScreenTakesTheCompanyScreensSize()
    {
        QFETCH(QString, procedure);
        // Names far longer than any screen: a company's and a contact's.
        const QString company = QString("Very Long Company Name ").repeated(10).trimmed() + " Ltd";
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT02) VALUES (?, 'Company', '1001')", {company}));
        const qint64 key = shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
        QVERIFY(shared().exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT11, DATE03) VALUES (?, 'Anna', ?, "
                              "?, '2025-03-04')",
                              {key, QString("Lastname").repeated(37), "Anna " + QString("Lastname").repeated(37)}));
        QVERIFY(
            shared().exec("INSERT INTO TABLE09 (NUMBER01, TEXT01, TEXT07, DATE01, MEMO01) VALUES (?, ?, 'EMAIL', "
                          "'2026-12-01', ?)",
                          {key, company, "To: " + QString("someone.with.a.long.address@example.com; ").repeated(20)}));
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QWidget* list = companies();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const QSize size = list->size();
        // The company screen keeps its size whatever its names; a display of
        // 1024 by 768 shows it whole.
        QVERIFY2(size.width() <= 1000 && size.height() <= 720,
                 qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(ScreenRegistry::instance().run(procedure));
        QWidget* screen = ScreenRegistry::instance().loaded(ModuleButtons::screenOf(procedure));
        QVERIFY(screen && screen->isVisible());
        for (int tick = 0; tick < 3; ++tick)
            QTest::qWait(120); // the screens' timers fill their captions and labels
        QCOMPARE(screen->size(), size);
        // A hint naming the company or the contact wraps.
        for (const char* hinted : {"DBComboSelect", "TEXT04", "CommandExcel", "CommandSummary", "CommandSearch"})
            if (QWidget* control = screen->findChild<QWidget*>(hinted); control && control->isVisible())
                QTest::mouseMove(control);
        QTest::qWait(50);
        // Nothing on it asks for more room than that.
        QVERIFY2(screen->minimumSizeHint().width() <= size.width(),
                 qPrintable(QString::number(screen->minimumSizeHint().width())));
        QVERIFY2(screen->minimumSizeHint().height() <= size.height(),
                 qPrintable(QString::number(screen->minimumSizeHint().height())));
    }

    // With the program's own registration, every function key of a company's
    // screens reaches its screen or says plainly that this version has none.
    void everyFunctionKeyReachesAScreenOrSaysSo()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20) VALUES ('Acme Ltd', 'Company')"));
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        for (const RecordScreen::Navigation& n : RecordScreen::navigation()) {
            MessageBox::clearShown();
            const QString procedure = QString::fromLatin1(n.action);
            QWidget* from = ScreenRegistry::instance().loaded("FormCompanies");
            QVERIFY(ScreenRegistry::instance().show("FormCompanies"));
            ModuleButtons::show("ShowCompanies");
            QTest::keyClick(from->findChild<QComboBox*>("DBComboSelect"), Qt::Key(n.key));
            const QString screen = ModuleButtons::screenOf(procedure);
            if (ModuleButtons::isAvailable(procedure)) {
                // The sales figures of a database without them say so and go back.
                if (screen == "FormSalesFigures")
                    QCOMPARE(MessageBox::shownTexts(),
                             QStringList{"Your sales figures have not been imported correctly."});
                else
                    QVERIFY2(ScreenRegistry::instance().isVisible(screen), qPrintable(screen));
            } else {
                QCOMPARE(MessageBox::shownTexts(),
                         QStringList{ModuleButtons::notAvailable(ModuleButtons::titleOf(procedure))});
            }
        }
    }

    // A half-typed visit frequency is checked before a function key leaves
    // the company screen, while the user still sees the field.
    void aHalfTypedVisitFrequencyKeepsTheCompanyScreen_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F3") << int(Qt::Key_F3);
        QTest::newRow("F5") << int(Qt::Key_F5);
    }

    void aHalfTypedVisitFrequencyKeepsTheCompanyScreen()
    {
        QFETCH(int, key);
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, NUMBER01) VALUES ('Acme Ltd', 'Company', 30)"));
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QWidget* list = companies();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTest::mouseClick(list->findChild<QPushButton*>("CommandEdit"), Qt::LeftButton);
        auto* frequency = list->findChild<QLineEdit*>("NUMBER01");
        frequency->setFocus();
        frequency->selectAll();
        QTest::keyClicks(frequency, "7.");
        QTest::keyClick(frequency, Qt::Key(key));
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Please enter a number"});
        QVERIFY(list->isVisible());
        QVERIFY(!ScreenRegistry::instance().isVisible("FormContacts"));
        QVERIFY(!ScreenRegistry::instance().isVisible("FormProjects"));
        QCOMPARE(frequency->text(), QString("7."));
    }

    // Should the company screen be behind another with such a value, the
    // message says where the field is, and the company screen comes forward.
    void aHalfTypedVisitFrequencyBehindAnotherScreenIsNamed()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, NUMBER01) VALUES ('Acme Ltd', 'Company', 30), "
                              "('Birch Foods', 'Company', 30)"));
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QWidget* list = companies();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTest::mouseClick(list->findChild<QPushButton*>("CommandEdit"), Qt::LeftButton);
        QVERIFY(ScreenRegistry::instance().run("ShowProjects"));
        QWidget* projects = ScreenRegistry::instance().loaded("FormProjects");
        QVERIFY(projects && projects->isVisible() && !list->isVisible());
        list->findChild<QLineEdit*>("NUMBER01")->setText("7.");
        auto* picker = projects->findChild<QComboBox*>("DBComboSelect");
        picker->setFocus();
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, "Birch");
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{"The visit frequency of Acme Ltd on the company screen is not a number. Please enter a "
                             "number there."});
        QTRY_VERIFY(list->isVisible());
        QTRY_VERIFY(!ScreenRegistry::instance().isLoaded("FormProjects"));
    }
};

QTEST_MAIN(TestCompanyScreens)
#include "tst_companyscreens.moc"
