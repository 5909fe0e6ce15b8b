#pragma once

#include <QString>

#include <functional>

class QAbstractItemView;

namespace tavrel {

class RecordSet;

// A grid over a record set and the set's current row move together: a row
// picked in the grid becomes current, and the row made current elsewhere is
// picked in the grid. A move the set refuses (an edit of the row left that
// cannot be stored) puts the grid back on the row that stayed current, once
// the grid has finished handling the click, and is said through say (left
// empty by a screen that says every error of the set as it happens).
using SayRefusal = std::function<void(const QString& error)>;
void followGrid(QAbstractItemView* grid, RecordSet* records, const SayRefusal& say = {});

} // namespace tavrel
