#include "compose/TextCheck.h"

#include "compose/WordTable.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <array>

namespace tavrel {

namespace {

// Most text is ASCII: its classes come from a table, the rest of Unicode
// from Qt's (slower) tables.
enum : quint8
{
    kLetter = 1,
    kDigit = 2,
    kLower = 4,
    kUpper = 8
};

constexpr std::array<quint8, 128> kAscii = [] {
    std::array<quint8, 128> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = kLetter | kLower;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = kLetter | kUpper;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = kDigit;
    return table;
}();

inline bool letterOrNumber(char16_t c)
{
    return c < 128 ? kAscii[c] != 0 : QChar::isLetterOrNumber(char32_t(c));
}

inline bool letter(char16_t c)
{
    return c < 128 ? (kAscii[c] & kLetter) != 0 : QChar::isLetter(char32_t(c));
}

inline bool digit(char16_t c)
{
    return c < 128 ? (kAscii[c] & kDigit) != 0 : QChar::isDigit(char32_t(c));
}

inline bool lower(char16_t c)
{
    return c < 128 ? (kAscii[c] & kLower) != 0 : QChar::isLower(char32_t(c));
}

inline bool upper(char16_t c)
{
    return c < 128 ? (kAscii[c] & kUpper) != 0 : QChar::isUpper(char32_t(c));
}

inline const char16_t* unitsOf(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isSentenceEnd(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0);
}

bool isMark(QChar c)
{
    switch (c.unicode()) {
    case ',':
    case '.':
    case ';':
    case ':':
    case '!':
    case '?':
        return true;
    default:
        return false;
    }
}

// A full stop after these is no sentence end.
bool isAbbreviation(const QString& word)
{
    static const QSet<QString> known{QStringLiteral("e.g"),    QStringLiteral("i.e"),  QStringLiteral("etc"),
                                     QStringLiteral("vs"),     QStringLiteral("mr"),   QStringLiteral("mrs"),
                                     QStringLiteral("ms"),     QStringLiteral("dr"),   QStringLiteral("no"),
                                     QStringLiteral("approx"), QStringLiteral("incl"), QStringLiteral("cf"),
                                     QStringLiteral("st"),     QStringLiteral("nr"),   QStringLiteral("tel"),
                                     QStringLiteral("fig"),    QStringLiteral("ref")};
    return word.size() == 1 || known.contains(word.toLower());
}

// The word (letters and inner full stops) that ends just before position.
QString wordBefore(const QString& text, int end)
{
    int start = end;
    while (start > 0 && (text.at(start - 1).isLetter() || text.at(start - 1) == QLatin1Char('.')))
        --start;
    return text.mid(start, end - start);
}

TextIssue grammarIssue(int position, int length, const QString& text, const QString& message, const QString& fix)
{
    TextIssue issue;
    issue.kind = TextIssue::Kind::Grammar;
    issue.position = position;
    issue.length = length;
    issue.found = text.mid(position, length);
    issue.message = message;
    issue.suggestions = {fix};
    return issue;
}

QString capitalised(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1);
}

void doubledWords(const QString& text, const QList<TextCheck::Word>& words, QList<TextIssue>* issues)
{
    const char16_t* s = unitsOf(text);
    const TextCheck::Word* w = words.constData();
    const qsizetype count = words.size();
    for (qsizetype i = 1; i < count; ++i) {
        const TextCheck::Word a = w[i - 1];
        const TextCheck::Word b = w[i];
        // Two ASCII letters are the same letter when they are the same
        // after folding case. Neighbours of the same length and first letter
        // are rare: one test, without a branch for each part, leaves the few
        // for the full comparison.
        const char16_t x = s[a.position], y = s[b.position];
        const bool candidate = (a.length == b.length) & (((x | 0x20) == (y | 0x20)) | (x >= 128) | (y >= 128));
        if (!candidate)
            continue;
        const int gap = b.position - a.position - a.length;
        if (gap == 0 || !std::all_of(s + a.position + a.length, s + b.position, [](char16_t c) { return isBlank(c); }))
            continue;
        if (QStringView(text)
                .mid(a.position, a.length)
                .compare(QStringView(text).mid(b.position, b.length), Qt::CaseInsensitive) != 0)
            continue;
        const QString first = text.mid(a.position, a.length);
        issues->append(grammarIssue(a.position, b.position + b.length - a.position, text,
                                    QString(u"The word \"" % first % u"\" is written twice."), first));
    }
}

// Whether the paragraph, blanks at its end left aside, ends with a sentence.
bool endsWithSentence(const QString& text)
{
    int end = int(text.size());
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end > 0 && isSentenceEnd(text.at(end - 1));
}

TextIssue sentenceStart(const QString& text, const TextCheck::Word& w)
{
    return grammarIssue(w.position, w.length, text, QStringLiteral("A sentence starts with a capital letter."),
                        capitalised(text.mid(w.position, w.length)));
}

// A sentence starts after a sentence end and blanks, or at the start of a
// paragraph that holds a sentence: both are found from the marks, without
// looking at every word.
void sentenceStarts(const QString& text, const TextCheck::Reading& reading, QList<TextIssue>* issues)
{
    const QList<TextCheck::Word>& words = reading.words;
    if (words.isEmpty())
        return;
    const char16_t* s = unitsOf(text);
    const int n = int(text.size());
    const TextCheck::Word first = words.first();
    if (lower(s[first.position]) && std::all_of(s, s + first.position, [](char16_t c) { return isBlank(c); }) &&
        endsWithSentence(text))
        issues->append(sentenceStart(text, first));
    qsizetype next = 0; // the first word not before the place looked at
    for (const int m : reading.marks) {
        if (!isSentenceEnd(s[m]))
            continue;
        int q = m + 1;
        while (q < n && isBlank(s[q]))
            ++q;
        if (q == m + 1 || q == n || !lower(s[q]))
            continue;
        while (next < words.size() && words.at(next).position < q)
            ++next;
        if (next == words.size())
            return;
        const TextCheck::Word w = words.at(next);
        if (w.position != q)
            continue;
        // "e.g. the", "Mr. smith" and initials go on with the sentence.
        if (s[m] != u'.' || (!isAbbreviation(wordBefore(text, m)) && !(m >= 1 && s[m - 1] == u'.')))
            issues->append(sentenceStart(text, w));
    }
}

QChar partnerOf(QChar closing)
{
    switch (closing.unicode()) {
    case ')':
        return QLatin1Char('(');
    case ']':
        return QLatin1Char('[');
    case '}':
        return QLatin1Char('{');
    case 0x201D:
        return QChar(0x201C);
    default:
        return QChar();
    }
}

// The rules about punctuation, blanks and pairs, at the marks the reading
// found: letters and blanks, the bulk of any text, are not looked at again.
void punctuation(const QString& text, const QList<int>& marks, QList<TextIssue>* issues)
{
    QList<int> open, stray;
    int straightQuote = -1;
    const char16_t* s = unitsOf(text);
    const int n = int(text.size());
    for (const int i : marks) {
        const QChar c(s[i]);
        if (isMark(c) && i > 0 && isBlank(s[i - 1]) && !(i + 1 < n && (digit(s[i + 1]) || isMark(s[i + 1])))) {
            // " ," but not " .5" or " ...".
            int start = i - 1;
            while (start > 0 && isBlank(s[start - 1]))
                --start;
            if (start > 0)
                issues->append(
                    grammarIssue(start, i + 1 - start, text, QString(u"No blank belongs before \"" % c % u"\"."), c));
        }
        // "end.Next", not "U.S.A" or a number.
        if (isSentenceEnd(c) && i >= 2 && i + 1 < n && upper(s[i + 1]) && lower(s[i - 1]) && letter(s[i - 2]))
            issues->append(grammarIssue(i, 2, text, QStringLiteral("A blank belongs after the end of a sentence."),
                                        QString(c) + QLatin1Char(' ') + text.at(i + 1)));
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{') || c == QChar(0x201C)) {
            open.append(i);
        } else if (const QChar wanted = partnerOf(c); !wanted.isNull()) {
            if (!open.isEmpty() && text.at(open.last()) == wanted)
                open.removeLast();
            else
                stray.append(i);
        } else if (c == QLatin1Char('"')) {
            straightQuote = straightQuote < 0 ? i : -1;
        }
    }
    stray += open;
    if (straightQuote >= 0)
        stray.append(straightQuote);
    // Most paragraphs have nothing stray: begin() on an empty list would
    // allocate.
    if (stray.size() > 1)
        std::sort(stray.begin(), stray.end());
    for (int at : std::as_const(stray))
        issues->append(grammarIssue(at, 1, text, QString(u'"' % text.at(at) % u"\" has no partner in this paragraph."),
                                    QString()));
}

// Cuts the paragraph into words; for the check (full), also notes where the
// characters are that are neither in a word nor a plain blank, and the hash
// of each word, worked out when the word ends while its text is at hand.
template <bool full> void cut(const QString& text, TextCheck::Reading* reading)
{
    const char16_t* s = unitsOf(text);
    const int n = int(text.size());
    // Words are written straight into room made ahead: appending one by
    // one costs more. Every place made is first filled with zeros, so the
    // room is first what prose needs with much to spare (a word and its
    // blank take about six characters, a quarter of the length is asked),
    // and only a text of very short words gets the most a paragraph can
    // hold (one letter, one blank, ...).
    const int most = (n + 1) / 2;
    int room = qMin(most, 8 + n / 4);
    reading->words.resize(room);
    TextCheck::Word* out = reading->words.data();
    quint32* hashes = nullptr;
    if constexpr (full) {
        reading->hashes.resize(room);
        hashes = reading->hashes.data();
    }
    int count = 0;
    int i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (!letterOrNumber(c)) {
            if constexpr (full) {
                if (c != u' ')
                    reading->marks.append(i);
            }
            ++i;
            continue;
        }
        const int start = i;
        // The classes of the word's characters together: whether one was a
        // digit shows at the end.
        unsigned kinds = 0;
        for (; i < n; ++i) {
            const char16_t d = s[i];
            if (d < 128) {
                if (const quint8 kind = kAscii[d]) {
                    kinds |= kind;
                    continue;
                }
            } else if (QChar::isLetterOrNumber(char32_t(d))) {
                if (QChar::isDigit(char32_t(d)))
                    kinds |= kDigit;
                continue;
            }
            if ((isApostrophe(d) || d == u'-') && i + 1 < n && letter(s[i + 1]))
                continue;
            break;
        }
        if (!(kinds & kDigit)) {
            if (count == room) [[unlikely]] {
                room = most;
                reading->words.resize(room);
                out = reading->words.data();
                if constexpr (full) {
                    reading->hashes.resize(room);
                    hashes = reading->hashes.data();
                }
            }
            if constexpr (full)
                hashes[count] = WordTable::hashOf(QStringView(s + start, i - start));
            out[count++] = {start, i - start};
        }
    }
    reading->words.resize(count);
    if constexpr (full)
        reading->hashes.resize(count);
}

