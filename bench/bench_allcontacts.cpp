// The all-contacts screen at 100,000 companies and 1,000,000 contacts: the
// list read again (what opening it from the main menu does), and a keystroke
// in its contact selector. The floor does the same work by the shortest
// route in the same run: the bare keyset query of the same contacts in the
// same order through the SQLite C API, and the first contact's row. The
// keyword search with its index against reading every contact's keywords.
#include "DataGenerator.h"
#include "contacts/AllContactsList.h"
#include "contacts/ContactsModule.h"
#include "contacts/FormContactsAll.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"
#include "store/SqliteStatement.h"
#include "store/TextSearchIndex.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

using namespace tavrel;

namespace {

constexpr int kCompanies = 100000;
constexpr qint64 kContacts = 1000000;

FormContactsAll* screen()
{
    static bool made = false;
    if (!made) {
        const QString home = DataGenerator::temporaryHome(kCompanies, 11, kContacts);
        ScreenRegistry::instance().reset();
        Databases::closeAll();
        HomeFolder::setCurrent(home);
        StartUp::registerShellScreens();
        registerContactScreens();
        made = true;
    }
    return ScreenRegistry::instance().screenAs<FormContactsAll>(QStringLiteral("FormContactsAll"));
}

void settle(benchmark::State& state)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

// Every contact of every active company, by first name, up to the first
// contact shown.
void BM_AllContactsOpen(benchmark::State& state)
{
    FormContactsAll* contacts = screen();
    for (auto _ : state) {
        settle(state);
        QString error;
        if (!contacts->Load(&error))
            qFatal("%s", qPrintable(error));
        benchmark::DoNotOptimize(contacts->firstName());
    }
    state.counters["contacts_listed"] = contacts->contacts()->recordCount();
}

void BM_AllContactsFloor(benchmark::State& state)
{
    screen();
    sqlite3* db = Databases::shared()->handle();
    const AllContactsList::Query all = AllContactsList::query(QString(), false, QString());
    const QByteArray keysSql = QByteArrayLiteral("SELECT TABLE03.rowid FROM TABLE01 INNER JOIN TABLE03 ON "
                                                 "TABLE01.AUTONUMBER = TABLE03.NUMBER01 WHERE TABLE01.TEXT20 = "
                                                 "'Company' ORDER BY TABLE03.TEXT02 COLLATE NOCASE, TABLE03.rowid");
    const QByteArray firstSql = all.sql.section(QStringLiteral(" WHERE "), 0, 0).toUtf8() + " WHERE TABLE03.rowid = ?";
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* first = nullptr;
    if (sqlite3_prepare_v2(db, keysSql.constData(), -1, &keys, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, firstSql.constData(), -1, &first, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    std::vector<qint64> ids;
    for (auto _ : state) {
        settle(state);
        ids.clear();
        while (sqlite3_step(keys) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(keys, 0));
        sqlite3_reset(keys);
        if (ids.empty())
            qFatal("no contact listed");
        sqlite3_bind_int64(first, 1, ids.front());
        if (sqlite3_step(first) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(first, 11));
        sqlite3_reset(first);
    }
    sqlite3_finalize(keys);
    sqlite3_finalize(first);
    state.counters["contacts_listed"] = static_cast<double>(ids.size());
}

// One letter typed into the contact selector, as the user starts a name.
void BM_AllContactsTypeAhead(benchmark::State& state)
{
    FormContactsAll* contacts = screen();
    QString error;
    if (!contacts->Load(&error))
        qFatal("%s", qPrintable(error));
    auto* select = contacts->findChild<QComboBox*>(QStringLiteral("DBComboSelect"));
    QLineEdit* typed = select->lineEdit();
    const QString letters = QStringLiteral("mar");
    int next = 0;
    for (auto _ : state) {
        if (next == 0) {
            state.PauseTiming();
            typed->clear();
            state.ResumeTiming();
        }
        QTest::keyClick(typed, letters.at(next).toLatin1());
        next = (next + 1) % letters.size();
    }
}

// The keyword search: every contact's keywords read (the scan), against the
// keyword index narrowing them first. Both give exactly the same contacts.
const char* const kWords[] = {"qzxv", "zeppelin", "newsletter"}; // absent, in 20 contacts, in a fifth

std::vector<qint64> keywordSearch(const QString& word, bool indexed)
{
    static bool prepared = false;
    screen();
    Database& db = *Databases::shared();
    if (!prepared) {
        // The rare word, in twenty contacts.
        if (!db.exec(QStringLiteral("UPDATE TABLE03 SET MEMO02 = MEMO02 || ', zeppelin club' WHERE rowid % 50000 = 7")))
            qFatal("%s", qPrintable(db.lastError()));
        TextSearchIndex index(db, TextSearchIndex::Target::contactKeywords());
        QString error;
        if (!index.bringUpToDate(&error))
            qFatal("%s", qPrintable(error));
        prepared = true;
    }
    const AllContactsList::Query query = AllContactsList::query(QString(), true, word, indexed);
    const QString keys = QStringLiteral("SELECT TABLE03.rowid FROM ") + query.sql.section(QStringLiteral(" FROM "), 1);
    SqliteStatement statement(db.handle(), keys);
    if (!statement.isValid() || !statement.bindAll(query.parameters))
        qFatal("%s", qPrintable(db.describe(statement.error())));
    std::vector<qint64> ids;
    while (statement.next())
        ids.push_back(statement.int64(0));
    return ids;
}

void BM_KeywordScan(benchmark::State& state)
{
    const QString word = QString::fromLatin1(kWords[state.range(0)]);
    // The rare word and the index are made before the timing.
    std::vector<qint64> found = keywordSearch(word, false);
    for (auto _ : state)
        found = keywordSearch(word, false);
    state.counters["found"] = static_cast<double>(found.size());
}

void BM_KeywordIndexed(benchmark::State& state)
{
    const QString word = QString::fromLatin1(kWords[state.range(0)]);
    std::vector<qint64> found = keywordSearch(word, true);
    for (auto _ : state)
        found = keywordSearch(word, true);
    if (found != keywordSearch(word, false))
        state.SkipWithError("the index found other contacts than the scan");
    state.counters["found"] = static_cast<double>(found.size());
}

} // namespace

BENCHMARK(BM_KeywordScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordIndexed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllContactsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllContactsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllContactsTypeAhead)->Unit(benchmark::kMicrosecond);
