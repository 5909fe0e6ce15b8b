// Moving 10,000 of 100,000 companies from one sales person to another with
// the master tables' find & replace, against the floor: the same UPDATE
// through the engine's own interface on a copy without the synchronisation
// triggers.
#include "BenchFiles.h"
#include "DataGenerator.h"
#include "Must.h"
#include "companies/NameReplacement.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

using namespace tavrel;

namespace {

struct Files
{
    // tracked keeps the database's triggers; untracked is a copy of it after dropTriggersOn
    // removed those on TABLE01, so the floor's UPDATE does no synchronisation work.
    QString tracked, untracked;
};

// Every tenth company belongs to the sales person who leaves.
const Files& files()
{
    static QTemporaryDir dir;
    static Files made;
    // Both files are made on the first call only: a non-empty tracked path means they exist. The
    // static QTemporaryDir holds them for the life of the process.
    if (!made.tracked.isEmpty())
        return made;
    made.tracked = dir.filePath(QStringLiteral("tracked.db"));
    made.untracked = dir.filePath(QStringLiteral("untracked.db"));
    copyFresh(DataGenerator::temporaryHome(100000, 5) + QStringLiteral("/TAVREL.db"), made.tracked);
    {
        Database db;
        must(db.open(made.tracked));
        // rowid % 10 = 0 picks rows 10, 20, 30 and so on, so every tenth row gets the leaving
        // name.
        must(db.exec("UPDATE TABLE01 SET TEXT18 = 'Leaving Person' WHERE rowid % 10 = 0"));
        // Any other row that already carried the name is moved off it, so only the tenth rows
        // match 'Leaving Person'.
        must(db.exec("UPDATE TABLE01 SET TEXT18 = 'Staying Person' WHERE rowid % 10 <> 0 AND TEXT18 = 'Leaving "
                     "Person'"));
    }
    // Copied after both edits, so the two files hold the same rows and differ only in their
    // triggers.
    copyFresh(made.tracked, made.untracked);
    dropTriggersOn(made.untracked, QStringLiteral("TABLE01"));
    return made;
}

void BM_ReplaceSalesPerson(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TAVREL.db"));
    int changed = 0;
    for (auto _ : state) {
        // Copying and opening are left out of the timing; each pass starts from the unchanged
        // tracked file, so every pass replaces the same rows instead of finding none after the
        // first.
        state.PauseTiming();
        copyFresh(files().tracked, path);
        Database db;
        must(db.open(path));
        state.ResumeTiming();
        QString error;
        if (!NameReplacement::replace(db, ReplacedName::SalesPerson, QStringLiteral("Leaving Person"),
                                      QStringLiteral("New Person"), &changed, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["changed"] = changed;
}

void BM_FloorPlainUpdate(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TAVREL.db"));
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyFresh(files().untracked, path);
        sqlite3* db = nullptr;
        must(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
        state.ResumeTiming();
        // The transaction is left open after the UPDATE, so sqlite3_changes reads the UPDATE's row
        // count before COMMIT; BEGIN itself changes no rows.
        must(sqlite3_exec(db,
                          "BEGIN IMMEDIATE; UPDATE TABLE01 SET TEXT18 = 'New Person' WHERE TEXT18 = 'Leaving Person';",
                          nullptr, nullptr, nullptr) == SQLITE_OK);
        changed = sqlite3_changes(db);
        must(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
        // Closing is untimed, as opening was.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["changed"] = changed;
}

} // namespace

// A fixed five iterations each, since every pass copies the whole file first.
BENCHMARK(BM_ReplaceSalesPerson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorPlainUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);
