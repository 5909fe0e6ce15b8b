/*
 * Registers the shell's own screens and the help action with the screen registry, and installs the
 * message shown when a desktop hand-off fails later. begin registers only when FormReplica is not
 * yet registered, so an earlier registerShellScreens call is not repeated. It then shows the
 * replica screen.
 */
#include "shell/StartUp.h"

#include "office/Desktop.h"
#include "shell/FormHelp.h"
#include "shell/FormMenu.h"
#include "shell/FormReplica.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ScreenRegistry.h"

#include <QApplication>

namespace tavrel {

void StartUp::registerShellScreens()
{
    // A desktop application that fails after it was started (the hand-off
    // has long returned) is told over the window in front.
    SystemDesktop::setLateFailureReport(
        [](const QString& error) { MessageBox::critical(QApplication::activeWindow(), error); });
    ScreenRegistry& screens = ScreenRegistry::instance();
    // The menu and replica screens unload after the record screens. Help is a companion, so it
    // goes first.
    screens.registerScreen(
        QStringLiteral("FormMenu"), [] { return new FormMenu; }, ScreenRegistry::UnloadOrder::Menu);
    screens.registerScreen(
        QStringLiteral("FormReplica"), [] { return new FormReplica; }, ScreenRegistry::UnloadOrder::Menu);
    screens.registerScreen(
        QStringLiteral("FormHelp"), [] { return new FormHelp; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerAction(QStringLiteral("ShowHelp"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormHelp")); });
    ModuleButtons::registerProcedures();
}

void StartUp::begin()
{
    if (!ScreenRegistry::instance().isRegistered(QStringLiteral("FormReplica")))
        registerShellScreens();
    ScreenRegistry::instance().show(QStringLiteral("FormReplica"));
}

} // namespace tavrel
