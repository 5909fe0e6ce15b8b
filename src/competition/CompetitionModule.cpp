#include "competition/CompetitionModule.h"

#include "competition/FormCompetition.h"
#include "competition/FormCompetitors.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerCompetitionScreens()
{
    ScreenRegistry& registry = ScreenRegistry::instance();
    // ShowCompetitors (F6) shows the screen and runs its Load.
    registry.registerScreen(QStringLiteral("FormCompetitors"), [] { return new FormCompetitors; });
    registry.registerScreen(QStringLiteral("FormCompetition"), [] { return new FormCompetition; });
    // "4. Competition": the competitor activity screen goes first, so that
    // its product pick list is read afresh next time; the products are
    // listed again and shown beside the menu.
    registry.registerAction(QStringLiteral("ShowCompetition"), [] {
        ScreenRegistry& screens = ScreenRegistry::instance();
        QString error;
        // An edit there that cannot be stored keeps that screen, and this
        // one does not open.
        if (!screens.unload(QStringLiteral("FormCompetitors"), &error)) {
            if (!error.isEmpty())
                MessageBox::critical(screens.loaded(QStringLiteral("FormCompetitors")), error);
            return;
        }
        auto* screen = screens.screenAs<FormCompetition>(QStringLiteral("FormCompetition"));
        if (!screen)
            return;
        if (!screen->reset(&error))
            MessageBox::critical(screen, error);
        screens.show(QStringLiteral("FormCompetition"));
        screen->raise();
        screen->activateWindow();
    });
}

} // namespace tavrel
