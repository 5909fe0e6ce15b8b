#pragma once

#include "compose/TextCheck.h"

#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace tavrel {

class Speller;

// The words of the texts being written are looked up in the dictionary while
// the user leaves the program alone, a few hundred at a time, so that the
// spelling check finds the answers ready and runs through at once. The
// language is the one the check would use; a text is read again only after
// it changed.
class SpellingUpkeep
{
public:
    // Registers its step with the program's idle upkeep on first use.
    static SpellingUpkeep& instance();

    // The editor's text is kept looked up for as long as the editor lives.
    void watch(QTextEdit* editor);
    bool isWatching(const QTextEdit* editor) const;
    // Editors still alive that are watched.
    int watchedCount() const;

    // Where the language comes from: by default the user's choice in User.db,
    // else the system's (benchmarks have no home folder).
    void setLanguageSource(std::function<QString()> source) { m_languageSource = std::move(source); }

    // One step: true while words are left to look up.
    bool step();

    // At most this many words are asked of the dictionary per step (about a
    // microsecond each), and at most this many words are read.
    static constexpr int kLookupsPerStep = 300;
    static constexpr int kWordsPerStep = 5000;

private:
    SpellingUpkeep() = default;
    // Where the look-ups of one editor's text stand.
    struct Watched
    {
        QPointer<QTextEdit> editor;
        // The state of the text last read through, or being read.
        QPointer<QTextDocument> document;
        int revision = -1;
        int block = 0; // the paragraph to go on with
        int word = 0;  // and the word in it
        bool done = false;
    };
    bool isCurrent(const Watched& watched) const;
    bool startPass(Watched* watched);
    // Goes on with the text; true when it was read to its end.
    bool goOn(Watched* watched, int* lookups, int* words);

    std::vector<Watched> m_watched;
    std::function<QString()> m_languageSource;
    std::shared_ptr<Speller> m_speller;
    TextCheck::Reading m_reading;
};

} // namespace tavrel
