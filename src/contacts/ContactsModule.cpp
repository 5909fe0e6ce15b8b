#include "contacts/ContactsModule.h"

#include "contacts/FormContacts.h"
#include "shell/CurrentCompany.h"
#include "shell/IdleUpkeep.h"
#include "shell/ScreenRegistry.h"

#include <QLayout>

namespace tavrel {

void registerContactScreens()
{
    // ShowContacts (F3) shows the screen and runs its Load.
    ScreenRegistry::instance().registerScreen(QStringLiteral("FormContacts"), [] { return new FormContacts; });
}

void registerContactUpkeep()
{
    IdleUpkeep::instance().addStep(QStringLiteral("contact screen made ahead"), [] {
        ScreenRegistry& screens = ScreenRegistry::instance();
        const QString contacts = QStringLiteral("FormContacts");
        CurrentCompany* companies = CurrentCompany::loaded();
        if (screens.isRegistered(contacts) && companies && companies->screen()->isVisible() &&
            !screens.isLoaded(contacts)) {
            // Styled and laid out too: what the first show would do.
            if (QWidget* screen = screens.screen(contacts)) {
                screen->ensurePolished();
                if (screen->layout())
                    screen->layout()->activate();
            }
        }
        return false;
    });
}

} // namespace tavrel
