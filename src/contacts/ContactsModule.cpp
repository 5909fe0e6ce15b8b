#include "ContactsModule.h"

#include "FormContacts.h"
#include "ScreenRegistry.h"

namespace tavrel {

void registerContactScreens()
{
    // ShowContacts (F3) shows the screen and runs its Load.
    ScreenRegistry::instance().registerScreen(QStringLiteral("FormContacts"), [] { return new FormContacts; });
}

} // namespace tavrel
