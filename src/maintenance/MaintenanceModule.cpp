/*
 * Registers the two maintenance forms with the process-wide ScreenRegistry, each through a factory
 * that builds a new form when called. It also registers two actions that show those forms by the
 * same names, so it must run before either action is triggered.
 */
#include "maintenance/MaintenanceModule.h"

#include "maintenance/FormDelete.h"
#include "maintenance/FormMaintenance.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerMaintenanceScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormMaintenance"), [] { return new FormMaintenance; });
    screens.registerScreen(QStringLiteral("FormDelete"), [] { return new FormDelete; });
    screens.registerAction(QStringLiteral("ShowMaintenance"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormMaintenance")); });
    screens.registerAction(QStringLiteral("ShowDelete"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormDelete")); });
}

} // namespace tavrel
