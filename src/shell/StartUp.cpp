#include "StartUp.h"

#include "FormHelp.h"
#include "FormMenu.h"
#include "FormReplica.h"
#include "ModuleButtons.h"
#include "ScreenRegistry.h"

namespace tavrel {

void StartUp::registerShellScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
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
