/*
 * Gives SQLite and Qt code a LIKE that ignores case for every Unicode letter. Pattern and text are
 * each turned into vectors of folded code points: foldUtf8 handles SQLite's UTF-8 values and
 * foldString handles QString. compile then turns the pattern into literal, any-run and any-one
 * units, honouring an optional escape, and matches walks those units against the text.
 * likeFunction is installed in place of SQLite's like for two and three arguments, and keeps the
 * compiled pattern with the statement so later rows skip compiling.
 */
#include "store/UnicodeLike.h"

#include <QList>

#include <sqlite3.h>

#include <vector>

namespace tavrel {

namespace {

// The match works on case-folded code points: a surrogate pair is one
// character, and folding one code point never gives more than one (Qt folds
// simply, ß stays ß).
struct PatternUnit
{
    enum Kind
    {
        Literal,
        AnyRun,
        AnyOne
    } kind;
    // The code point a Literal must equal; wildcards leave it 0.
    char32_t folded = 0;
};

struct Pattern
{
    std::vector<PatternUnit> units;
    // Kept so that a cached pattern compiled with another escape character is recognised and
    // compiled again.
    char32_t escape = 0;
};

char32_t fold(char32_t c)
{
    // ASCII fast path: only A to Z change, by adding 32.
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

// Appends the folded code points of UTF-8 text; a broken sequence counts as
// one replacement character per byte.
void foldUtf8(const unsigned char* s, int length, std::vector<char32_t>* out)
{
    out->clear();
    for (int i = 0; i < length;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out->push_back(fold(b));
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes and its payload bits, e.g. "é" is
        // C3 A9: c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int extra = 0;
        char32_t c = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            // A stray continuation byte or a lead byte of 0xF8 or above.
            out->push_back(0xFFFD);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut short by the end of the text or by a non-continuation byte replaces
            // only its lead byte; the next byte is examined afresh.
            if (i + k >= length || (s[i + k] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) {
            out->push_back(0xFFFD);
            ++i;
            continue;
        }
        out->push_back(fold(c));
        i += extra + 1;
    }
}

void compile(const std::vector<char32_t>& folded, char32_t escape, Pattern* pattern)
{
    pattern->units.clear();
    pattern->escape = escape;
    // The pattern is already folded, so the escape is compared folded too. An escape as the
    // pattern's last character is not consumed and is treated like any other character.
    const char32_t foldedEscape = escape ? fold(escape) : 0;
    for (size_t i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        if (escape && c == foldedEscape && i + 1 < folded.size())
            pattern->units.push_back({PatternUnit::Literal, folded[++i]});
        else if (c == U'%')
            pattern->units.push_back({PatternUnit::AnyRun, 0});
        else if (c == U'_')
            pattern->units.push_back({PatternUnit::AnyOne, 0});
        else
            pattern->units.push_back({PatternUnit::Literal, c});
    }
}

bool matches(const std::vector<PatternUnit>& p, const std::vector<char32_t>& t)
{
    // Greedy matching with one backtrack point per %: linear for the usual
    // patterns and never exponential.
    size_t pi = 0, ti = 0;
    // SIZE_MAX means no % has been seen yet, so a mismatch fails outright.
    size_t starP = SIZE_MAX, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi].kind == PatternUnit::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi].kind == PatternUnit::AnyOne || p[pi].folded == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Trailing % units match the empty rest of the text.
    while (pi < p.size() && p[pi].kind == PatternUnit::AnyRun)
        ++pi;
    return pi == p.size();
}

void foldString(const QString& text, std::vector<char32_t>* out)
{
    out->clear();
    for (char32_t c : text.toUcs4())
        out->push_back(fold(c));
}

void deletePattern(void* p)
{
    delete static_cast<Pattern*>(p);
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        // As in SQL, a NULL pattern or text gives NULL, not false.
        sqlite3_result_null(context);
        return;
    }
    char32_t escape = 0;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        const QList<uint> codes = e.toUcs4();
        // The escape must be exactly one code point; a surrogate pair counts as one.
        if (codes.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = codes.first();
    }
    // Reused across rows and calls on the same thread to avoid allocating per row.
    thread_local std::vector<char32_t> folded;
    thread_local Pattern scratch;
    // The pattern is the same for every row of a statement: it is compiled
    // once and kept with the statement (SQLite may drop the copy at any time).
    auto* pattern = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern || pattern->escape != escape) {
        foldUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), &folded);
        compile(folded, escape, &scratch);
        // SQLite owns the heap copy and frees it with deletePattern; this row uses scratch
        // directly.
        sqlite3_set_auxdata(context, 0, new Pattern(scratch), deletePattern);
        pattern = &scratch;
    }
    foldUtf8(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]), &folded);
    sqlite3_result_int(context, matches(pattern->units, folded) ? 1 : 0);
}

} // namespace

bool unicodeLikeMatch(const QString& pattern, const QString& text, QChar escape)
{
    std::vector<char32_t> folded;
    foldString(pattern, &folded);
    Pattern p;
    // A null QChar means no escape character.
    compile(folded, escape.isNull() ? 0 : escape.unicode(), &p);
    foldString(text, &folded);
    return matches(p.units, folded);
}

void registerUnicodeLike(sqlite3* db)
{
    if (!db)
        return;
    // SQLITE_DETERMINISTIC declares that the result depends only on the arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registered once per argument count, since SQLite calls like with two arguments, or three
    // when ESCAPE is given.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

QString literalPattern(const QString& value)
{
    QString pattern;
    // Room for a few escapes without reallocating.
    pattern.reserve(value.size() + 4);
    for (const QChar c : value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

QString containsPattern(const QString& phrase)
{
    // E.g. "50%" becomes "%50\%%".
    return QLatin1Char('%') + literalPattern(phrase) + QLatin1Char('%');
}

} // namespace tavrel
