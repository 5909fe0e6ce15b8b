#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

// Moving between the nine screens of one company. Each procedure shows its
// screen (loading it and letting it read the current company), hides the
// company screen, unloads the other open siblings in a fixed order, and keeps
// the main menu hidden. A screen joins by registering itself in the screen
// registry under its name; until it does, its procedure does nothing.
class ModuleButtons
{
public:
    // Registers the nine procedures as actions (ShowCompanies ... ShowOutlook).
    static void registerProcedures();

    // Runs one procedure by name; false when its screen has not joined or
    // something failed (the user has been told). The screens named in keep
    // stay loaded (hidden) when the procedure unloads the other siblings.
    static bool show(const QString& procedure, const QStringList& keep = {});

    // The message for a screen or command this version does not have yet.
    static QString notAvailable(const QString& what);
    // Whether the procedure's screen is part of this version, and what the
    // user knows that screen by.
    static bool isAvailable(const QString& procedure);
    static QString titleOf(const QString& procedure);

    // The screens in the order the procedures unload them.
    static QStringList unloadOrder(const QString& procedure);
    static QString screenOf(const QString& procedure);

private:
    static bool leavingScreensStore(const QString& procedure, const QStringList& keep);
};

} // namespace tavrel
