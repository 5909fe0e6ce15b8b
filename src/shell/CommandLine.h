#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

// What the tavrel command line asks for.
struct CommandLine
{
    enum class Action
    {
        Run,
        Prepare,
        ShowVersion,
        ShowHelp,
        Error
    };

    Action action = Action::Run;
    QString homeFolder; // empty: the default home folder
    QString error;

    static CommandLine parse(const QStringList& arguments);
    static QString usage();
};

} // namespace tavrel
