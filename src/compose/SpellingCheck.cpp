#include "SpellingCheck.h"

#include "Speller.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tavrel {

SpellingCheck::SpellingCheck(std::shared_ptr<Speller> speller, const QStringList& addedWords)
    : m_speller(std::move(speller))
{
    for (const QString& word : addedWords)
        m_accepted.insert(word);
}

bool SpellingCheck::isKnown(const QString& word)
{
    if (m_accepted.contains(word))
        return true;
    auto it = m_known.constFind(word);
    if (it != m_known.constEnd())
        return *it;
    const bool known = m_speller->isCorrect(word);
    m_known.insert(word, known);
    return known;
}

void SpellingCheck::ignoreAll(const QString& word)
{
    m_accepted.insert(word);
}

void SpellingCheck::addWord(const QString& word)
{
    m_accepted.insert(word);
    m_speller->addWord(word);
}

QStringList SpellingCheck::suggestionsFor(const QString& word) const
{
    return m_speller->suggestions(word);
}

std::optional<TextIssue> SpellingCheck::next(const QTextDocument& document, int from)
{
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int base = block.position();
        const int offset = qMax(0, from - base);
        std::optional<TextIssue> first;
        for (const TextCheck::Word& w : TextCheck::words(text)) {
            if (w.position < offset)
                continue;
            const QString word = text.mid(w.position, w.length);
            if (isKnown(word))
                continue;
            TextIssue issue;
            issue.position = w.position;
            issue.length = w.length;
            issue.found = word;
            issue.message = QStringLiteral("Not in the dictionary:");
            first = issue;
            break;
        }
        // Grammar is only looked at where no spelling comes first.
        for (const TextIssue& g : TextCheck::grammar(text)) {
            if (g.position < offset)
                continue;
            if (!first || g.position < first->position)
                first = g;
            break;
        }
        if (first) {
            first->position += base;
            return first;
        }
    }
    return std::nullopt;
}

int SpellingCheck::replace(QTextDocument* document, int position, int length, const QString& text)
{
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    cursor.insertText(text, format);
    return position + int(text.size());
}

void SpellingCheck::changeAll(QTextDocument* document, const QString& word, const QString& replacement, int from)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    for (;;) {
        cursor = document->find(word, cursor, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
        if (cursor.isNull())
            break;
        const int end =
            replace(document, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), replacement);
        cursor = QTextCursor(document);
        cursor.setPosition(end);
    }
    m_accepted.insert(replacement);
}

} // namespace tavrel
