#include "TextCheck.h"

#include <QSet>

#include <algorithm>

namespace tavrel {

namespace {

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
    for (int i = 1; i < words.size(); ++i) {
        const TextCheck::Word a = words.at(i - 1);
        const TextCheck::Word b = words.at(i);
        if (a.length != b.length)
            continue;
        const QStringView between = QStringView(text).mid(a.position + a.length, b.position - a.position - a.length);
        if (between.isEmpty() || !std::all_of(between.begin(), between.end(), isBlank))
            continue;
        if (QStringView(text)
                .mid(a.position, a.length)
                .compare(QStringView(text).mid(b.position, b.length), Qt::CaseInsensitive) != 0)
            continue;
        const QString first = text.mid(a.position, a.length);
        issues->append(grammarIssue(a.position, b.position + b.length - a.position, text,
                                    QStringLiteral("The word \"%1\" is written twice.").arg(first), first));
    }
}

void sentenceStarts(const QString& text, const QList<TextCheck::Word>& words, QList<TextIssue>* issues)
{
    const QString message = QStringLiteral("A sentence starts with a capital letter.");
    const QString trimmed = text.trimmed();
    for (int i = 0; i < words.size(); ++i) {
        const TextCheck::Word w = words.at(i);
        if (!text.at(w.position).isLower())
            continue;
        int p = w.position;
        bool blanks = false;
        while (p > 0 && isBlank(text.at(p - 1))) {
            --p;
            blanks = true;
        }
        bool starts = false;
        if (p == 0)
            starts = !trimmed.isEmpty() && isSentenceEnd(trimmed.back()) && i == 0;
        else if (blanks && isSentenceEnd(text.at(p - 1)))
            starts = text.at(p - 1) != QLatin1Char('.') ||
                     (!isAbbreviation(wordBefore(text, p - 1)) && !(p >= 2 && text.at(p - 2) == QLatin1Char('.')));
        if (starts)
            issues->append(
                grammarIssue(w.position, w.length, text, message, capitalised(text.mid(w.position, w.length))));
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

// The rules about punctuation, blanks and pairs, in one pass over the
// characters: letters, the bulk of any text, are passed at once.
void punctuation(const QString& text, QList<TextIssue>* issues)
{
    QList<int> open, stray;
    int straightQuote = -1;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isLetterOrNumber() || c == QLatin1Char(' '))
            continue;
        if (isMark(c) && i > 0 && isBlank(text.at(i - 1)) &&
            !(i + 1 < n && (text.at(i + 1).isDigit() || isMark(text.at(i + 1))))) {
            // " ," but not " .5" or " ...".
            int start = i - 1;
            while (start > 0 && isBlank(text.at(start - 1)))
                --start;
            if (start > 0)
                issues->append(grammarIssue(start, i + 1 - start, text,
                                            QStringLiteral("No blank belongs before \"%1\".").arg(c), c));
        }
        // "end.Next", not "U.S.A" or a number.
        if (isSentenceEnd(c) && i >= 2 && i + 1 < n && text.at(i + 1).isUpper() && text.at(i - 1).isLower() &&
            text.at(i - 2).isLetter())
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
    std::sort(stray.begin(), stray.end());
    for (int at : stray)
        issues->append(grammarIssue(
            at, 1, text, QStringLiteral("\"%1\" has no partner in this paragraph.").arg(text.at(at)), QString()));
}

} // namespace

QList<TextCheck::Word> TextCheck::words(const QString& text)
{
    QList<Word> list;
    list.reserve(text.size() / 5);
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (!text.at(i).isLetterOrNumber()) {
            ++i;
            continue;
        }
        const int start = i;
        bool digits = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (c.isLetterOrNumber()) {
                digits = digits || c.isDigit();
                ++i;
            } else if ((isApostrophe(c) || c == QLatin1Char('-')) && i + 1 < n && text.at(i + 1).isLetter()) {
                ++i;
            } else {
                break;
            }
        }
        if (!digits)
            list.append({start, i - start});
    }
    return list;
}

QList<TextIssue> TextCheck::grammar(const QString& paragraph)
{
    return grammar(paragraph, words(paragraph));
}

QList<TextIssue> TextCheck::grammar(const QString& paragraph, const QList<Word>& list)
{
    QList<TextIssue> issues;
    doubledWords(paragraph, list, &issues);
    sentenceStarts(paragraph, list, &issues);
    punctuation(paragraph, &issues);
    std::stable_sort(issues.begin(), issues.end(),
                     [](const TextIssue& a, const TextIssue& b) { return a.position < b.position; });
    return issues;
}

} // namespace tavrel
