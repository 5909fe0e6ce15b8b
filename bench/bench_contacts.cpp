// The contact screen at 100,000 companies and 1,000,000 contacts: from the
// company list opened to the first contact of its current company listed,
// with the contact screen's company picker over the same list. The floor
// does the same work by the shortest route in the same run: the company
// screen's own refresh (no contact screen loaded) and the bare keyset query
// of the contacts through the SQLite C API.
#include "DataGenerator.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "contacts/ContactsModule.h"
#include "contacts/FormContacts.h"
#include "shell/IdleUpkeep.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

using namespace tavrel;

namespace {

constexpr int kCompanies = 100000;
constexpr qint64 kContacts = 1000000;

FormCompanies* companyScreen()
{
    static bool made = false;
    if (!made) {
        const QString home = DataGenerator::temporaryHome(kCompanies, 11, kContacts);
        ScreenRegistry::instance().reset();
        Databases::closeAll();
        HomeFolder::setCurrent(home);
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerContactScreens();
        made = true;
    }
    return ScreenRegistry::instance().screenAs<FormCompanies>(QStringLiteral("FormCompanies"));
}

FormContacts* contactScreen()
{
    return qobject_cast<FormContacts*>(ScreenRegistry::instance().loaded(QStringLiteral("FormContacts")));
}

// What the event loop does between two user actions; outside the timings,
// so that posted events do not pile up over the iterations.
void settle(benchmark::State& state)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

void unloadContacts()
{
    ScreenRegistry::instance().unload(QStringLiteral("FormContacts"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first contact as the list shows it.
QString firstListed()
{
    FormContacts* contacts = contactScreen();
    if (!contacts)
        qFatal("the contact screen did not open");
    QAbstractItemModel* list = contacts->findChild<QListView*>(QStringLiteral("DBListSelect"))->model();
    if (list->rowCount() == 0 || !contacts->contacts()->hasCurrent())
        qFatal("no contact listed");
    return list->index(0, 0).data().toString();
}

// What is timed: the company screen brought up to date, then F3 to the
// first contact listed.
void openContactsFrom(benchmark::State& state, FormCompanies* companies)
{
    settle(state);
    companies->OpenCompanies();
    if (!ModuleButtons::show(QStringLiteral("ShowContacts")))
        qFatal("ShowContacts failed");
    benchmark::DoNotOptimize(firstListed());
}

void count(benchmark::State& state, FormCompanies* companies)
{
    state.counters["companies"] = companies->companies()->recordCount();
    if (FormContacts* contacts = contactScreen()) {
        state.counters["contacts_listed"] = contacts->contacts()->recordCount();
        state.counters["picker_rows"] = contacts->findChild<QComboBox*>(QStringLiteral("DBComboSelect"))->count();
    }
}

// The contact screen made anew each time, as the first F3 of a session.
void BM_ContactScreenFirstOpen(benchmark::State& state)
{
    FormCompanies* companies = companyScreen();
    for (auto _ : state) {
        state.PauseTiming();
        unloadContacts();
        state.ResumeTiming();
        openContactsFrom(state, companies);
    }
    count(state, companies);
}

// The user read the company screen for a few seconds before F3: the idle
// upkeep made the contact screen meanwhile (outside the timing), so F3 shows
// it and runs its Load.
void BM_ContactScreenAfterPause(benchmark::State& state)
{
    FormCompanies* companies = companyScreen();
    IdleUpkeep& upkeep = IdleUpkeep::instance();
    upkeep.setQuietPeriod(0);
    static const bool registered = [] {
        registerContactUpkeep();
        return true;
    }();
    Q_UNUSED(registered);
    for (auto _ : state) {
        state.PauseTiming();
        unloadContacts();
        companies->OpenCompanies();
        upkeep.tick();
        if (!contactScreen())
            qFatal("the contact screen was not made ahead");
        state.ResumeTiming();
        openContactsFrom(state, companies);
    }
    count(state, companies);
}

// The contact screen already loaded: activated again, its Load re-run.
void BM_ContactScreenActivate(benchmark::State& state)
{
    FormCompanies* companies = companyScreen();
    companies->OpenCompanies();
    ModuleButtons::show(QStringLiteral("ShowContacts"));
    for (auto _ : state) {
        openContactsFrom(state, companies);
    }
    count(state, companies);
}

// The floor: the company screen's own refresh, then the contacts' row ids
// in the list's order, and the first contact's row.
void BM_Floor(benchmark::State& state)
{
    FormCompanies* companies = companyScreen();
    unloadContacts();
    sqlite3* db = Databases::shared()->handle();
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* first = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM TABLE03 WHERE NUMBER01=? ORDER BY TEXT02 COLLATE NOCASE", -1, &keys,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT * FROM TABLE03 WHERE rowid = ?", -1, &first, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    std::vector<qint64> ids;
    for (auto _ : state) {
        settle(state);
        companies->OpenCompanies();
        ids.clear();
        sqlite3_bind_int64(keys, 1, companies->companyKey());
        while (sqlite3_step(keys) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(keys, 0));
        sqlite3_reset(keys);
        if (ids.empty())
            qFatal("no contact listed");
        sqlite3_bind_int64(first, 1, ids.front());
        if (sqlite3_step(first) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(first, 2));
        sqlite3_reset(first);
    }
    sqlite3_finalize(keys);
    sqlite3_finalize(first);
    state.counters["companies"] = companies->companies()->recordCount();
    state.counters["contacts_listed"] = static_cast<double>(ids.size());
}

} // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactScreenActivate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactScreenFirstOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactScreenAfterPause)->Unit(benchmark::kMillisecond);
