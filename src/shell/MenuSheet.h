#pragma once

class QWidget;

namespace tavrel {

// The look of the screens the main menu opens for the whole installation
// (maintenance, deletion of old records, export): a plain white sheet of the
// menu's size, or larger when its controls need it.
void dressAsMenuSheet(QWidget* screen);

} // namespace tavrel
