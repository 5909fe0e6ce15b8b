#include "contacts/ContactsModule.h"

#include "contacts/FormContacts.h"
#include "contacts/FormContactsAll.h"
#include "shell/CurrentCompany.h"
#include "shell/IdleUpkeep.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/TextSearchIndex.h"

#include <QLayout>

namespace tavrel {

void registerContactScreens()
{
    // ShowContacts (F3) shows the screen and runs its Load.
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormContacts"), [] { return new FormContacts; });
    screens.registerScreen(QStringLiteral("FormContactsAll"), [] { return new FormContactsAll; });
    // "9. All Contacts": every contact of every active company, the menu
    // hidden behind it, the focus in the sales-person choice.
    screens.registerAction(QStringLiteral("ShowAllContacts"), [] {
        ScreenRegistry& registry = ScreenRegistry::instance();
        auto* screen = registry.screenAs<FormContactsAll>(QStringLiteral("FormContactsAll"));
        if (!screen)
            return;
        QString error;
        if (!screen->Load(&error))
            MessageBox::critical(screen, error);
        registry.show(QStringLiteral("FormContactsAll"));
        screen->raise();
        screen->activateWindow();
        if (QWidget* names = screen->findChild<QWidget*>(QStringLiteral("DBComboName")))
            names->setFocus();
    });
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
    IdleUpkeep::instance().addStep(QStringLiteral("contact keyword index"), [] {
        Database* db = Databases::sharedIfOpen();
        if (!db)
            return false;
        // A failed step (another program writing) is tried again later.
        TextSearchIndex index(*db, TextSearchIndex::Target::contactKeywords());
        return index.upkeepStep(nullptr) == TextSearchIndex::Upkeep::MoreLeft;
    });
}

} // namespace tavrel
