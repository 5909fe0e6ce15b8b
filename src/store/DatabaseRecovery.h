#pragma once

#include <QString>

namespace tavrel {

// Saves what can still be read from a damaged database file into a new one,
// through the sqlite3 program's .recover, for an administrator whose file
// failed its check. The new file appears only once complete; the damaged
// one is never written.
class DatabaseRecovery
{
public:
    [[nodiscard]] static bool recover(const QString& damaged, const QString& target, QString* error);
    static QString program() { return QStringLiteral("sqlite3"); }
};

} // namespace tavrel
