#include "UnicodeLike.h"

#include <sqlite3.h>

#include <vector>

namespace tavrel {

namespace {

struct PatternChar
{
    enum Kind
    {
        Literal,
        AnyRun,
        AnyOne
    } kind;
    QString text; // one case-folded character (may be two UTF-16 units)
};

// Splits text into case-folded characters so that surrogate pairs stay whole.
std::vector<QString> foldedCharacters(const QString& text)
{
    std::vector<QString> out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            out.push_back(text.mid(i, 2).toCaseFolded());
            ++i;
        } else {
            out.push_back(QString(text.at(i)).toCaseFolded());
        }
    }
    return out;
}

std::vector<PatternChar> parsePattern(const QString& pattern, QChar escape)
{
    std::vector<PatternChar> out;
    const std::vector<QString> chars = foldedCharacters(pattern);
    for (size_t i = 0; i < chars.size(); ++i) {
        const QString& c = chars[i];
        if (!escape.isNull() && c.size() == 1 && c.at(0) == escape.toCaseFolded() && i + 1 < chars.size()) {
            out.push_back({PatternChar::Literal, chars[++i]});
        } else if (c == QLatin1String("%")) {
            out.push_back({PatternChar::AnyRun, {}});
        } else if (c == QLatin1String("_")) {
            out.push_back({PatternChar::AnyOne, {}});
        } else {
            out.push_back({PatternChar::Literal, c});
        }
    }
    return out;
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* patternText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* valueText = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    QChar escape;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    const bool match = unicodeLikeMatch(QString::fromUtf8(patternText), QString::fromUtf8(valueText), escape);
    sqlite3_result_int(context, match ? 1 : 0);
}

} // namespace

bool unicodeLikeMatch(const QString& pattern, const QString& text, QChar escape)
{
    const std::vector<PatternChar> p = parsePattern(pattern, escape);
    const std::vector<QString> t = foldedCharacters(text);
    // Greedy matching with one backtrack point per %: linear for the usual
    // patterns and never exponential.
    size_t pi = 0, ti = 0;
    size_t starP = SIZE_MAX, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi].kind == PatternChar::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi].kind == PatternChar::AnyOne || p[pi].text == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == PatternChar::AnyRun)
        ++pi;
    return pi == p.size();
}

void registerUnicodeLike(sqlite3* db)
{
    if (!db)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace tavrel
