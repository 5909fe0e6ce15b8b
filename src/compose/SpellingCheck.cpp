#include "SpellingCheck.h"

#include "Speller.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tavrel {

SpellingCheck::SpellingCheck(std::shared_ptr<Speller> speller, const QStringList& addedWords)
    : m_speller(std::move(speller))
{
    for (const QString& word : addedWords)
        m_accepted.insert(word, true);
}

bool SpellingCheck::isKnown(const QString& word)
{
    return isKnown(word, WordTable::hashOf(word));
}

bool SpellingCheck::isKnown(QStringView word, quint32 hash)
{
    // The dictionary knows most words: the user's own are looked at after it.
    return m_speller->isCorrect(word, hash) || (!m_accepted.isEmpty() && m_accepted.find(word, hash));
}

void SpellingCheck::ignoreAll(const QString& word)
{
    m_accepted.insert(word, true);
}

void SpellingCheck::addWord(const QString& word)
{
    m_accepted.insert(word, true);
    m_speller->addWord(word);
}

QStringList SpellingCheck::suggestionsFor(const QString& word) const
{
    return m_speller->suggestions(word);
}

const SpellingCheck::Paragraph& SpellingCheck::paragraph(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    const int number = block.blockNumber();
    if (m_paragraph.document == document && m_paragraph.revision == document->revision() &&
        m_paragraph.number == number)
        return m_paragraph;
    m_paragraph.document = document;
    m_paragraph.revision = document->revision();
    m_paragraph.number = number;
    m_paragraph.text = block.text();
    TextCheck::read(m_paragraph.text, &m_paragraph.reading);
    m_paragraph.grammar = TextCheck::grammar(m_paragraph.text, m_paragraph.reading);
    return m_paragraph;
}

std::optional<TextIssue> SpellingCheck::next(const QTextDocument& document, int from)
{
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        const Paragraph& p = paragraph(block);
        const QString& text = p.text;
        const int base = block.position();
        const int offset = qMax(0, from - base);
        std::optional<TextIssue> first;
        const QList<TextCheck::Word>& words = p.reading.words;
        const auto start = std::partition_point(words.begin(), words.end(),
                                                [offset](const TextCheck::Word& w) { return w.position < offset; });
        const quint32* hashes = p.reading.hashes.constData();
        for (auto w = start; w != words.end(); ++w) {
            const QStringView word(text.constData() + w->position, w->length);
            if (isKnown(word, hashes[w - words.begin()]))
                continue;
            TextIssue issue;
            issue.position = w->position;
            issue.length = w->length;
            issue.found = word.toString();
            issue.message = QStringLiteral("Not in the dictionary:");
            first = issue;
            break;
        }
        // Grammar is only looked at where no spelling comes first.
        const auto grammar = std::partition_point(p.grammar.begin(), p.grammar.end(),
                                                  [offset](const TextIssue& g) { return g.position < offset; });
        if (grammar != p.grammar.end() && (!first || grammar->position < first->position))
            first = *grammar;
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
    m_accepted.insert(replacement, true);
}

} // namespace tavrel
