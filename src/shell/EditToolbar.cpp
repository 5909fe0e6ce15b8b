/*
 * Builds an editing toolbar whose buttons replay keyboard shortcuts. Each entry of a fixed table
 * becomes one action, and triggering it sends a synthetic press and release of that key to
 * whichever widget holds the focus at that moment. The toolbar is the parent of the connections,
 * so they last as long as it does.
 */
#include "shell/EditToolbar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>

namespace tavrel {

namespace {

struct ToolbarKey
{
    const char* key;
    int keyCode;
    Qt::KeyboardModifiers modifiers;
};

// Table order is the order of the buttons. The key text serves as the action's label, object name
// and tool tip.
const ToolbarKey kToolbarKeys[] = {
    {"Copy", Qt::Key_C, Qt::ControlModifier},   {"Cut", Qt::Key_X, Qt::ControlModifier},
    {"Delete", Qt::Key_Delete, Qt::NoModifier}, {"Undo", Qt::Key_Z, Qt::ControlModifier},
    {"Paste", Qt::Key_V, Qt::ControlModifier},
};

// The toolbar acts on the field that has the focus, as the keys would.
void sendToFocus(int key, Qt::KeyboardModifiers modifiers)
{
    // With nothing focused, as while no window of the program is active, the action does nothing.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    // A press followed by a release, as a real key stroke would be, sent directly and
    // synchronously to the target.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

QToolBar* makeEditToolbar(QWidget* parent)
{
    auto* toolbar = new QToolBar(parent);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    for (const ToolbarKey& k : kToolbarKeys) {
        QAction* action = toolbar->addAction(QString::fromLatin1(k.key));
        action->setObjectName(QString::fromLatin1(k.key));
        action->setToolTip(QString::fromLatin1(k.key));
        // Plain copies are captured so the lambda holds values of its own.
        const int code = k.keyCode;
        const Qt::KeyboardModifiers modifiers = k.modifiers;
        QObject::connect(action, &QAction::triggered, toolbar, [code, modifiers] { sendToFocus(code, modifiers); });
    }
    return toolbar;
}

} // namespace tavrel
