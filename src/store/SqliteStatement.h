#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel {

// A prepared statement on a raw SQLite handle, for the hot paths where Qt SQL
// would add a QVariant per cell, and for column origins Qt does not expose.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    QString error() const { return m_error; }

    // Clears earlier bindings and binds values to the placeholders from 1 on.
    bool bindAll(const QVariantList& values);
    bool bind(int index, const QVariant& value); // 1-based
    // Binds a text with no list of values and no UTF-8 copy of our own, for
    // statements run many times in a row. The engine may keep pointing at
    // the text, so it must stay alive and unchanged until it is bound anew,
    // the bindings are cleared, or the statement is gone.
    bool bindBorrowed(int index, const QString& text);
    bool bindBorrowed(int index, const QVariant& value);

    // One step: true while a row is ready; false at the end or on error
    // (then error() is set).
    bool next();
    // Runs to completion; false with error() on failure.
    bool run();
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const;
    QString columnOriginTable(int column) const;
    QString columnOriginName(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    bool isNull(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }
    sqlite3* connection() const { return m_db; }

private:
    void setErrorFromHandle();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};

} // namespace tavrel
