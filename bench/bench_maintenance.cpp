// The maintenance work on generated data, each against its floor in the same
// run:
// - deleting 200,000 of 250,000 call reports in batches, against one guarded
//   DELETE on a copy without the synchronisation triggers; the longest batch
//   is reported, as other users wait for it;
// - compacting a 100,000-company database after 30% of its reports were
//   deleted, in place and by rewriting, against copying the file;
// - one synchronisation run from the maintenance screen, against the same
//   exchange called directly.
#include "BenchFiles.h"
#include "DataGenerator.h"
#include "Must.h"
#include "maintenance/FormMaintenance.h"
#include "maintenance/MaintenanceModule.h"
#include "shell/BackgroundTask.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/BlankDatabase.h"
#include "store/Database.h"
#include "store/DatabaseCompaction.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/OldRecordPurge.h"
#include "store/Replication.h"
#include "store/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include <sqlite3.h>
#include <unistd.h>

using namespace tavrel;

namespace {

// The same limit as the literal '2020-01-01' in the floor's DELETE; both must move together.
const QDate kPurgeBefore(2020, 1, 1);

// 250,000 call reports, 200,000 of them dated before the limit, in a file
// of 1,000 generated companies; and a copy without the triggers.
struct PurgeFiles
{
    // tracked is the file with its synchronisation triggers, untracked the copy without them.
    QString tracked, untracked;
};

const PurgeFiles& purgeFiles()
{
    // Statics: the folder and both files last until the process ends and are built on the first
    // call only.
    static QTemporaryDir dir;
    static PurgeFiles files;
    if (!files.tracked.isEmpty())
        return files;
    files.tracked = DataGenerator::temporaryHome(1000, 11) + QStringLiteral("/TAVREL.db");
    const QString made = dir.filePath(QStringLiteral("reports.db"));
    copyFresh(files.tracked, made);
    {
        Database db;
        must(db.open(made));
        Transaction t(db);
        // The generated call reports go first, so that the table holds exactly the 250,000 rows
        // inserted next.
        must(db.exec("DELETE FROM TABLE08"));
        // Every fifth row is dated from 2021 on (i = 5 gives 2021-01-06); the other 200,000 fall
        // within 2,899 days of 2012-01-01, all before 2020. NUMBER01 runs 1 to 1,000, so i = 1000
        // goes to company 1.
        must(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250000) INSERT INTO "
                     "TABLE08 (NUMBER01, TEXT01, TEXT03, DATE01, MEMO01) SELECT 1 + i % 1000, 'Company ' || (i % "
                     "1000), 'Ann', CASE WHEN i % 5 = 0 THEN date('2021-01-01', '+' || (i % 1500) || ' days') ELSE "
                     "date('2012-01-01', '+' || (i % 2900) || ' days') END, 'Visited and talked about the order "
                     "for next year.' FROM n"));
        must(t.commit());
    }
    // Both benchmarks then copy from the filled file, not the generated one.
    files.tracked = made;
    files.untracked = dir.filePath(QStringLiteral("untracked.db"));
    copyFresh(made, files.untracked);
    dropTriggersOn(files.untracked, QStringLiteral("TABLE08"));
    return files;
}

void BM_PurgeInBatches(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TAVREL.db"));
    qint64 longest = 0;
    OldRecordPurge::Counts deleted{};
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy each iteration, outside the timing, so every purge starts with the same
        // 200,000 old reports.
        copyFresh(purgeFiles().tracked, path);
        Database db;
        must(db.open(path));
        QElapsedTimer batch;
        state.ResumeTiming();
        // Started just before the purge; each progress call restarts it, taking the milliseconds
        // since the last call, so the first batch includes the purge's start-up.
        batch.start();
        QString error;
        must(OldRecordPurge::purge(
            db, kPurgeBefore,
            [&](OldRecordPurge::Phase, qint64, qint64) { longest = std::max(longest, batch.restart()); }, &deleted,
            &error));
    }
    state.counters["deleted"] = static_cast<double>(deleted[OldRecordPurge::CallReports]);
    state.counters["longest_batch_ms"] = static_cast<double>(longest);
}

// The floor: the same rows in one DELETE through the engine's own
// interface, on the copy without triggers.
void BM_FloorOneDelete(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TAVREL.db"));
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyFresh(purgeFiles().untracked, path);
        sqlite3* db = nullptr;
        must(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
        state.ResumeTiming();
        // BEGIN IMMEDIATE takes the write lock at once; the empty-date test matters because ''
        // sorts before any date and would otherwise be deleted.
        must(sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM TABLE08 WHERE DATE01 < '2020-01-01' AND DATE01 <> ''; ",
                          nullptr, nullptr, nullptr) == SQLITE_OK);
        // Read straight after the DELETE, before COMMIT: the rows that statement removed.
        deleted = sqlite3_changes(db);
        must(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
        state.PauseTiming();
        // Closing is outside the timing; only the transaction is measured.
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
}

// 100,000 generated companies with 30% of their call reports deleted.
const QString& thinnedDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("thinned.db"));
    copyFresh(DataGenerator::temporaryHome(100000, 5) + QStringLiteral("/TAVREL.db"), path);
    Database db;
    must(db.open(path));
    // Deletes rowids ending in 0, 1 or 2, three in ten: of rowids 1 to 10, rows 1, 2 and 10 go.
    must(db.exec("DELETE FROM TABLE08 WHERE rowid % 10 < 3"));
    return path;
}

