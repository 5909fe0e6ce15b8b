/*
 * Strips markup from stored memos so that searches see only what a reader sees. plainTextOfUtf8
 * returns the text unchanged unless its first non-space byte is '<'. Otherwise it walks the bytes
 * once: it drops tags, skips the content of head, style and script, turns br and the ends of
 * paragraphs, divs and list items into newlines, and decodes numeric entities and a few named
 * ones. plainTextOf wraps it for QString, and registerPlainText makes it available to SQL as
 * plaintext().
 */
#include "store/PlainText.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace tavrel {

namespace {

// Works on UTF-8 bytes: every tag, entity and break is ASCII, so the text
// between them is copied as it stands, without decoding it.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Stored rich text always starts with a tag; an e-mail that happens to hold
// a "<" further on is still plain text.
bool looksLikeMarkup(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (isSpace(text[i]))
            continue;
        return text[i] == '<';
    }
    return false;
}

// Folds only ASCII capitals, and both names must have the same length, so "B" matches "b" but "b"
// does not match "br".
bool sameName(const char* name, size_t size, const char* lower)
{
    size_t i = 0;
    for (; i < size && lower[i]; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return i == size && !lower[i];
}

// Standard UTF-8 encoding in one to four bytes; for example, 0x20ac falls in the third branch and
// becomes 0xe2 0x82 0xac.
void appendCodePoint(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The character an entity stands for; false when it is not one we know.
bool appendEntity(std::string& out, const char* name, size_t size)
{
    static const struct
    {
        const char* name;
        uint32_t code;
    } named[] = {{"amp", '&'},   {"lt", '<'},    {"gt", '>'},     {"quot", '"'},
                 {"apos", '\''}, {"nbsp", 0xa0}, {"euro", 0x20ac}};
    // Numeric entities are "#65" in decimal or "#x41" in hex, both 'A'; a bare "#x" has no digits
    // and is refused.
    if (size > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        uint32_t code = 0;
        size_t i = hex ? 2 : 1;
        if (i >= size)
            return false;
        for (; i < size; ++i) {
            const char c = name[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            // Giving up once the value passes 0x10ffff rejects values beyond Unicode and keeps the
            // sum from growing on long digit runs.
            if (code > 0x10ffff)
                return false;
        }
        // Zero and surrogate halves are refused, so the entity stays in the text as it was
        // written.
        if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
            return false;
        appendCodePoint(out, code);
        return true;
    }
    for (const auto& entity : named)
        if (size == std::strlen(entity.name) && std::memcmp(name, entity.name, size) == 0) {
            appendCodePoint(out, entity.code);
            return true;
        }
    return false;
}

void plainTextFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL memo stays NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (!looksLikeMarkup(text, static_cast<size_t>(bytes))) {
        // Plain text goes back as the very same SQL value, with no copy through std::string.
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const std::string plain = plainTextOfUtf8(text, static_cast<size_t>(bytes));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because plain is destroyed
    // when the function returns.
    sqlite3_result_text(context, plain.data(), static_cast<int>(plain.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string plainTextOfUtf8(const char* stored, size_t size)
{
    if (!looksLikeMarkup(stored, size))
        return std::string(stored, size);
    std::string out;
    out.reserve(size);
    bool skipping = false; // inside <head>, <style> or <script>
    size_t i = 0;
    while (i < size) {
        const char c = stored[i];
        if (c == '<') {
            // A '<' with no '>' after it ends the conversion, and the bytes after it are dropped.
            const void* found = std::memchr(stored + i, '>', size - i);
            if (!found)
                break;
            const size_t end = static_cast<size_t>(static_cast<const char*>(found) - stored);
            // The name runs from the first non-space after '<', taking a leading '/' along, up to
            // a space or a '/'; "< /P >" gives "/P", and "<br/>" gives "br".
            size_t from = i + 1;
            while (from < end && isSpace(stored[from]))
                ++from;
            size_t to = from;
            if (to < end && stored[to] == '/')
                ++to;
            while (to < end && !isSpace(stored[to]) && stored[to] != '/')
                ++to;
            const char* name = stored + from;
            const size_t length = to - from;
            // A single flag serves all three tags: an opening tag of any of them sets it, and a
            // closing tag of any of them clears it.
            for (const char* hidden : {"head", "style", "script"}) {
                if (sameName(name, length, hidden))
                    skipping = true;
                else if (length > 1 && name[0] == '/' && sameName(name + 1, length - 1, hidden))
                    skipping = false;
            }
            // Only br and the closing p, div and li tags add a newline; every other tag vanishes
            // without a trace.
            if (!skipping && (sameName(name, length, "br") || sameName(name, length, "/p") ||
                              sameName(name, length, "/div") || sameName(name, length, "/li")))
                out += '\n';
            i = end + 1;
            continue;
        }
        if (skipping) {
            ++i;
            continue;
        }
        if (c == '&') {
            size_t end = i + 1;
            // The ';' is looked for within ten bytes of the '&'; "&amp;" gives the name "amp", and
            // an unknown or unterminated one such as "R&D" falls through, so the '&' is copied as
            // it is.
            while (end < size && end - i <= 10 && stored[end] != ';')
                ++end;
            if (end < size && stored[end] == ';' && end > i + 1 && appendEntity(out, stored + i + 1, end - i - 1)) {
                i = end + 1;
                continue;
            }
        }
        // Markup's own line breaks are layout, not text.
        out += (c == '\n' || c == '\r') ? ' ' : c;
        ++i;
    }
    // Newlines left by a final closing tag are trimmed, so "<p>Hi</p>" gives "Hi".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

QString plainTextOf(const QString& stored)
{
    const QByteArray utf8 = stored.toUtf8();
    // The text goes through UTF-8 in both directions, because the stripping works on bytes.
    return QString::fromStdString(plainTextOfUtf8(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void registerPlainText(sqlite3* db)
{
    if (!db)
        return;
    // SQLITE_DETERMINISTIC tells SQLite that equal arguments give equal results, which allows the
    // function in index expressions and lets SQLite reuse a result.
    sqlite3_create_function_v2(db, "plaintext", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, plainTextFunction,
                               nullptr, nullptr, nullptr);
}

} // namespace tavrel
