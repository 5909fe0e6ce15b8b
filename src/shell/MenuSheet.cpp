/*
 * Gives the screen an opaque white background. When the menu is loaded, the screen also takes the
 * menu's size, grown to its own minimum size hint if that is larger.
 */
#include "shell/MenuSheet.h"

#include "shell/ScreenRegistry.h"

#include <QPalette>
#include <QWidget>

namespace tavrel {

void dressAsMenuSheet(QWidget* screen)
{
    screen->setAutoFillBackground(true);
    QPalette sheet = screen->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    screen->setPalette(sheet);
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        screen->resize(menu->size().expandedTo(screen->minimumSizeHint()));
}

} // namespace tavrel
