#include "StartUp.h"

#include "FormMenu.h"
#include "FormReplica.h"
#include "ScreenRegistry.h"

namespace tavrel {

void StartUp::registerShellScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormMenu"), [] { return new FormMenu; });
    screens.registerScreen(QStringLiteral("FormReplica"), [] { return new FormReplica; });
}

void StartUp::begin()
{
    registerShellScreens();
    ScreenRegistry::instance().show(QStringLiteral("FormReplica"));
}

} // namespace tavrel
