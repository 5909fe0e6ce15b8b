#pragma once

#include <QString>

#include <memory>

namespace tavrel {

class Database;
class RecordSet;

// The settings the whole team shares, kept in TAVREL.db: the hash of the
// administrator password. Read from the file each time they are asked for,
// so a change made on another workstation counts at once.
class SharedSettings
{
public:
    explicit SharedSettings(Database* shared);
    ~SharedSettings();
    SharedSettings(const SharedSettings&) = delete;
    SharedSettings& operator=(const SharedSettings&) = delete;

    // False with lastError() when the row cannot be read.
    [[nodiscard]] bool passwordHash(QString* hash);
    [[nodiscard]] bool setPasswordHash(const QString& hash);
    QString lastError() const { return m_lastError; }

private:
    [[nodiscard]] bool read();

    std::unique_ptr<RecordSet> m_row; // TABLE02
    QString m_lastError;
};

} // namespace tavrel
