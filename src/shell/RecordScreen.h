#pragma once

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QToolBar;

namespace tavrel {

class HintFrame;

// What every screen of one company shares: the nine navigation buttons and
// the keys F2 to F10 (seen before the screen's controls), F1 and Help for the
// manual, Exit, the editing toolbar, the hint frame, and the main menu shown
// again when the screen is closed.
class RecordScreen : public QWidget
{
    Q_OBJECT

public:
    RecordScreen(const QString& name, QWidget* parent = nullptr);

    HintFrame* hints() const { return m_hints; }
    QToolBar* editToolbar() const { return m_toolbar; }
    QWidget* navigationBar() const { return m_navigation; }
    QPushButton* helpButton() const { return m_help; }
    QPushButton* exitButton() const { return m_exit; }

    // Reads the current company from the company screen and re-queries
    // the screen's own rows; false with a reason when that fails.
    virtual bool Load(QString* error)
    {
        Q_UNUSED(error);
        return true;
    }

    // Tells the user why Load failed, then, for a screen that cannot be
    // shown without its rows, goes back to the company screen: one step in
    // this order, after the box is closed. The screen is unloaded then, so
    // callers touch nothing of it afterwards.
    void loadFailed(const QString& error);
    // Whether a failed Load sends the user back to the company screen.
    virtual bool leavesWhenLoadFails() const { return false; }

    // Makes the edits the user is typing ready to be stored (a half-typed
    // value is checked and refused with a message); false keeps the program,
    // and the screen, where they are.
    virtual bool commitEdits() { return true; }
    // The same for every record screen loaded, stopping at the first that
    // refuses (it has told the user why).
    static bool commitAllEdits();

    // The navigation procedure a function key runs on this screen.
    virtual QString actionForKey(int key) const;
    // A function key pressed (or F1 released) anywhere on the screen, before
    // the control that has the focus sees it; false for other keys.
    bool takeKey(QKeyEvent* event);

    // The names, captions and keys of the navigation buttons.
    struct Navigation
    {
        const char* button;
        const char* caption;
        int key;
        const char* action;
    };
    static const QList<Navigation>& navigation();

protected:
    // Call once the screen's own controls exist: watches them for hints.
    void finishBuilding();
    // The shared controls where every screen of one company has them: the
    // editing toolbar on top, Help and Exit at the end of the row of
    // commands, the navigation buttons and the hint frame at the bottom.
    void arrangeSharedControls(QBoxLayout* screen, QBoxLayout* commands);
    void closeEvent(QCloseEvent* event) override;

private:
    void runKey(int key);

    HintFrame* m_hints;
    QToolBar* m_toolbar;
    QWidget* m_navigation;
    QPushButton* m_help;
    QPushButton* m_exit;
};

} // namespace tavrel
