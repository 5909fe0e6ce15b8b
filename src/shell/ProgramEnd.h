#pragma once

#include <QObject>

namespace tavrel {

// Ends the program once every pending edit is stored: the companions (zooms,
// dialogs) first hand their text to the record screens, then every record set
// writes its edits. When an edit cannot be stored, the user is told what it
// was and decides whether to end anyway. Tests watch requested() instead of
// losing their own process.
class ProgramEnd : public QObject
{
    Q_OBJECT

public:
    static ProgramEnd& instance();
    // False when the program goes on: an edit could not be stored and the
    // user chose to stay.
    static bool request(int exitCode = 0);

signals:
    void requested(int exitCode);
};

} // namespace tavrel
