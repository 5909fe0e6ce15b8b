#include "ProjectsModule.h"

#include "FormProjects.h"
#include "ScreenRegistry.h"

namespace tavrel {

void registerProjectScreens()
{
    // ShowProjects (F5) shows the screen and runs its Load.
    ScreenRegistry::instance().registerScreen(QStringLiteral("FormProjects"), [] { return new FormProjects; });
}

} // namespace tavrel
