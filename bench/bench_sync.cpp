// One synchronisation of a replica with its master, 10,000 changed rows on
// each side, against the floor: the same rows written as plain updates, one
// transaction per file.
#include "DataGenerator.h"
#include "Database.h"
#include "Replication.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tavrel;

namespace {

constexpr int kCompanies = 30000;
constexpr int kChanged = 10000;

struct Files
{
    QString master, replica;
};

// A generated master and a replica of it, made once and copied for every run.
const Files& pristine()
{
    static QTemporaryDir dir;
    static Files files;
    if (files.master.isEmpty()) {
        DataGenerator::Options options;
        options.home = dir.filePath("home");
        options.companies = kCompanies;
        options.seed = 3;
        QString error;
        if (!DataGenerator::fill(options, nullptr, &error))
            qFatal("%s", qPrintable(error));
        files.master = dir.filePath("home/TAVREL.db");
        files.replica = dir.filePath("replica.db");
        Database master;
        master.open(files.master, Database::OpenMode::Exclusive);
        if (!Replication::makeReplicable(master, &error) || !Replication::copyReplica(master, files.replica, &error))
            qFatal("%s", qPrintable(error));
    }
    return files;
}

Files freshCopy(QTemporaryDir& dir)
{
    Files f{dir.filePath("TAVREL.db"), dir.filePath("replica.db")};
    QFile::remove(f.master);
    QFile::remove(f.replica);
    QFile::copy(pristine().master, f.master);
    QFile::copy(pristine().replica, f.replica);
    return f;
}

// Each side changes its own column of 10,000 companies; a tenth of them overlap.
void change(const QString& path, const QString& column, int firstKey)
{
    Database db;
    db.open(path);
    Transaction t(db);
    db.exec(
        QStringLiteral("UPDATE TABLE01 SET %1 = 'changed ' || AUTONUMBER WHERE AUTONUMBER BETWEEN ? AND ?").arg(column),
        {firstKey, firstKey + kChanged - 1});
    t.commit();
}

void BM_Synchronise(benchmark::State& state)
{
    QTemporaryDir dir;
    SyncReport report;
    for (auto _ : state) {
        state.PauseTiming();
        const Files f = freshCopy(dir);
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
}

void BM_FloorPlainUpdates(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const Files f = freshCopy(dir);
        state.ResumeTiming();
        // The rows each side receives, written without any bookkeeping.
        for (const auto& [path, column, first] :
             {std::tuple{f.replica, QString("TEXT08"), 1}, std::tuple{f.master, QString("TEXT10"), 9001}}) {
            Database db;
            db.open(path);
            db.exec("DROP TRIGGER IF EXISTS _sync_upd_TABLE01");
            Transaction t(db);
            QSqlQuery q(db.connection());
            q.prepare(QStringLiteral("UPDATE TABLE01 SET %1 = ? WHERE AUTONUMBER = ?").arg(column));
            for (int key = first; key < first + kChanged; ++key) {
                q.bindValue(0, QStringLiteral("changed %1").arg(key));
                q.bindValue(1, key);
                q.exec();
            }
            t.commit();
        }
    }
}

} // namespace

BENCHMARK(BM_Synchronise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorPlainUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);
