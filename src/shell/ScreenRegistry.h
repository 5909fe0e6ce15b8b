#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavrel {

// Owns the single instance of each screen: a screen is made on first use,
// shown and hidden as its behaviour says, and unloaded (closed and deleted,
// which stores its pending edits). Menu entries and navigation run named
// actions, which each screen registers when it joins the program; an action
// nobody registered does nothing.
class ScreenRegistry : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget*()>;

    // When a screen goes as the program ends: companions (zooms, dialogs)
    // write their text into the record screens, so they go first; the
    // record screens store their rows next; the menu goes last.
    enum class UnloadOrder
    {
        Companion,
        RecordScreen,
        Menu
    };

    static ScreenRegistry& instance();

    void registerScreen(const QString& name, Factory factory, UnloadOrder order = UnloadOrder::RecordScreen);
    bool isRegistered(const QString& name) const;

    // The screen, made when not loaded yet; nullptr when nobody registered it.
    QWidget* screen(const QString& name);
    template <typename T> T* screenAs(const QString& name) { return qobject_cast<T*>(screen(name)); }
    bool isLoaded(const QString& name) const;
    bool isVisible(const QString& name) const;
    QWidget* loaded(const QString& name) const;
    QList<QWidget*> loadedScreens() const;

    bool show(const QString& name);
    void hide(const QString& name);
    // Closes and deletes the screen. A screen whose edits cannot be stored,
    // or that refuses to close, stays loaded as it was: false then, with
    // the reason in *error when there is one to tell.
    bool unload(const QString& name, QString* error = nullptr);
    // Brings a screen's edits (those of its companions too) into its record
    // sets and stores them. False when that failed: with the reason in
    // *error, or none when the screen has told the user itself.
    static bool storeEdits(QWidget* screen, QString* error = nullptr);
    // Unloads the companions only: their edits reach the record screens,
    // which stay loaded. A companion that refuses to close (a text it could
    // not hand on) stays loaded with what it holds; false then.
    bool unloadCompanions();
    // Unloads every screen, companions first, then the record screens, then
    // the menu; in name order within each group. The callers have stored
    // the edits first, or the user chose to lose them: every screen goes.
    void unloadAll();
    // Unloads every screen but the one given, in the same order.
    void unloadAllBut(QWidget* keep);

    void registerAction(const QString& action, std::function<void()> run);
    bool hasAction(const QString& action) const;
    bool run(const QString& action);

    // Forgets every registration (tests).
    void reset();

signals:
    void loadedScreen(const QString& name);

private:
    QStringList loadedIn(UnloadOrder order) const;
    // Closes the screen whatever it holds, for the callers that have dealt
    // with its edits.
    void unloadAnyway(const QString& name);
    void forget(const QString& name, const QPointer<QWidget>& w);
    static bool closeKeeping(QWidget* w);

    QHash<QString, Factory> m_factories;
    QHash<QString, UnloadOrder> m_orders;
    QHash<QString, QPointer<QWidget>> m_screens;
    QHash<QString, std::function<void()>> m_actions;
    bool m_unloadingAll = false;
};

} // namespace tavrel
