// What the composer's tests share: a fresh home with the screens registered,
// a fixed clock, a recording desktop and companies to write to.
#pragma once

#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "compose/ComposeModule.h"
#include "compose/FormWrite.h"
#include "compose/RichTextEditor.h"
#include "contacts/ContactsModule.h"
#include "office/Desktop.h"
#include "projects/ProjectsModule.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/RecordSet.h"

#include <QtTest>

namespace tavrel::test {

// Test classes inherit this next to QObject and call setUp from init and tearDown from cleanup;
// QtTest keeps one object for all test functions, so the members below outlive a single test and
// setUp has to reset them.
class ComposeFixture : public ScreenDriver
{
protected:
    // Holds what the composer hands to the desktop: tests read opened and mails, and put text into
    // failure to make the next hand-off fail with that message.
    RecordingDesktop m_desktop;
    // Emplaced with m_desktop in setUp and reset in tearDown, so the hand-off to the recording
    // desktop lasts one test function.
    std::optional<ScopedDesktopHandOff> m_handOff;
    // Set to m_today at 09:30 in setUp, so dates filed during a test compare equal to m_today.
    std::optional<ScopedClock> m_clock;
    const QDate m_today{2026, 12, 13};

    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    // Null when no composer is loaded; tests use that to check that none was opened or that a
    // closed one has been deleted.
    FormWrite* composer() { return qobject_cast<FormWrite*>(ScreenRegistry::instance().loaded("FormWrite")); }
    Database& shared() { return *Databases::shared(); }

    // Inserts one company and returns its key. An empty preamble goes in as null, not as an empty
    // string, and frequency and last visit stay null unless given. TEXT21 starts as 'Meeting on
    // Friday', which the call-report tests expect Go on a meeting to clear on the screen.
    qint64 addCompany(const QString& name, const QString& salesPerson = "Ann Keller", const QVariant& frequency = {},
                      const QVariant& lastVisit = {}, const QString& preamble = {})
    {
        // A failed insert only warns; the test then fails on its own later checks.
        if (!shared().exec(
                "INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18, TEXT17, TEXT13, NUMBER01, DATE01, MEMO02, "
                "TEXT21) VALUES (?, 'Company', ?, 'Distributor', 'North', ?, ?, ?, 'Meeting on Friday')",
                {name, salesPerson, frequency, lastVisit, preamble.isEmpty() ? QVariant() : QVariant(preamble)}))
            qWarning("%s", qPrintable(shared().lastError()));
        // The largest AUTONUMBER is taken as the key of the row just inserted.
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }

    void openCompanies()
    {
        // A failed QVERIFY returns from this helper, not from the calling test, which goes on.
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
    }

    // Key and name are read from the companies screen at this moment, so moving that screen
    // afterwards does not change the request.
    ComposeRequest requestFor(ComposeRequest::Kind kind, const QString& opening = {})
    {
        ComposeRequest r;
        r.kind = kind;
        r.companyKey = companies()->companyKey();
        r.companyName = companies()->companyName();
        r.salesPerson = "Ann Keller";
        r.firstName = "Anna";
        r.lastName = "Smith";
        r.to = "anna@acme.example";
        r.openingText = opening;
        return r;
    }

    FormWrite* open(const ComposeRequest& request)
    {
        FormWrite* w = openComposer(request);
        // A composer that never becomes exposed only warns; the pointer is still returned.
        if (w && !QTest::qWaitForWindowExposed(w))
            qWarning("composer not shown");
        return w;
    }

    // The table name is pasted into the SQL text, so only fixed names from the tests go here.
    int rows(const char* table) { return shared().scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt(); }

    void setUp()
    {
        startSession();
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        m_handOff.emplace(&m_desktop);
        // Cleared by hand because m_desktop still holds what the previous test function recorded.
        m_desktop.opened.clear();
        m_desktop.mails.clear();
        m_desktop.failure.clear();
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerContactScreens();
        registerProjectScreens();
        registerComposeScreens();
        // No WHERE clause, so every row of the user's TABLE02 gets 'All Companies'; the signature
        // test relies on this.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }

    void tearDown()
    {
        // The session ends while the fixed clock and the recording desktop are still in place;
        // both are released after it.
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }
};

} // namespace tavrel::test
