#pragma once

#include "store/ChangeSet.h"

#include <QList>

namespace tavrel {

// What both sides changed since they last met: every case once, with both
// values and the same winner on both sides (the later stamp; a delete beats
// an edit). A column that both sides set to the same value is no conflict.
QList<ConflictRecord> findConflicts(const ChangeSet& replica, const ChangeSet& master);

} // namespace tavrel
