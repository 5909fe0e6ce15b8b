#pragma once

#include "compose/TextCheck.h"
#include "compose/WordTable.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace tavrel {

class Speller;

// One run of the spelling and grammar check over a document: finds the next
// thing to show from a position on, and remembers for the rest of the run
// what the user ignored or changed everywhere. The dictionary remembers its
// answers, so a word is looked up once however often it occurs.
class SpellingCheck
{
public:
    SpellingCheck(std::shared_ptr<Speller> speller, const QStringList& addedWords);

    // The first issue at or after the document position (positions in the
    // result are document positions); spelling issues come without
    // suggestions, which suggestionsFor() gives for the one shown.
    std::optional<TextIssue> next(const QTextDocument& document, int from);
    QStringList suggestionsFor(const QString& word) const;

    bool isKnown(const QString& word);
    void ignoreAll(const QString& word);
    void addWord(const QString& word);

    // Replaces the text at the range, which keeps the format of its first
    // character; the position after the new text.
    static int replace(QTextDocument* document, int position, int length, const QString& text);
    // Replaces every later occurrence of the whole word and remembers the
    // change for the rest of the run.
    void changeAll(QTextDocument* document, const QString& word, const QString& replacement, int from);

private:
    // The paragraph last looked at: the dialog asks about it again after
    // each finding.
    struct Paragraph
    {
        // Which paragraph of which state of the document: any edit raises
        // the document's revision, and the pointer is cleared when the
        // document goes.
        QPointer<const QTextDocument> document;
        int revision = -1;
        QTextBlock block;
        int position = 0; // of the block in the document
        QString text;
        TextCheck::Reading reading;
        QList<TextIssue> grammar;
    };
    const Paragraph& paragraph(const QTextBlock& block, int position);
    bool isCurrent(const QTextDocument* document) const;
    bool isKnown(QStringView word, quint32 hash);

    std::shared_ptr<Speller> m_speller;
    // Words ignored, added or put in with Change All for this run.
    WordTable m_accepted;
    Paragraph m_paragraph;
};

} // namespace tavrel
