#include "ContactsModule.h"

#include "FormContacts.h"
#include "IdleUpkeep.h"
#include "ScreenRegistry.h"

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
        if (screens.isRegistered(contacts) && screens.isVisible(QStringLiteral("FormCompanies")) &&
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
