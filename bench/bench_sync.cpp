// One synchronisation of a replica with its master, 10,000 changed rows on
// each side, against the floor: the same rows written as plain updates, one
// transaction per file. Both at two sizes of master, ten times apart, to
// show that an exchange costs what changed and not what the master holds;
// and an exchange with nothing to do.
#include "DataGenerator.h"
#include "Must.h"
#include "store/Database.h"
#include "store/Replication.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include <sqlite3.h>

#include <unistd.h>

using namespace tavrel;

namespace {

constexpr int kChanged = 10000;

struct Files
{
    QString master, replica;
};

// A generated master of the given size and a replica of it, made once and
// copied for every run.
const Files& pristine(int companies)
{
    static QTemporaryDir dir;
    static std::map<int, Files> made;
    Files& files = made[companies];
    if (files.master.isEmpty()) {
        DataGenerator::Options options;
        options.home = dir.filePath(QStringLiteral("home-%1").arg(companies));
        options.companies = companies;
        options.seed = 3;
        QString error;
        if (!DataGenerator::fill(options, nullptr, &error))
            qFatal("%s", qPrintable(error));
        files.master = options.home + QStringLiteral("/TAVREL.db");
        files.replica = dir.filePath(QStringLiteral("replica-%1.db").arg(companies));
        Database master;
        must(master.open(files.master, Database::OpenMode::Exclusive));
        if (!Replication::makeReplicable(master, &error) || !Replication::copyReplica(master, files.replica, &error))
            qFatal("%s", qPrintable(error));
    }
    return files;
}

Files freshCopy(QTemporaryDir& dir, int companies)
{
    Files f{dir.filePath("TAVREL.db"), dir.filePath("replica.db")};
    QFile::remove(f.master);
    QFile::remove(f.replica);
    QFile::copy(pristine(companies).master, f.master);
    QFile::copy(pristine(companies).replica, f.replica);
    // On disk before the clock runs, so no commit waits for the copy's own
    // write-back.
    for (const QString& path : {f.master, f.replica}) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            ::fsync(file.handle());
    }
    return f;
}

// Each side changes its own column of 10,000 companies; a tenth of them overlap.
void change(const QString& path, const QString& column, int firstKey)
{
    Database db;
    must(db.open(path));
    Transaction t(db);
    must(db.exec(
        QStringLiteral("UPDATE TABLE01 SET %1 = 'changed ' || AUTONUMBER WHERE AUTONUMBER BETWEEN ? AND ?").arg(column),
        {firstKey, firstKey + kChanged - 1}));
    must(t.commit());
}

void BM_Synchronise(benchmark::State& state)
{
    QTemporaryDir dir;
    SyncReport report;
    for (auto _ : state) {
        state.PauseTiming();
        const Files f = freshCopy(dir, static_cast<int>(state.range(0)));
        change(f.master, "TEXT08", 1);
        change(f.replica, "TEXT10", 9001);
        state.ResumeTiming();
        QString error;
        if (!Replication::synchronise(f.replica, f.master, &report, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["sent"] = report.sent;
    state.counters["received"] = report.received;
    state.counters["exchange_ms"] = static_cast<double>(report.exchangeMilliseconds);
    state.counters["total_ms"] = static_cast<double>(report.totalMilliseconds);
    state.counters["master_MB"] = static_cast<double>(QFileInfo(dir.filePath("TAVREL.db")).size()) / 1e6;
}

// Both sides already up to date: the lock, opening both files and finding
// that nothing changed.
void BM_SynchroniseNothing(benchmark::State& state)
{
    QTemporaryDir dir;
    const Files f = freshCopy(dir, static_cast<int>(state.range(0)));
    QString error;
    SyncReport report;
    if (!Replication::synchronise(f.replica, f.master, &report, &error))
        state.SkipWithError(qPrintable(error));
    for (auto _ : state) {
        if (!Replication::synchronise(f.replica, f.master, &report, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["sent"] = report.sent;
    state.counters["received"] = report.received;
}

void BM_FloorPlainUpdates(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const Files f = freshCopy(dir, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        // The rows each side receives, written through the engine's own
        // interface without any bookkeeping, with the journal, flushes, cache
        // and memory map of the exchange.
        for (const auto& [path, column, first] :
             {std::tuple{f.replica, QString("TEXT08"), 1}, std::tuple{f.master, QString("TEXT10"), 9001}}) {
            Database db;
            must(db.open(path));
            must(db.exec("DROP TRIGGER IF EXISTS _sync_upd_TABLE01"));
            must(db.exec("PRAGMA journal_mode=DELETE"));
            must(db.exec("PRAGMA synchronous=FULL"));
            must(db.exec("PRAGMA cache_size=-131072"));
            must(db.exec("PRAGMA mmap_size=2147418112"));
            Transaction t(db);
            sqlite3_stmt* update = nullptr;
            const QByteArray sql =
                QStringLiteral("UPDATE TABLE01 SET %1 = ? WHERE AUTONUMBER = ?").arg(column).toUtf8();
            sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &update, nullptr);
            char text[32];
            for (int key = first; key < first + kChanged; ++key) {
                const int length = std::snprintf(text, sizeof text, "changed %d", key);
                sqlite3_bind_text(update, 1, text, length, SQLITE_STATIC);
                sqlite3_bind_int(update, 2, key);
                if (sqlite3_step(update) != SQLITE_DONE)
                    state.SkipWithError(sqlite3_errmsg(db.handle()));
                sqlite3_reset(update);
            }
            sqlite3_finalize(update);
            must(t.commit());
        }
    }
}

} // namespace

BENCHMARK(BM_Synchronise)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorPlainUpdates)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SynchroniseNothing)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(10);
