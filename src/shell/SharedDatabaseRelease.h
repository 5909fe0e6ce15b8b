#pragma once

#include <QString>

class QWidget;

namespace tavrel {

// Work on the shared database file itself (compaction, deletion of old
// records, replacing a replica) starts here: the zooms and dialogs hand
// their text over, every pending edit is stored, every screen but the one
// asking is unloaded, and the file is released. When any of that fails the
// screens that are still loaded stay as they are and error says why.
class SharedDatabaseRelease
{
public:
    static bool release(QWidget* caller, QString* error);
};

} // namespace tavrel
