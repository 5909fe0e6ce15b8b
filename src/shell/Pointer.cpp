/*
 * Sets and clears the application-wide wait cursor; clearing only restores when an override cursor
 * is set.
 */
#include "shell/Pointer.h"

#include <QApplication>
#include <QCursor>

namespace tavrel {

void PointerBusy()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void PointerDefault()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace tavrel