void BM_Compact(benchmark::State& state)
{
    // Arg 0 compacts in place, Arg 1 by rewriting; the label below follows the same choice.
    const auto method = state.range(0) ? DatabaseCompaction::Method::Rewrite : DatabaseCompaction::Method::Automatic;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TAVREL.db"));
    // The backup file is written under Temp, which must exist first.
    must(QDir().mkpath(dir.filePath(QStringLiteral("Temp"))));
    DatabaseCompaction::Result result;
    for (auto _ : state) {
        state.PauseTiming();
        copyFresh(thinnedDatabase(), path);
        state.ResumeTiming();
        QString error;
        if (!DatabaseCompaction::compact(path, dir.filePath(QStringLiteral("Temp/TAVREL.bak")), method, &result,
                                         &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetLabel(state.range(0) ? "rewrite" : "in place");
    // Sizes from the last iteration's compaction.
    state.counters["before_MB"] = static_cast<double>(result.bytesBefore) / 1e6;
    state.counters["after_MB"] = static_cast<double>(result.bytesAfter) / 1e6;
}

// The floor: a copy of the file, on the disk.
void BM_FloorCopyFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.db"));
    for (auto _ : state) {
        state.PauseTiming();
        // Removed outside the timing, so that each timed copy writes a new file.
        QFile::remove(path);
        state.ResumeTiming();
        copyFresh(thinnedDatabase(), path);
    }
    state.counters["MB"] = static_cast<double>(QFileInfo(thinnedDatabase()).size()) / 1e6;
}

// A master of 10,000 companies, a replica of it in a home folder, and 2,000
// rows changed on each side.
struct SyncFiles
{
    QString home, master, replica;
};

SyncFiles prepareExchange(QTemporaryDir& dir)
{
    // The pristine pair is made once; each call only copies it into the caller's folder,
    // overwriting the last round.
    static QTemporaryDir made;
    static QString pristineMaster, pristineReplica;
    if (pristineMaster.isEmpty()) {
        pristineMaster = made.filePath(QStringLiteral("master.db"));
        pristineReplica = made.filePath(QStringLiteral("replica.db"));
        copyFresh(DataGenerator::temporaryHome(10000, 7) + QStringLiteral("/TAVREL.db"), pristineMaster);
        QString error;
        Database master;
        // Opened exclusively while the master is made replicable and its replica copied.
        must(master.open(pristineMaster, Database::OpenMode::Exclusive));
        must(Replication::makeReplicable(master, &error) && Replication::copyReplica(master, pristineReplica, &error));
    }
    // The replica lives in the home folder as home/TAVREL.db, the master apart as
    // server/TAVREL.db.
    SyncFiles f{dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("server/TAVREL.db")), {}};
    f.replica = f.home + QStringLiteral("/TAVREL.db");
    must(QDir().mkpath(f.home + QStringLiteral("/Temp")) && QDir().mkpath(dir.filePath(QStringLiteral("server"))));
    copyFresh(pristineMaster, f.master);
    copyFresh(pristineReplica, f.replica);
    // The master changes TEXT08 of rows 1 to 2,000 and the replica TEXT10 of rows 1,801 to 3,800,
    // so rows 1,801 to 2,000 change on both sides, in different columns.
    for (const auto& [path, column, first] :
         {std::tuple{f.master, "TEXT08", 1}, std::tuple{f.replica, "TEXT10", 1801}}) {
        Database db;
        must(db.open(path));
        must(db.exec(QStringLiteral("UPDATE TABLE01 SET %1 = 'changed ' || AUTONUMBER WHERE AUTONUMBER BETWEEN ? AND ?")
                         .arg(QLatin1String(column)),
                     {first, first + 1999}));
    }
    return f;
}

void BM_SynchroniseFromTheScreen(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's screen is deleted before its databases close and the home
        // folder changes.
        ScreenRegistry::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Databases::closeAll();
        StartUp::registerShellScreens();
        registerMaintenanceScreens();
        const SyncFiles f = prepareExchange(dir);
        HomeFolder::setCurrent(f.home);
        QString error;
        // The home databases are made sure of only after the home folder points at the new
        // replica.
        must(BlankDatabase::ensureHomeDatabases(&error));
        auto* screen = ScreenRegistry::instance().screenAs<FormMaintenance>(QStringLiteral("FormMaintenance"));
        must(screen != nullptr);
        screen->show();
        // Shows the synchronisation part of the screen before its source field is filled with the
        // master's path.
        screen->findChild<QPushButton*>(QStringLiteral("CommandShowSynchronize"))->click();
        screen->findChild<QLineEdit*>(QStringLiteral("TextDBNameFrom"))->setText(f.master);
        auto* status = screen->findChild<QLabel*>(QStringLiteral("LabelStatus"));
        state.ResumeTiming();
        // The timing runs from the click until the background tasks end and the status label is
        // hidden again, waiting in the event loop 10 ms at a time.
        screen->findChild<QPushButton*>(QStringLiteral("CommandSynchronize"))->click();
        BackgroundTask::waitForAll();
        while (!status->isHidden())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

void BM_FloorSynchroniseDirectly(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const SyncFiles f = prepareExchange(dir);
        state.ResumeTiming();
        QString error;
        // The same replica and master, with no progress callback; a failure skips the benchmark
        // with its error.
        if (!Replication::synchronise(f.replica, f.master, nullptr, &error))
            state.SkipWithError(qPrintable(error));
    }
}

} // namespace

// Fixed, small iteration counts, as each iteration first copies whole database files.
BENCHMARK(BM_PurgeInBatches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorOneDelete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compact)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorCopyFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SynchroniseFromTheScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorSynchroniseDirectly)->Unit(benchmark::kMillisecond)->Iterations(5);
