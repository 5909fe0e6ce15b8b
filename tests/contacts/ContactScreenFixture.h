// What the contact screen's tests share: a fresh home with the company and
// contact screens registered, a fixed clock, a recording desktop, and the
// steps a user takes to reach the screen.
#pragma once

#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "compose/ComposeModule.h"
#include "contacts/ContactTexts.h"
#include "contacts/ContactsModule.h"
#include "contacts/FormContacts.h"
#include "office/Desktop.h"
#include "shell/FormHelp.h"
#include "shell/HintFrame.h"
#include "shell/IdleUpkeep.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenPrinter.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"
#include "store/Replication.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

#include <functional>
namespace tavrel::test {

// Notes what the screen looked like at the moment of the hand-off.
class WatchingDesktop : public RecordingDesktop
{
public:
    // Runs onOpen before passing the URL on to the recording desktop, so a test can see what the
    // screen showed while the hand-off was under way rather than after it returned.
    bool open(const QUrl& url, QString* error = nullptr) override
    {
        if (onOpen)
            onOpen();
        return RecordingDesktop::open(url, error);
    }
    // Left empty unless a test sets it; setUp clears it for each test because the desktop object
    // lives as long as the test class.
    std::function<void()> onOpen;
};

// Tests call setUp before each test and tearDown after it; setUp starts the session before fixing
// the clock and installing the desktop hand-off, and tearDown undoes them in reverse order.
class ContactScreenFixture : public ScreenDriver
{
protected:
    WatchingDesktop m_desktop;
    std::optional<ScopedDesktopHandOff> m_handOff;
    std::optional<ScopedClock> m_clock;
    // The day the fixed clock shows, at 9:30; dates and times that tests expect are built from it.
    const QDate m_today{2026, 12, 13};

    // Looked up by registered name on every call, so it returns whatever screen the registry holds
    // at that moment.
    FormContacts* screen() { return ScreenRegistry::instance().screenAs<FormContacts>("FormContacts"); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }

    QWidget* drivenScreen() override { return screen(); }

    Database& shared() { return *Databases::shared(); }

    // An empty telephone or telefax is stored as NULL, not as empty text. The key returned is the
    // highest AUTONUMBER in TABLE01, taken as the new row's. A failed insert only logs a warning,
    // and the key returned is then the highest one already there.
    qint64 addCompany(const QString& name, const QString& telephone = "0113 496 0000",
                      const QString& telefax = "0113 496 0001", const QString& person = "Ann Keller")
    {
        const bool added = shared().exec(
            "INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18, TEXT06, TEXT07, TEXT08, TEXT10, TEXT11, DATE03) "
            "VALUES (?, 'Company', ?, '12 Mill Lane', 'Unit 4', 'Leeds', ?, ?, '2024-05-02')",
            {name, person, telephone.isEmpty() ? QVariant() : QVariant(telephone),
             telefax.isEmpty() ? QVariant() : QVariant(telefax)});
        if (!added)
            qWarning("%s", qPrintable(shared().lastError()));
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }

    void addContact(qint64 company, const QVariant& first, const QVariant& last, const QVariant& eMail = {},
                    const QVariant& cellphone = {}, const QVariant& direct = {})
    {
        // First and last name joined by one space, so "Anna" and "Smith" give "Anna Smith"; a null
        // part becomes empty text, which leaves a leading or trailing space.
        const QVariant full = first.toString() + ' ' + last.toString();
        // QVERIFY returns only from this helper on failure, so the calling test carries on after
        // the failure is logged.
        QVERIFY(shared().exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT05, TEXT04, TEXT08, TEXT11, DATE03) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, '2025-03-04')",
                              {company, first, last, eMail, cellphone, direct, full}));
    }

    QVariant stored(const QString& first, const QString& column)
    {
        // The column name is pasted into the SQL text, not bound. The row is found by first name,
        // so a test must keep first names unique.
        return shared().scalar(QString("SELECT %1 FROM TABLE03 WHERE TEXT02 = ?").arg(column), {first});
    }

    // The company screen as the main menu opens it, then F3 there.
    void open()
    {
        // Each screen must be exposed before any key or mouse event is sent to it.
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        // F3 in the company screen's DBComboSelect should bring up the contact screen; the next
        // two lines check that it did.
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F3);
        QVERIFY(ScreenRegistry::instance().isVisible("FormContacts"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    QStringList listed()
    {
        QStringList names;
        // Reads column 0 of the list's model row by row, rather than what is drawn on screen.
        QAbstractItemModel* model = control<QListView>("DBListSelect")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    void clickContact(int row)
    {
        auto* list = control<QListView>("DBListSelect");
        // Clicks the centre of the row's rectangle, so the row has to be in view.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QString hint(const char* name) { return screen()->hints()->hintOf(control(name)); }

    void setUp()
    {
        startSession();
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        m_handOff.emplace(&m_desktop);
        // The desktop keeps its records between tests, so its opened URLs, mails, failure text and
        // callback are all reset here.
        m_desktop.opened.clear();
        m_desktop.mails.clear();
        m_desktop.failure.clear();
        m_desktop.onOpen = nullptr;
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerContactScreens();
        registerComposeScreens();
        // Sets TEXT03 on every TABLE02 row in the user database, not the shared one.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
        // Seeds three rows into MT09 and two into MT05 in the shared database, for each test.
        for (const char* title : {"Mr", "Mrs", "Dr"})
            QVERIFY(shared().exec("INSERT INTO MT09 (TEXT01) VALUES (?)", {QString(title)}));
        for (const char* occupation : {"Purchasing", "Owner"})
            QVERIFY(shared().exec("INSERT INTO MT05 (TEXT01) VALUES (?)", {QString(occupation)}));
    }

    void tearDown()
    {
        // The session ends while the hand-off and clock are still in place, and they are released
        // after it.
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }
};

} // namespace tavrel::test
