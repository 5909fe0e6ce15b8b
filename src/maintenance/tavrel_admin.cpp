// tavrel-admin: replica creation, synchronisation, checks and the upkeep of
// database files, for administrators who schedule them.
#include "store/BlankCompanies.h"
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseCompaction.h"
#include "store/DatabaseRecovery.h"
#include "store/HomeLock.h"
#include "store/MasterLock.h"
#include "store/OldRecordPurge.h"
#include "store/Replication.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <list>

using namespace tavrel;

namespace {

// Writes the text in the local 8-bit encoding, followed by a newline. Every message of the tool
// goes out this way: results to stdout and errors to stderr.
void say(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

// Prints every command form and returns 2, the exit code for a command line that cannot be used.
// This is kept apart from 1, which the commands return when their work fails.
int usage()
{
    say(stderr, QStringLiteral("Usage:\n"
                               "  tavrel-admin make-replica --master PATH --replica PATH\n"
                               "  tavrel-admin sync --master PATH --replica PATH\n"
                               "  tavrel-admin check PATH\n"
                               "  tavrel-admin unlock --master PATH\n"
                               "  tavrel-admin compact PATH\n"
                               "  tavrel-admin backup PATH TARGET\n"
                               "  tavrel-admin purge PATH --before YYYY-MM-DD\n"
                               "  tavrel-admin remove-blanks PATH\n"
                               "  tavrel-admin recover DAMAGED NEW"));
    return 2;
}

// Returns the argument right after the named flag, or an empty string when the flag is absent or
// is the last argument. For example, sync --master a --replica gives master a and an empty
// replica, so main falls back to usage.
QString option(const QStringList& args, const QString& name)
{
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

int makeReplica(const QString& master, const QString& replica)
{
    QString error, backup;
    // On success, backup may name a copy of a file that was already at the replica path. When it
    // stays empty, nothing is reported about it.
    if (!Replication::createReplica(master, replica, &error, &backup)) {
        say(stderr, QStringLiteral("tavrel-admin: %1").arg(error));
        return 1;
    }
    if (!backup.isEmpty())
        say(stdout, QStringLiteral("The earlier file was kept as %1").arg(backup));
    say(stdout, QStringLiteral("A replica has been created at location %1.").arg(replica));
    return 0;
}

int synchronise(const QString& master, const QString& replica)
{
    SyncReport report;
    QString error;
    // Replication::synchronise takes the replica first and the master second, the reverse of this
    // function's parameters.
    if (!Replication::synchronise(replica, master, &report, &error)) {
        say(stderr, QStringLiteral("tavrel-admin: %1").arg(error));
        return 1;
    }
    // A non-empty note from the report is printed before the row counts.
    if (!report.note.isEmpty())
        say(stdout, report.note);
    say(stdout, QStringLiteral("sent %1 rows, received %2 rows, %3 conflicts")
                    .arg(report.sent)
                    .arg(report.received)
                    .arg(report.conflicts));
    return 0;
}

// A file in a Tavrel home folder is worked on only while no Tavrel runs
// there; the folder stays locked until tavrel-admin ends.
bool lockHomeFolders(const QStringList& paths, std::list<HomeLock>* locks)
{
    // Folders are collected first without repeats, so a master and a replica in the same folder
    // lead to one lock, not two.
    QStringList folders;
    for (const QString& path : paths) {
        // absolutePath is the folder that holds the file, not the file itself.
        const QString folder = QFileInfo(path).absolutePath();
        // Folders that HomeLock does not recognise as home folders are left unlocked.
        if (!folders.contains(folder) && HomeLock::isHomeFolder(folder))
            folders << folder;
    }
    for (const QString& folder : std::as_const(folders)) {
        QString error;
        // std::list keeps every HomeLock in place as more are added, so locks already acquired are
        // never moved. The first folder that cannot be locked ends the loop with false, and the
        // locks taken before it stay in *locks.
        if (!locks->emplace_back().acquire(folder, &error)) {
            say(stderr, QStringLiteral("tavrel-admin: %1").arg(error));
            return false;
        }
    }
    return true;
}

// Prefixes the error with the tool's name on stderr and gives exit code 1, so each command can
// return its result directly.
int fail(const QString& error)
{
    say(stderr, QStringLiteral("tavrel-admin: %1").arg(error));
    return 1;
}

// The file's old content is kept in the Temp folder beside it. A master is
// compacted under its lock file, so no exchange opens it meanwhile.
int compact(const QString& path)
{
    MasterLock lock(path);
    QString note, error;
    // A failed acquire with no error text is taken as a lock held by an exchange, and the user is
    // told to retry. Any error text is passed on as it is.
    if (!lock.acquire(0, &note, &error))
        return fail(error.isEmpty() ? QStringLiteral("%1 is being synchronised; try again later.").arg(path) : error);
    const QFileInfo info(path);
    // The backup goes to Temp inside the file's own folder, named by the file's complete base
    // name, so a/Sales.db is kept as a/Temp/Sales.bak.
    const QString backup = info.absoluteDir().filePath(QStringLiteral("Temp/%1.bak").arg(info.completeBaseName()));
    DatabaseCompaction::Result result;
    if (!DatabaseCompaction::compact(path, backup, DatabaseCompaction::Method::Rewrite, &result, &error)) {
        // When the compaction found the file damaged, the message also names the recover command
        // to run on it.
        if (result.damaged)
            error += QStringLiteral("\nSave what is readable with: tavrel-admin recover %1 NEW").arg(path);
        return fail(error);
    }
    say(stdout, QStringLiteral("Compacted %1 from %2 to %3 bytes; the file as it was is kept as %4.")
                    .arg(path)
                    .arg(result.bytesBefore)
                    .arg(result.bytesAfter)
                    .arg(backup));
    return 0;
}

int backup(const QString& path, const QString& target)
{
    QString error;
    // A failed copy is reported with the error text DatabaseBackup gives.
    if (!DatabaseBackup::copy(path, target, &error))
        return fail(error);
    say(stdout, QStringLiteral("%1 was copied to %2.").arg(path, target));
    return 0;
}

int purge(const QString& path, const QString& before)
{
    // Only the ISO form is accepted. A date that does not parse or does not exist stops the
    // command before the database is opened.
    const QDate day = QDate::fromString(before, Qt::ISODate);
    if (!day.isValid())
        return fail(QStringLiteral("%1 is not a date of the form YYYY-MM-DD.").arg(before));
    Database db;
    if (!db.open(path))
        return fail(db.lastError());
    // The counts start at zero so that the line below can print them whether or not the purge
    // succeeds.
    OldRecordPurge::Counts deleted{};
    QString error;
    const bool ok = OldRecordPurge::purge(db, day, {}, &deleted, &error);
    // The counts are printed either way, to stderr on failure, where the error itself follows
    // them.
    say(ok ? stdout : stderr,
        QStringLiteral("deleted %1 call reports, %2 letters, faxes and e-mails, %3 projects, %4 action steps")
            .arg(deleted[OldRecordPurge::CallReports])
            .arg(deleted[OldRecordPurge::Correspondence])
            .arg(deleted[OldRecordPurge::Projects])
            .arg(deleted[OldRecordPurge::ActionSteps]));
    return ok ? 0 : fail(error);
}

int removeBlanks(const QString& path)
{
    Database db;
    if (!db.open(path))
        return fail(db.lastError());
    qint64 removed = 0;
    QString error;
    // removed receives the number of companies deleted, and it is printed only on success.
    if (!BlankCompanies::remove(db, &removed, &error))
        return fail(error);
    say(stdout, QStringLiteral("removed %1 blank companies").arg(removed));
    return 0;
}

int recover(const QString& damaged, const QString& target)
{
    QString error;
    // What can be read from the damaged file is written to target, and the message names both
    // files.
    if (!DatabaseRecovery::recover(damaged, target, &error))
        return fail(error);
    say(stdout, QStringLiteral("What could be read from %1 is in %2.").arg(damaged, target));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // QCoreApplication must exist before arguments() can be read.
    QCoreApplication app(argc, argv);
    // The program name is dropped, so args[0] is the command.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    // Both replica commands need --master and --replica, in any order after the command.
    if (command == QLatin1String("make-replica") || command == QLatin1String("sync")) {
        const QString master = option(args, QStringLiteral("--master"));
        const QString replica = option(args, QStringLiteral("--replica"));
        if (master.isEmpty() || replica.isEmpty())
            return usage();
        std::list<HomeLock> locks;
        // The folders of both files are locked before any work, and the locks stay in this local
        // list until the command returns.
        if (!lockHomeFolders({master, replica}, &locks))
            return 1;
        return command == QLatin1String("sync") ? synchronise(master, replica) : makeReplica(master, replica);
    }
    // unlock works on the master's lock file alone and takes no home folder lock. Its message goes
    // to stdout on success and, prefixed, to stderr on failure.
    if (command == QLatin1String("unlock")) {
        const QString master = option(args, QStringLiteral("--master"));
        if (master.isEmpty())
            return usage();
        QString message;
        const bool ok = MasterLock::unlock(master, &message);
        say(ok ? stdout : stderr, ok ? message : QStringLiteral("tavrel-admin: %1").arg(message));
        return ok ? 0 : 1;
    }
    // Work on one file, with its home folder locked against a running Tavrel.
    const QStringList files = command == QLatin1String("purge") ? args.mid(1, 1) : args.mid(1);
    const bool fileCommand = QStringList{"compact", "backup", "purge", "remove-blanks", "recover"}.contains(command);
    if (fileCommand) {
        // Argument counts include the command: compact and remove-blanks take one path (2), backup
        // and recover take two paths (3), and purge takes a path, --before and a date (4).
        const int wanted = command == QLatin1String("backup") || command == QLatin1String("recover") ? 3
                           : command == QLatin1String("purge")                                       ? 4
                                                                                                     : 2;
        // purge also needs --before exactly in the third place, so purge PATH DATE --before is
        // rejected.
        if (args.size() != wanted || (command == QLatin1String("purge") && args.at(2) != QLatin1String("--before")))
            return usage();
        std::list<HomeLock> locks;
        if (!lockHomeFolders(files, &locks))
            return 1;
        if (command == QLatin1String("compact"))
            return compact(args.at(1));
        if (command == QLatin1String("backup"))
            return backup(args.at(1), args.at(2));
        if (command == QLatin1String("purge"))
            return purge(args.at(1), args.at(3));
        if (command == QLatin1String("remove-blanks"))
            return removeBlanks(args.at(1));
        // Only recover is left among the file commands here.
        return recover(args.at(1), args.at(2));
    }
    // check needs exactly one path and takes no home folder lock. Its report goes to stdout when
    // the check passes and to stderr when it fails.
    if (command == QLatin1String("check") && args.size() == 2) {
        QString report;
        const bool ok = Replication::check(args.at(1), &report);
        say(ok ? stdout : stderr, report);
        return ok ? 0 : 1;
    }
    // Unknown commands and malformed argument lists for check end here.
    return usage();
}
