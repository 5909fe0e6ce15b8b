#include "compose/SpellingUpkeep.h"

#include "compose/Speller.h"
#include "shell/IdleUpkeep.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tavrel {

namespace {

// The language the spelling check would start with.
QString checkLanguage()
{
    if (Database* user = Databases::user()) {
        UserSettings settings(user);
        const QString chosen = settings.spellingLanguage();
        if (!chosen.isEmpty())
            return chosen;
    }
    return Speller::defaultLanguage();
}

} // namespace

SpellingUpkeep& SpellingUpkeep::instance()
{
    static SpellingUpkeep* upkeep = [] {
        auto* made = new SpellingUpkeep;
        IdleUpkeep::instance().addStep(QStringLiteral("spelling of the texts being written"),
                                       [made] { return made->step(); });
        return made;
    }();
    return *upkeep;
}

void SpellingUpkeep::watch(QTextEdit* editor)
{
    if (!editor || isWatching(editor))
        return;
    Watched watched;
    watched.editor = editor;
    m_watched.push_back(watched);
}

bool SpellingUpkeep::isWatching(const QTextEdit* editor) const
{
    return std::any_of(m_watched.begin(), m_watched.end(),
                       [editor](const Watched& w) { return w.editor && w.editor == editor; });
}

int SpellingUpkeep::watchedCount() const
{
    return int(std::count_if(m_watched.begin(), m_watched.end(), [](const Watched& w) { return !w.editor.isNull(); }));
}

bool SpellingUpkeep::isCurrent(const Watched& watched) const
{
    const QTextDocument* document = watched.editor->document();
    return watched.document == document && watched.revision == document->revision();
}

bool SpellingUpkeep::startPass(Watched* watched)
{
    watched->document = watched->editor->document();
    watched->revision = watched->document->revision();
    watched->block = 0;
    watched->word = 0;
    // The language is looked at when a text changed: a language chosen in
    // the check's dialog is the one the dialog has just used anyway. The
    // dictionary is loaded here when it is not yet, which F7 then need not.
    QString error;
    m_speller = Speller::forLanguage(m_languageSource ? m_languageSource() : checkLanguage(), &error);
    // Without a dictionary the text is passed over until it changes; the
    // dialog tells the user when F7 is pressed.
    watched->done = !m_speller;
    return m_speller != nullptr;
}

bool SpellingUpkeep::goOn(Watched* watched, int* lookups, int* words)
{
    // No dictionary for the language now chosen: nothing to look up.
    if (!m_speller) {
        watched->done = true;
        return true;
    }
    const QTextDocument* document = watched->document;
    for (QTextBlock block = document->findBlockByNumber(watched->block); block.isValid(); block = block.next()) {
        const QString text = block.text();
        TextCheck::read(text, &m_reading);
        const int count = int(m_reading.words.size());
        for (int i = watched->word; i < count; ++i) {
            if (*lookups >= kLookupsPerStep || *words >= kWordsPerStep) {
                watched->block = block.blockNumber();
                watched->word = i;
                return false;
            }
            const TextCheck::Word w = m_reading.words.at(i);
            const QStringView word(text.constData() + w.position, w.length);
            const quint32 hash = m_reading.hashes.at(i);
            ++*words;
            if (m_speller->isAnswered(word, hash))
                continue;
            m_speller->isCorrect(word, hash);
            ++*lookups;
        }
        watched->word = 0;
    }
    watched->done = true;
    return true;
}

bool SpellingUpkeep::step()
{
    // Closed composers are forgotten.
    m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const Watched& w) { return !w.editor; }),
                    m_watched.end());
    int lookups = 0;
    int words = 0;
    for (Watched& watched : m_watched) {
        if (watched.done && isCurrent(watched))
            continue;
        if (!isCurrent(watched) && !startPass(&watched))
            continue;
        if (!goOn(&watched, &lookups, &words))
            return true;
    }
    return false;
}

} // namespace tavrel
