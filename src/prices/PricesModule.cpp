/*
 * Registers the price screens with ScreenRegistry under their names, each created by a factory
 * lambda, together with two named actions that open them. ShowImportSales shows FormSales only
 * when the registry yields that screen. ShowPriceList first resets FormPriceList, reports a failed
 * reset in a message box, and then shows the screen and brings it forward either way.
 */
#include "prices/PricesModule.h"

#include "prices/FormPriceList.h"
#include "prices/FormSales.h"
#include "prices/FormSalesFigures.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerPriceScreens()
{
    ScreenRegistry& registry = ScreenRegistry::instance();
    registry.registerScreen(QStringLiteral("FormPriceList"), [] { return new FormPriceList; });
    // ShowSales (F8) shows the screen and runs its Load.
    registry.registerScreen(QStringLiteral("FormSalesFigures"), [] { return new FormSalesFigures; });
    registry.registerScreen(QStringLiteral("FormSales"), [] { return new FormSales; });
    registry.registerAction(QStringLiteral("ShowImportSales"), [] {
        ScreenRegistry& screens = ScreenRegistry::instance();
        if (!screens.screen(QStringLiteral("FormSales")))
            return;
        screens.show(QStringLiteral("FormSales"));
    });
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
        // raise() and activateWindow() follow show(), so a window that is already open comes to
        // the front and takes focus.
        screen->raise();
        screen->activateWindow();
    });
}

} // namespace tavrel
