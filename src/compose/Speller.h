#pragma once

#include "compose/WordTable.h"

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace tavrel {

// A spelling dictionary of the system (hunspell's, from the distribution's
// dictionary packages) for one language, such as "en_GB". Loading one takes
// a noticeable moment, so each language is loaded once per program run and
// shared. Words the user added are given on top of it.
class Speller
{
public:
    // The dictionary of the language, loaded on first use; nullptr with a text
    // naming the package to install when the system has no such dictionary.
    static std::shared_ptr<Speller> forLanguage(const QString& language, QString* error);

    // The languages with a dictionary installed, such as "en_GB", sorted.
    static QStringList installedLanguages();
    // The system's language when a dictionary for it is installed, otherwise
    // the first English one installed, otherwise the system's language
    // (American English under the "C" locale).
    static QString defaultLanguage();
    // The distribution's package that holds the language's dictionary.
    static QString packageFor(const QString& language);

    // Where dictionaries are looked for (tests point it at an empty folder).
    static QStringList dictionaryFolders();
    static void setDictionaryFolders(const QStringList& folders);

    ~Speller();
    QString language() const { return m_language; }
    // A word as written, with a typographic apostrophe or a straight one.
    bool isCorrect(QStringView word) const { return isCorrect(word, WordTable::hashOf(word)); }
    // The same with the word's hash (WordTable::hashOf) already known.
    bool isCorrect(QStringView word, quint32 hash) const
    {
        if (const bool* known = m_lookups.find(word, hash))
            return *known;
        return lookUp(word, hash);
    }
    // Whether the dictionary has been asked about the word in this run, so
    // that isCorrect() answers at once.
    bool isAnswered(QStringView word) const { return m_lookups.find(word) != nullptr; }
    bool isAnswered(QStringView word, quint32 hash) const { return m_lookups.find(word, hash) != nullptr; }
    QStringList suggestions(const QString& word) const;
    // Accepted from now on for this run (the caller keeps it for the next).
    void addWord(const QString& word);
    // Every word is looked up in the dictionary once per run; this forgets
    // the answers (to measure a first check).
    void forgetLookups() { m_lookups.clear(); }

private:
    Speller(const QString& language, std::unique_ptr<Hunspell> engine);
    std::string encoded(const QString& word) const;
    bool lookUp(QStringView word, quint32 hash) const;

    QString m_language;
    std::unique_ptr<Hunspell> m_engine;
    bool m_utf8 = true;
    mutable WordTable m_lookups;
};

// Points the dictionary search somewhere else for the lifetime of the guard.
class ScopedDictionaryFolders
{
public:
    explicit ScopedDictionaryFolders(const QStringList& folders);
    ~ScopedDictionaryFolders();
    ScopedDictionaryFolders(const ScopedDictionaryFolders&) = delete;
    ScopedDictionaryFolders& operator=(const ScopedDictionaryFolders&) = delete;

private:
    QStringList m_previous;
};

} // namespace tavrel
