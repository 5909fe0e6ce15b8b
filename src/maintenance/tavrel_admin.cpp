// tavrel-admin: replica creation, synchronisation and checks for
// administrators who schedule them.
#include "store/HomeLock.h"
#include "store/MasterLock.h"
#include "store/Replication.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <list>

using namespace tavrel;

namespace {

void say(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

int usage()
{
    say(stderr, QStringLiteral("Usage:\n"
                               "  tavrel-admin make-replica --master PATH --replica PATH\n"
                               "  tavrel-admin sync --master PATH --replica PATH\n"
                               "  tavrel-admin check PATH\n"
                               "  tavrel-admin unlock --master PATH"));
    return 2;
}

QString option(const QStringList& args, const QString& name)
{
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

int makeReplica(const QString& master, const QString& replica)
{
    QString error, backup;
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
    if (!Replication::synchronise(replica, master, &report, &error)) {
        say(stderr, QStringLiteral("tavrel-admin: %1").arg(error));
        return 1;
    }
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
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder) && HomeLock::isHomeFolder(folder))
            folders << folder;
    }
    for (const QString& folder : std::as_const(folders)) {
        QString error;
        if (!locks->emplace_back().acquire(folder, &error)) {
            say(stderr, QStringLiteral("tavrel-admin: %1").arg(error));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    if (command == QLatin1String("make-replica") || command == QLatin1String("sync")) {
        const QString master = option(args, QStringLiteral("--master"));
        const QString replica = option(args, QStringLiteral("--replica"));
        if (master.isEmpty() || replica.isEmpty())
            return usage();
        std::list<HomeLock> locks;
        if (!lockHomeFolders({master, replica}, &locks))
            return 1;
        return command == QLatin1String("sync") ? synchronise(master, replica) : makeReplica(master, replica);
    }
    if (command == QLatin1String("unlock")) {
        const QString master = option(args, QStringLiteral("--master"));
        if (master.isEmpty())
            return usage();
        QString message;
        const bool ok = MasterLock::unlock(master, &message);
        say(ok ? stdout : stderr, ok ? message : QStringLiteral("tavrel-admin: %1").arg(message));
        return ok ? 0 : 1;
    }
    if (command == QLatin1String("check") && args.size() == 2) {
        QString report;
        const bool ok = Replication::check(args.at(1), &report);
        say(ok ? stdout : stderr, report);
        return ok ? 0 : 1;
    }
    return usage();
}
