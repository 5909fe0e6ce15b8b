/*
 * Turns the program's argument list into one action, an optional home folder and an error text.
 * Arguments are read in order and a later action flag replaces an earlier one, so "--version
 * --help" ends as ShowHelp. The first malformed --home or unknown dash option returns at once as
 * Error. Arguments without a leading dash are ignored, as are those starting with -platform or
 * -style.
 */
#include "shell/CommandLine.h"

namespace tavrel {

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine result;
    // Starts at 1: element 0 is the program itself.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            result.action = Action::ShowVersion;
        } else if (arg == QLatin1String("--prepare")) {
            result.action = Action::Prepare;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.action = Action::ShowHelp;
        } else if (arg == QLatin1String("--home")) {
            // "--home" as the last argument, or followed by an empty one, is an error; otherwise
            // the next argument is taken as the folder even if it starts with a dash.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                result.action = Action::Error;
                result.error = QStringLiteral("--home needs a folder.");
                return result;
            }
            result.homeFolder = arguments.at(++i);
        } else if (arg.startsWith(QLatin1String("--home="))) {
            // 7 is the length of "--home=": "--home=/tmp/x" gives "/tmp/x", and a bare "--home="
            // gives empty and is refused.
            result.homeFolder = arg.mid(7);
            if (result.homeFolder.isEmpty()) {
                result.action = Action::Error;
                result.error = QStringLiteral("--home needs a folder.");
                return result;
            }
        } else if (arg.startsWith(QLatin1Char('-')) && !arg.startsWith(QLatin1String("-platform")) &&
                   !arg.startsWith(QLatin1String("-style"))) {
            // Any other argument with a leading dash lands here, a lone "-" included.
            result.action = Action::Error;
            result.error = QStringLiteral("Unknown option %1.").arg(arg);
            return result;
        }
    }
    return result;
}

QString CommandLine::usage()
{
    return QStringLiteral("Usage: tavrel [--home DIR] [--prepare] [--version]\n"
                          "  --home DIR   keep Tavrel's databases and files in DIR\n"
                          "               (default: $XDG_DATA_HOME/Tavrel, normally ~/.local/share/Tavrel)\n"
                          "  --prepare    make the home folder and its databases, say where it is, and end\n"
                          "  --version    print the version and end\n");
}

} // namespace tavrel
