/*
 * Registers the export screen under "FormExport" with a factory that makes a new FormExport, and
 * an action "ShowExport" that shows it.
 */
#include "outlook/OutlookModule.h"

#include "outlook/FormExport.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerOutlookScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormExport"), [] { return new FormExport; });
    screens.registerAction(QStringLiteral("ShowExport"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormExport")); });
}

} // namespace tavrel
