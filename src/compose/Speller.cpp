/*
 * Finds hunspell dictionaries as "<language>.aff" and "<language>.dic" pairs in a changeable list
 * of folders, searched in order. Each language is loaded once into a process-wide table keyed by
 * its name and handed out as a shared Speller. A Speller converts words to the dictionary's
 * encoding (UTF-8 or Latin-1) and keeps every answer in a WordTable, so isCorrect() asks the
 * engine only once per word. ScopedDictionaryFolders swaps the folder list and restores it,
 * clearing the table each time.
 */
#include "compose/Speller.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace tavrel {

namespace {

QStringList& folders()
{
    // The first folder that has a file wins, for example /usr/share/hunspell/en_GB.aff before the
    // myspell folder.
    static QStringList list{QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")};
    return list;
}

// Dictionaries stay loaded for the run, also between checks: a second check
// starts at once.
QHash<QString, std::shared_ptr<Speller>>& loaded()
{
    static QHash<QString, std::shared_ptr<Speller>> cache;
    return cache;
}

QString findFile(const QString& language, const QString& suffix)
{
    for (const QString& folder : folders()) {
        const QString path = QDir(folder).filePath(language + suffix);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace

QStringList Speller::dictionaryFolders()
{
    return folders();
}

void Speller::setDictionaryFolders(const QStringList& list)
{
    // Clearing the table makes the next forLanguage() load from the new folders; Spellers already
    // handed out stay alive with their holders.
    folders() = list;
    loaded().clear();
}

QString Speller::packageFor(const QString& language)
{
    // "en_GB" gives "hunspell-en-gb".
    return QStringLiteral("hunspell-") + QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

QStringList Speller::installedLanguages()
{
    QStringList languages;
    for (const QString& folder : folders()) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.dic")}, QDir::Files);
        for (const QString& file : files) {
            const QString language = QFileInfo(file).completeBaseName();
            // The .aff file may be found in another folder; a name listed by several folders is
            // taken once.
            if (!languages.contains(language) && !findFile(language, QStringLiteral(".aff")).isEmpty())
                languages << language;
        }
    }
    languages.sort();
    return languages;
}

QString Speller::defaultLanguage()
{
    const QLocale locale = QLocale::system();
    const QString system = locale.name();
    const QStringList installed = installedLanguages();
    if (installed.contains(system))
        return system;
    // The list is sorted, so with de_DE as the system language and en_GB and en_US installed,
    // en_GB is chosen.
    for (const QString& language : installed)
        if (language.startsWith(QLatin1String("en_")))
            return language;
    if (!installed.isEmpty())
        return installed.first();
    // The "C" locale names no language: its package would be "hunspell-c",
    // which no distribution has.
    return locale.language() == QLocale::C ? QStringLiteral("en_US") : system;
}

std::shared_ptr<Speller> Speller::forLanguage(const QString& language, QString* error)
{
    if (std::shared_ptr<Speller> speller = loaded().value(language))
        return speller;
    const QString aff = findFile(language, QStringLiteral(".aff"));
    const QString dic = findFile(language, QStringLiteral(".dic"));
    // Nothing is stored on failure, so after the package is installed a later call loads the
    // dictionary.
    if (aff.isEmpty() || dic.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no spelling dictionary for %1 on this computer. "
                                    "Install the package %2 and check again.")
                         .arg(language.isEmpty() ? QStringLiteral("your language") : language, packageFor(language));
        return nullptr;
    }
    auto engine = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // The constructor is private, so the Speller is made with new rather than make_shared.
    std::shared_ptr<Speller> speller(new Speller(language, std::move(engine)));
    loaded().insert(language, speller);
    return speller;
}

Speller::Speller(const QString& language, std::unique_ptr<Hunspell> engine)
    : m_language(language), m_engine(std::move(engine))
{
    m_utf8 =
        QString::fromStdString(m_engine->get_dict_encoding()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
}

Speller::~Speller() = default;

std::string Speller::encoded(const QString& word) const
{
    if (m_utf8)
        return word.toStdString();
    return word.toLatin1().toStdString();
}

bool Speller::lookUp(QStringView word, quint32 hash) const
{
    QString plain = word.toString();
    // The dictionaries know the typographic apostrophe only through their
    // conversion table, which not every dictionary has.
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    // The answer is kept under the word as written, so a later lookup with the typographic
    // apostrophe hits the stored answer.
    const bool correct = m_engine->spell(encoded(plain));
    m_lookups.insert(word, hash, correct);
    return correct;
}

QStringList Speller::suggestions(const QString& word) const
{
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    QStringList list;
    for (const std::string& s : m_engine->suggest(encoded(plain)))
        list << (m_utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.c_str()));
    return list;
}

void Speller::addWord(const QString& word)
{
    // The engine keeps the word only in memory for this run; recording it as correct among the
    // stored answers lets isCorrect() accept it at once.
    m_engine->add(encoded(word));
    m_lookups.insert(word, true);
}

ScopedDictionaryFolders::ScopedDictionaryFolders(const QStringList& list) : m_previous(Speller::dictionaryFolders())
{
    Speller::setDictionaryFolders(list);
}

ScopedDictionaryFolders::~ScopedDictionaryFolders()
{
    // Restoring the list also empties the table of loaded dictionaries again.
    Speller::setDictionaryFolders(m_previous);
}

} // namespace tavrel
