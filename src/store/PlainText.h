#pragma once

#include <QString>

#include <string>

struct sqlite3;

namespace tavrel {

// The text a reader sees in a stored memo: rich text (compact HTML) loses its
// markup, keeps its line and paragraph breaks and has its entities decoded;
// plain text (e-mails) comes back as it is. Searches compare against this,
// so "font" or "b" never match the markup and "R&D" matches "R&amp;D".
QString plainTextOf(const QString& stored);
// The same over UTF-8, as the database function uses it.
std::string plainTextOfUtf8(const char* stored, size_t size);

// Registers PLAINTEXT(memo) on the connection, for queries that search memos.
void registerPlainText(sqlite3* db);

} // namespace tavrel
