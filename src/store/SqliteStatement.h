#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel {

// A prepared statement on a raw SQLite handle, for the hot paths where Qt SQL
// would add a QVariant per cell, and for column origins Qt does not expose.
// Record sets and named set-based functions use it; a screen never runs one
// on a table under its own record set (the rule at the top of
// store/Database.h).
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
    [[nodiscard]] bool bindAll(const QVariantList& values);
    [[nodiscard]] bool bind(int index, const QVariant& value); // 1-based
    // Binds a text with no list of values, for statements run many times in
    // a row: its UTF-8 is written into room the statement keeps for the
    // placeholder, which the engine reads without a copy or a conversion of
    // its own. Any other value binds as bind() does.
    [[nodiscard]] bool bindText(int index, const QString& text);
    [[nodiscard]] bool bindText(int index, const QVariant& value);

    // One step: true while a row is ready; false at the end or on error
    // (then error() is set).
    bool next();
    // Runs to completion; false with error() on failure.
    [[nodiscard]] bool run();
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
    // The UTF-8 of the texts bound by bindText(), by placeholder.
    std::vector<QByteArray> m_texts;
};

} // namespace tavrel
