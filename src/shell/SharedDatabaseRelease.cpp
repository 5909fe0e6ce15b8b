#include "shell/SharedDatabaseRelease.h"

#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/RecordSet.h"

#include <QCoreApplication>
#include <QWidget>

namespace tavrel {

bool SharedDatabaseRelease::release(QWidget* caller, QString* error)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    // Half-typed values reach their record sets first; a screen that refuses
    // one has told the user why.
    if (!RecordScreen::commitAllEdits()) {
        if (error)
            *error = QStringLiteral("An edit on a screen is not complete.");
        return false;
    }
    if (!screens.unloadCompanions()) {
        if (error)
            *error = QStringLiteral("A text being written could not be filed.");
        return false;
    }
    // Nothing is unloaded while an edit could still be lost.
    if (!RecordSet::storeAllPending(error))
        return false;
    screens.unloadAllBut(caller);
    // The screens' record sets go with the screens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Databases::releaseShared(error);
}

} // namespace tavrel
