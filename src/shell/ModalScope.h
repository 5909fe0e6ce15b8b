#pragma once

#include <QObject>

namespace tavrel {

// Marks a modal loop (a message box, a file or print dialog) for its life.
// While one runs, the events it lets through may unload screens; deleting
// such a screen there would delete a box it owns on the stack, or the object
// whose handler opened the box. Screens are therefore deleted only once the
// last modal loop has ended, back in the loop that asked for it.
class ModalScope
{
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    static bool active();
    // deleteLater() at once when no modal loop runs, otherwise when the last
    // one ends.
    static void deleteWhenSafe(QObject* object);
};

} // namespace tavrel
