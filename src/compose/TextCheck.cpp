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
        const QString between = text.mid(a.position + a.length, b.position - a.position - a.length);
        if (between.isEmpty() || !std::all_of(between.begin(), between.end(), isBlank))
            continue;
        const QString first = text.mid(a.position, a.length);
        if (first.compare(text.mid(b.position, b.length), Qt::CaseInsensitive) != 0)
            continue;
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
        const QString word = text.mid(w.position, w.length);
        if (!word.at(0).isLower())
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
            issues->append(grammarIssue(w.position, w.length, text, message, capitalised(word)));
    }
}

void blanksBeforePunctuation(const QString& text, QList<TextIssue>* issues)
{
    static const QString marks = QStringLiteral(",.;:!?");
    for (int i = 1; i < text.size(); ++i) {
        if (!marks.contains(text.at(i)) || !isBlank(text.at(i - 1)))
            continue;
        if (i + 1 < text.size() && (text.at(i + 1).isDigit() || marks.contains(text.at(i + 1))))
            continue; // " .5", " ..." are not punctuation after a word
        int start = i - 1;
        while (start > 0 && isBlank(text.at(start - 1)))
            --start;
        if (start == 0)
            continue;
        issues->append(grammarIssue(start, i + 1 - start, text,
                                    QStringLiteral("No blank belongs before \"%1\".").arg(text.at(i)), text.at(i)));
    }
}

void blanksAfterSentences(const QString& text, QList<TextIssue>* issues)
{
    for (int i = 2; i + 1 < text.size(); ++i) {
        const QChar end = text.at(i);
        if (!isSentenceEnd(end) || !text.at(i + 1).isUpper())
            continue;
        // "end.Next", not "U.S.A" or a number.
        if (!text.at(i - 1).isLower() || !text.at(i - 2).isLetter())
            continue;
        issues->append(grammarIssue(i, 2, text, QStringLiteral("A blank belongs after the end of a sentence."),
                                    QString(end) + QLatin1Char(' ') + text.at(i + 1)));
    }
}

void unbalanced(const QString& text, QList<TextIssue>* issues)
{
    const QString message = QStringLiteral("\"%1\" has no partner in this paragraph.");
    QList<int> open;
    auto partner = [](QChar c) -> QChar {
        switch (c.unicode()) {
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
    };
    QList<int> stray;
    int straightQuote = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{') || c == QChar(0x201C)) {
            open.append(i);
        } else if (const QChar wanted = partner(c); !wanted.isNull()) {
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
        issues->append(grammarIssue(at, 1, text, message.arg(text.at(at)), QString()));
}

} // namespace

QList<TextCheck::Word> TextCheck::words(const QString& text)
{
    QList<Word> list;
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
    QList<TextIssue> issues;
    const QList<Word> list = words(paragraph);
    doubledWords(paragraph, list, &issues);
    sentenceStarts(paragraph, list, &issues);
    blanksBeforePunctuation(paragraph, &issues);
    blanksAfterSentences(paragraph, &issues);
    unbalanced(paragraph, &issues);
    std::stable_sort(issues.begin(), issues.end(),
                     [](const TextIssue& a, const TextIssue& b) { return a.position < b.position; });
    return issues;
}

} // namespace tavrel
