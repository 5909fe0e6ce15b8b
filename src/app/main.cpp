// The program's entry point: the shell and the subsystems join here, so the
// shell never needs to know a subsystem.
#include "app/Subsystems.h"
#include "shell/CommandLine.h"
#include "shell/IdleUpkeep.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/BlankDatabase.h"
#include "store/Databases.h"
#include "store/HomeFiles.h"
#include "store/HomeFolder.h"
#include "store/HomeLock.h"
#include "store/Version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

using namespace tavrel;

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A start that cannot go on says why on the terminal and, when the program
// has a window system, in a message box as well.
int refuseStart(const QString& text, int code, bool withWindow)
{
    printLine(stderr, QStringLiteral("tavrel: %1").arg(text));
    if (withWindow)
        MessageBox::critical(nullptr, text);
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before any window system is needed, so --version works anywhere.
    const CommandLine options = CommandLine::parse(argumentsOf(argc, argv));
    switch (options.action) {
    case CommandLine::Action::ShowVersion:
        printLine(stdout, QStringLiteral("Tavrel %1").arg(QString::fromLatin1(kProgramVersion)));
        return 0;
    case CommandLine::Action::ShowHelp:
        std::fputs(CommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
        printLine(stderr, QStringLiteral("tavrel: %1").arg(options.error));
        std::fputs(CommandLine::usage().toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Prepare:
        break;
    }

    const bool withWindow = options.action == CommandLine::Action::Run;
    // Without a window the program still needs an application object: an
    // installed program finds its data files from its own location.
    std::unique_ptr<QCoreApplication> app;
    if (withWindow)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));

    const QString home = options.homeFolder.isEmpty() ? HomeFolder::defaultPath() : options.homeFolder;
    QString error;
    if (!HomeFolder::prepare(home, &error))
        return refuseStart(QStringLiteral("The home folder cannot be used. %1").arg(error), 3, withWindow);
    HomeLock lock;
    if (!lock.acquire(home, &error))
        return refuseStart(error, 5, withWindow);
    HomeFolder::setCurrent(home);
    // A missing manual is not fatal: the help screen says so when asked.
    QStringList missing;
    if (!BlankDatabase::ensureHomeDatabases(&error) || !HomeFiles::deliver(&error, &missing))
        return refuseStart(error, 4, withWindow);
    printLine(stdout, QStringLiteral("Tavrel %1 keeps its files in %2")
                          .arg(QString::fromLatin1(kProgramVersion), QDir::toNativeSeparators(HomeFolder::current())));
    // Which data folder was used tells a broken installation from a working
    // one that happens to find a build folder.
    const QString dataFolder = QDir::toNativeSeparators(HomeFiles::dataFolder());
    printLine(stdout, QStringLiteral("Files that come with the program are taken from %1").arg(dataFolder));
    for (const QString& name : std::as_const(missing))
        printLine(stderr, QStringLiteral("tavrel: %1 is missing from %2").arg(name, dataFolder));
    if (!withWindow)
        return 0;

    // The program ends when the main menu closes, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    registerSubsystems();
    StartUp::begin();
    IdleUpkeep::instance().start();
    const int code = QApplication::exec();
    IdleUpkeep::instance().stop();
    // Screens go first, storing their edits, then the database connections.
    ScreenRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Databases::closeAll();
    return code;
}
