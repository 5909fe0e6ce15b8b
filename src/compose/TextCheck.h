#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrel {

// Something the check found in one paragraph: where it is (from the start of
// the paragraph), what it says, and what would put it right.
struct TextIssue
{
    enum class Kind
    {
        Spelling,
        Grammar
    };
    Kind kind = Kind::Spelling;
    int position = 0;
    int length = 0;
    QString found;
    QString message;
    QStringList suggestions; // the first is the suggested fix
};

// The mechanical parts of the check: the words of a paragraph and the rules
// of punctuation and capitals. There is no grammar engine on this platform;
// the rules are exactly these, each with a fix:
// - a word written twice in a row ("the the"): write it once;
// - a sentence that starts with a small letter, after ". ", "! " or "? " or
//   at the start of a paragraph that holds a sentence: a capital;
// - a blank before , . ; : ! or ?: no blank;
// - no blank after a sentence end ("end.Next"): one blank;
// - a bracket ( [ { or a double quotation mark without its partner in the
//   paragraph: leave it out.
class TextCheck
{
public:
    struct Word
    {
        int position;
        int length;
    };
    // A paragraph read once for the whole check: its words with the hash
    // of each (WordTable::hashOf), and where the characters are that the
    // punctuation rules look at (all but letters, digits, plain blanks and
    // the apostrophes and hyphens inside words).
    struct Reading
    {
        QList<Word> words;
        QList<quint32> hashes;
        QList<int> marks;
    };

    // Runs of letters, with apostrophes (straight or typographic) and hyphens
    // between letters; runs that hold digits are left out.
    static QList<Word> words(const QString& paragraph);
    // The words, their hashes and the marks in one pass; the lists keep their memory for
    // the next paragraph.
    static void read(const QString& paragraph, Reading* reading);
    static QList<TextIssue> grammar(const QString& paragraph);
    // The same with the paragraph already read.
    static QList<TextIssue> grammar(const QString& paragraph, const Reading& reading);
};

} // namespace tavrel
