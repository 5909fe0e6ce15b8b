/*
 * Entry point of the desktop program. It parses the command line before any QApplication exists
 * and answers version, help and usage errors on the console. It then prepares the home folder with
 * its databases and files. The Prepare action stops there with code 0, while Run builds the
 * application, registers the screens and shows the first one. Once the event loop ends, every
 * screen is unloaded and its pending deletions are delivered, before the database connections
 * close.
 */
#include "BlankDatabase.h"
#include "CommandLine.h"
#include "CompaniesModule.h"
#include "Databases.h"
#include "ScreenRegistry.h"
#include "HomeFiles.h"
#include "HomeFolder.h"
#include "StartUp.h"
#include "Version.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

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
        // Exit codes: 2 for a bad command line, 3 when the home folder cannot be prepared, 4 when
        // the databases or the delivered files fail.
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Prepare:
        break;
    }

    const QString home = options.homeFolder.isEmpty() ? HomeFolder::defaultPath() : options.homeFolder;
    QString error;
    if (!HomeFolder::prepare(home, &error)) {
        printLine(stderr, QStringLiteral("tavrel: the home folder cannot be used. %1").arg(error));
        return 3;
    }
    HomeFolder::setCurrent(home);
    // A missing manual is not fatal: the help screen says so when asked.
    if (!BlankDatabase::ensureHomeDatabases(&error) || !HomeFiles::deliver(&error)) {
        printLine(stderr, QStringLiteral("tavrel: %1").arg(error));
        return 4;
    }
    printLine(stdout, QStringLiteral("Tavrel %1 keeps its files in %2")
                          .arg(QString::fromLatin1(kProgramVersion), QDir::toNativeSeparators(HomeFolder::current())));
    if (options.action == CommandLine::Action::Prepare)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    // The program ends when the main menu closes, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    registerCompanyScreens();
    StartUp::begin();
    const int code = app.exec();
    // Screens go first, storing their edits, then the database connections.
    ScreenRegistry::instance().unloadAll();
    // Unloading only schedules each screen's deletion. With the event loop already over, the
    // deferred deletions are delivered here so the screens are destroyed before closeAll runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Databases::closeAll();
    return code;
}
