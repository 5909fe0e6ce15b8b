#pragma once

#include <QObject>

namespace tavrel {

// Ends the program: pending edits of every record set are stored first.
// Tests watch requested() instead of losing their own process.
class ProgramEnd : public QObject
{
    Q_OBJECT

public:
    static ProgramEnd& instance();
    static void request(int exitCode = 0);

signals:
    void requested(int exitCode);
};

} // namespace tavrel
