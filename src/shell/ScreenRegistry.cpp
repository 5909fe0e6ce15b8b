#include "shell/ScreenRegistry.h"

#include "shell/ModalScope.h"
#include "shell/RecordScreen.h"
#include "store/RecordSet.h"

#include <QGuiApplication>

namespace tavrel {

ScreenRegistry& ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::registerScreen(const QString& name, Factory factory, UnloadOrder order)
{
    m_factories.insert(name, std::move(factory));
    m_orders.insert(name, order);
}

bool ScreenRegistry::isRegistered(const QString& name) const
{
    return m_factories.contains(name);
}

QWidget* ScreenRegistry::screen(const QString& name)
{
    if (QWidget* w = loaded(name))
        return w;
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget* w = (*factory)();
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    // Closing a screen's window unloads it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_screens.insert(name, w);
    emit loadedScreen(name);
    return w;
}

bool ScreenRegistry::isLoaded(const QString& name) const
{
    return loaded(name) != nullptr;
}

bool ScreenRegistry::isVisible(const QString& name) const
{
    QWidget* w = loaded(name);
    return w && w->isVisible();
}

QWidget* ScreenRegistry::loaded(const QString& name) const
{
    const auto it = m_screens.constFind(name);
    return it == m_screens.constEnd() ? nullptr : it->data();
}

bool ScreenRegistry::show(const QString& name)
{
    // While everything is being unloaded, no screen comes back.
    if (m_unloadingAll)
        return false;
    QWidget* w = screen(name);
    if (!w)
        return false;
    w->show();
    // Window systems without stacking (tests run offscreen) warn on raise().
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
    w->activateWindow();
    return true;
}

void ScreenRegistry::hide(const QString& name)
{
    if (QWidget* w = loaded(name))
        w->hide();
}

bool ScreenRegistry::unload(const QString& name, QString* error)
{
    QPointer<QWidget> w = loaded(name);
    if (!w) {
        m_screens.remove(name);
        return true;
    }
    // An edit that cannot be stored keeps its screen: closing it would
    // lose what the user typed.
    if (!storeEdits(w, error))
        return false;
    // Still registered while it closes: its companions find it to hand over
    // their text.
    if (!closeKeeping(w))
        return false;
    forget(name, w);
    return true;
}

bool ScreenRegistry::storeEdits(QWidget* screen, QString* error)
{
    auto* record = qobject_cast<RecordScreen*>(screen);
    if (record && !record->commitEdits())
        return false;
    return RecordSet::storePendingIn(screen, error);
}

bool ScreenRegistry::closeKeeping(QWidget* w)
{
    // Closing would delete the screen at the next event, which may be one a
    // message box lets through while it waits on the stack: the registry
    // deletes it itself, when that is safe.
    const bool deleteOnClose = w->testAttribute(Qt::WA_DeleteOnClose);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (w->close())
        return true;
    w->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    return false;
}

void ScreenRegistry::forget(const QString& name, const QPointer<QWidget>& w)
{
    m_screens.remove(name);
    // Deleted once the event that asked for it has been handled (a screen may
    // unload itself from its own handler) and no message box or dialog waits
    // on the stack, whose owner or caller it may be.
    ModalScope::deleteWhenSafe(w);
}

void ScreenRegistry::unloadAnyway(const QString& name)
{
    QPointer<QWidget> w = loaded(name);
    if (w)
        closeKeeping(w);
    forget(name, w);
}

QList<QWidget*> ScreenRegistry::loadedScreens() const
{
    QList<QWidget*> screens;
    for (const QPointer<QWidget>& w : m_screens)
        if (w)
            screens << w.data();
    return screens;
}

QStringList ScreenRegistry::loadedIn(UnloadOrder order) const
{
    QStringList names;
    for (auto it = m_screens.constBegin(); it != m_screens.constEnd(); ++it)
        if (m_orders.value(it.key(), UnloadOrder::RecordScreen) == order)
            names << it.key();
    names.sort();
    return names;
}

bool ScreenRegistry::unloadCompanions()
{
    // A companion that shows the menu when closed must not bring it back.
    const bool wasUnloading = m_unloadingAll;
    m_unloadingAll = true;
    bool all = true;
    for (const QString& name : loadedIn(UnloadOrder::Companion)) {
        QPointer<QWidget> w = loaded(name);
        if (w && !closeKeeping(w)) {
            all = false;
            continue;
        }
        forget(name, w);
    }
    m_unloadingAll = wasUnloading;
    return all;
}

void ScreenRegistry::unloadAll()
{
    unloadAllBut(nullptr);
}

void ScreenRegistry::unloadAllBut(QWidget* keep)
{
    const bool wasUnloading = m_unloadingAll;
    m_unloadingAll = true;
    for (UnloadOrder order : {UnloadOrder::Companion, UnloadOrder::RecordScreen, UnloadOrder::Menu}) {
        for (const QString& name : loadedIn(order))
            if (!keep || loaded(name) != keep)
                unloadAnyway(name);
    }
    // A screen made while others were unloading goes too.
    const QStringList rest = m_screens.keys();
    for (const QString& name : rest)
        if (!keep || loaded(name) != keep)
            unloadAnyway(name);
    m_unloadingAll = wasUnloading;
}

void ScreenRegistry::registerAction(const QString& action, std::function<void()> run)
{
    m_actions.insert(action, std::move(run));
}

bool ScreenRegistry::hasAction(const QString& action) const
{
    return m_actions.contains(action);
}

bool ScreenRegistry::run(const QString& action)
{
    const auto it = m_actions.constFind(action);
    if (it == m_actions.constEnd())
        return false;
    (*it)();
    return true;
}

void ScreenRegistry::reset()
{
    unloadAll();
    m_factories.clear();
    m_orders.clear();
    m_actions.clear();
}

} // namespace tavrel
