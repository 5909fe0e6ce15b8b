#pragma once

class QToolBar;
class QWidget;

namespace tavrel {

// The editing toolbar (Toolbar1): Copy, Cut, Delete, Undo and Paste, each
// sent as its key stroke to the field that has the focus. Each action is
// named after its key, so a screen can take one over (the competitor
// activity screen's Delete removes the row instead).
QToolBar* makeEditToolbar(QWidget* parent);

} // namespace tavrel
