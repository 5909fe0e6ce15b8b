/*
 * One filter object, owned by the screen, is installed on the screen and on each child it has at
 * that moment. An F1 release that is not an auto-repeat runs ShowHelp and is consumed, so no
 * control handles it as well.
 */
#include "shell/HelpKey.h"

#include "shell/ScreenRegistry.h"

#include <QKeyEvent>
#include <QWidget>

namespace tavrel {

void HelpKey::install(QWidget* screen)
{
    auto* filter = new HelpKey(screen);
    screen->installEventFilter(filter);
    for (QWidget* w : screen->findChildren<QWidget*>())
        w->installEventFilter(filter);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            ScreenRegistry::instance().run(QStringLiteral("ShowHelp"));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