// The cutting loops run up to a quarter faster or slower with where the
// linker happens to place them (how their branches fall across 64-byte
// lines). Both start on such a line, so that the check, and tokenising
// alone, which it is measured against, keep their speed from one build to
// the next.
#if defined(__GNUC__)
#define TAVREL_LINE_ALIGNED __attribute__((aligned(64)))
#else
#define TAVREL_LINE_ALIGNED
#endif

} // namespace

TAVREL_LINE_ALIGNED QList<TextCheck::Word> TextCheck::words(const QString& text)
{
    Reading reading;
    cut<false>(text, &reading);
    return std::move(reading.words);
}

TAVREL_LINE_ALIGNED void TextCheck::read(const QString& text, Reading* reading)
{
    reading->marks.clear();
    cut<true>(text, reading);
}

QList<TextIssue> TextCheck::grammar(const QString& paragraph)
{
    Reading reading;
    read(paragraph, &reading);
    return grammar(paragraph, reading);
}

QList<TextIssue> TextCheck::grammar(const QString& paragraph, const Reading& reading)
{
    QList<TextIssue> issues;
    doubledWords(paragraph, reading.words, &issues);
    sentenceStarts(paragraph, reading, &issues);
    punctuation(paragraph, reading.marks, &issues);
    // Each rule finds its issues in order; sorting, which takes a buffer of
    // its own, is only needed where the rules' findings interleave.
    const auto before = [](const TextIssue& a, const TextIssue& b) { return a.position < b.position; };
    if (issues.size() > 1 && !std::is_sorted(issues.cbegin(), issues.cend(), before))
        std::stable_sort(issues.begin(), issues.end(), before);
    return issues;
}

} // namespace tavrel
