#include "PricesModule.h"

#include "FormPriceList.h"
#include "MessageBox.h"
#include "ScreenRegistry.h"

namespace tavrel {

void registerPriceScreens()
{
    ScreenRegistry& registry = ScreenRegistry::instance();
    registry.registerScreen(QStringLiteral("FormPriceList"), [] { return new FormPriceList; });
    // "8. Price List": shown beside the menu, the whole list again.
    registry.registerAction(QStringLiteral("ShowPriceList"), [] {
        ScreenRegistry& screens = ScreenRegistry::instance();
        auto* screen = screens.screenAs<FormPriceList>(QStringLiteral("FormPriceList"));
        if (!screen)
            return;
        QString error;
        if (!screen->reset(&error))
            MessageBox::critical(screen, error);
        screens.show(QStringLiteral("FormPriceList"));
        screen->raise();
        screen->activateWindow();
    });
}

} // namespace tavrel
