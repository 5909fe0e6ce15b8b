/*
 * Builds the session the report-list tests run in, and gives them helpers that insert companies
 * and reports straight into the shared database and read stored memos back. start() must succeed
 * before any helper touches the database or a screen. stop() ends the session before it releases
 * the desktop hand-off and then the clock. The insert helpers return row keys, so a test can later
 * check exactly the rows it made.
 */
#pragma once

// What the tests of the report lists share: a fresh home with companies, a
// fixed clock, scripted message boxes and a recording desktop.
#include "Checked.h"
#include "ScreenDriver.h"
#include "activities/ActivitiesModule.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "office/Desktop.h"
#include "office/ZipArchive.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace tavrel::test {

class ReportFixture : public ScreenDriver
{
protected:
    // Records the documents and mails the screens hand to the desktop; start() replaces it, so
    // counts begin at zero in each test.
    RecordingDesktop m_desktop;
    // Made in start() only once the session is valid, and reset in stop().
    std::optional<ScopedDesktopHandOff> m_handOff;
    std::optional<ScopedClock> m_clock;

    // Returns false as soon as the session's home is invalid, before the clock, desktop or screens
    // are set up. Otherwise it returns whether the final update of the user database succeeded.
    bool start()
    {
        startSession();
        if (!m_home->isValid())
            return false;
        m_clock.emplace(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        // Assigned before the hand-off is made, so nothing recorded in an earlier test carries
        // over.
        m_desktop = RecordingDesktop();
        m_handOff.emplace(&m_desktop);
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerActivityScreens();
        // Writes the same text that UserSettings::allCompanies() returns into TEXT03 of every
        // TABLE02 row.
        return Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'");
    }

    void stop()
    {
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }

    static Database& shared() { return *Databases::shared(); }

    // Inserts an active company (state "Company") and returns its key, looked up by name, so names
    // must differ within one test.
    static qint64 addCompany(const QString& name, const QString& person = QStringLiteral("Ann Keller"))
    {
        checked(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18) VALUES (?, 'Company', ?)", {name, person}));
        return shared().scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = ?", {name}).toLongLong();
    }

    // Inserts a report for a company key and name and returns its rowid. The third value goes into
    // TEXT03 for TABLE08 and into TEXT07 for any other table, where the correspondence tests put
    // the method, such as EMAIL or LETTER.
    static qint64 addReport(const QString& table, qint64 key, const QString& name, const QString& date,
                            const QString& memo, const QString& third = QStringLiteral("Ann Keller"))
    {
        const QString column = table == QLatin1String("TABLE08") ? "TEXT03" : "TEXT07";
        checked(shared().exec(
            QString("INSERT INTO %1 (NUMBER01, TEXT01, %2, DATE01, MEMO01) VALUES (?, ?, ?, ?, ?)").arg(table, column),
            {key, name, third, date, memo}));
        // last_insert_rowid() belongs to the connection, so it names the row just inserted through
        // shared().
        return shared().scalar("SELECT last_insert_rowid()").toLongLong();
    }

    static QString memo(const QString& table, qint64 rowId)
    {
        // The table name is spliced into the SQL text; only the row id is bound.
        return shared().scalar(QString("SELECT MEMO01 FROM %1 WHERE rowid = ?").arg(table), {rowId}).toString();
    }

    static FormCompanies* companies()
    {
        return ScreenRegistry::instance().screenAs<FormCompanies>(QStringLiteral("FormCompanies"));
    }

    // Opens the company list on the named company, then runs the procedure.
    static bool openFor(const QString& company, const QString& procedure)
    {
        // Fails before the procedure runs if the list will not open or the named company cannot be
        // made current.
        if (!ScreenRegistry::instance().run(QStringLiteral("OpenCompanies")) || !companies()->makeCurrent(company))
            return false;
        if (!ScreenRegistry::instance().run(procedure))
            return false;
        // Keys go where a real keyboard sends them: the active window's focus.
        return activate(ScreenRegistry::instance().loaded(ModuleButtons::screenOf(procedure)));
    }

    // Reads one entry of a .docx zip, such as word/document.xml. On failure it logs the error and
    // returns empty data, so the caller's contains() checks fail.
    static QByteArray docxPart(const QString& path, const QString& name)
    {
        QByteArray data;
        QString error;
        if (!ZipArchive::readEntry(path, name, &data, &error))
            qWarning("%s", qPrintable(error));
        return data;
    }
};

} // namespace tavrel::test
