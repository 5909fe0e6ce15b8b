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
    if (!m_accepted.isEmpty() && m_accepted.contains(word))
        return true;
    return m_speller->isCorrect(word);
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

const SpellingCheck::Paragraph& SpellingCheck::paragraph(int number, const QString& text)
{
    if (m_paragraph.number != number || m_paragraph.text != text) {
        m_paragraph.number = number;
        m_paragraph.text = text;
        m_paragraph.words = TextCheck::words(text);
        m_paragraph.grammar = TextCheck::grammar(text, m_paragraph.words);
    }
    return m_paragraph;
}

std::optional<TextIssue> SpellingCheck::next(const QTextDocument& document, int from)
{
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        const Paragraph& p = paragraph(block.blockNumber(), block.text());
        const QString& text = p.text;
        const int base = block.position();
        const int offset = qMax(0, from - base);
        std::optional<TextIssue> first;
        for (const TextCheck::Word& w : p.words) {
            if (w.position < offset)
                continue;
            // A view of the paragraph's text: no copy for the many known words.
            const QString word = QString::fromRawData(text.constData() + w.position, w.length);
            if (isKnown(word))
                continue;
            TextIssue issue;
            issue.position = w.position;
            issue.length = w.length;
            issue.found = text.mid(w.position, w.length);
            issue.message = QStringLiteral("Not in the dictionary:");
            first = issue;
            break;
        }
        // Grammar is only looked at where no spelling comes first.
        for (const TextIssue& g : p.grammar) {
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
