#include "compose/SpellingCheck.h"

#include "compose/Speller.h"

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

// Asked for every word of the text, nearly always about one the dictionary
// has answered before: that answer is read in the caller's loop, without a
// call.
Q_ALWAYS_INLINE bool SpellingCheck::isKnown(QStringView word, quint32 hash)
{
    // The dictionary knows most words: the user's own are looked at after it.
    return m_speller->isCorrect(word, hash) || (!m_accepted.isEmpty() && m_accepted.find(word, hash));
}

bool SpellingCheck::isKnown(const QString& word)
{
    return isKnown(word, WordTable::hashOf(word));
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

bool SpellingCheck::isCurrent(const QTextDocument* document) const
{
    return m_paragraph.document == document && m_paragraph.revision == document->revision();
}

const SpellingCheck::Paragraph& SpellingCheck::paragraph(const QTextBlock& block, int position)
{
    // A block is the same paragraph as long as the document is not edited;
    // comparing blocks spares working out the paragraph's number.
    const QTextDocument* document = block.document();
    if (isCurrent(document) && m_paragraph.block == block)
        return m_paragraph;
    m_paragraph.document = document;
    m_paragraph.revision = document->revision();
    m_paragraph.block = block;
    m_paragraph.position = position;
    m_paragraph.text = block.text();
    TextCheck::read(m_paragraph.text, &m_paragraph.reading);
    m_paragraph.grammar = TextCheck::grammar(m_paragraph.text, m_paragraph.reading);
    return m_paragraph;
}

std::optional<TextIssue> SpellingCheck::next(const QTextDocument& document, int from)
{
    // The dialog asks again from just after each finding, mostly within the
    // paragraph last read; finding a block and its position walks the
    // document's tree. Each following paragraph starts where the one before
    // ends, which its length tells without a walk.
    QTextBlock block;
    int base = 0;
    if (isCurrent(&document) && from >= m_paragraph.position &&
        from < m_paragraph.position + m_paragraph.block.length()) {
        block = m_paragraph.block;
        base = m_paragraph.position;
    } else {
        block = document.findBlock(from);
        base = block.isValid() ? block.position() : 0;
    }
    for (; block.isValid(); base += block.length(), block = block.next()) {
        const Paragraph& p = paragraph(block, base);
        const QString& text = p.text;
        const int offset = qMax(0, from - base);
        std::optional<TextIssue> first;
        const TextCheck::Word* words = p.reading.words.constData();
        const TextCheck::Word* end = words + p.reading.words.size();
        const TextCheck::Word* start =
            std::partition_point(words, end, [offset](const TextCheck::Word& w) { return w.position < offset; });
        const quint32* hashes = p.reading.hashes.constData();
        for (const TextCheck::Word* w = start; w != end; ++w) {
            const QStringView word(text.constData() + w->position, w->length);
            if (isKnown(word, hashes[w - words]))
                continue;
            TextIssue issue;
            issue.position = w->position;
            issue.length = w->length;
            issue.found = word.toString();
            issue.message = QStringLiteral("Not in the dictionary:");
            first = std::move(issue);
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
