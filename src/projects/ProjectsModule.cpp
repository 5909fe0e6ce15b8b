#include "projects/ProjectsModule.h"

#include "projects/FormOverdue.h"
#include "projects/FormProjects.h"
#include "projects/FormReminder.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerProjectScreens()
{
    ScreenRegistry& registry = ScreenRegistry::instance();
    // ShowProjects (F5) shows the screen and runs its Load.
    registry.registerScreen(QStringLiteral("FormProjects"), [] { return new FormProjects; });
    // The reminder asks about the company current when it opens, so each
    // request starts a fresh one.
    registry.registerScreen(
        QStringLiteral("FormReminder"), [] { return new FormReminder; }, ScreenRegistry::UnloadOrder::Companion);
    // Opened from the reports menu; each opening brings the figures up to date again.
    registry.registerScreen(
        QStringLiteral("FormOverdue"), [] { return new FormOverdue; }, ScreenRegistry::UnloadOrder::Companion);
    registry.registerAction(QStringLiteral("ShowReminder"), [] {
        ScreenRegistry& screens = ScreenRegistry::instance();
        screens.unload(QStringLiteral("FormReminder"));
        screens.show(QStringLiteral("FormReminder"));
    });
}

} // namespace tavrel
