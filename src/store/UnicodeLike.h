#pragma once

#include <QString>

struct sqlite3;

namespace tavrel {

// Replaces SQLite's LIKE, which folds case for ASCII letters only, with one
// that folds case for all of Unicode ("müller" finds "MÜLLER").
// % matches any run of characters, _ one character; an ESCAPE character
// makes the next character literal.
void registerUnicodeLike(sqlite3* db);

bool unicodeLikeMatch(const QString& pattern, const QString& text, QChar escape = QChar());

// Patterns for LIKE ... ESCAPE '\\' that take the user's text literally:
// %, _ and the escape character \ stand for themselves.
// The whole value (case is still ignored).
QString literalPattern(const QString& value);
// The text anywhere in a value.
QString containsPattern(const QString& phrase);

} // namespace tavrel
