// The spelling dictionaries, the mechanical grammar rules and the check's
// run over a document.
#include "TestHome.h"
#include "compose/Speller.h"
#include "compose/SpellingCheck.h"
#include "compose/TextCheck.h"
#include "compose/WordTable.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Covers word splitting, the word table, loading dictionaries, grammar rules, a check through a
// document and saved user words.
class TestSpelling : public QObject
{
    Q_OBJECT

    std::shared_ptr<Speller> speller(const QString& language)
    {
        QString error;
        std::shared_ptr<Speller> s = Speller::forLanguage(language, &error);
        // forLanguage returns null with a reason in error; the reason is logged so that the
        // caller's QVERIFY failure can be explained.
        if (!s)
            qWarning("%s", qPrintable(error));
        return s;
    }

private slots:
    void wordsKeepApostrophesAndHyphens()
    {
        // "3rd" is left out of the expected words because it holds a digit, and the brackets
        // around "ok" are not part of it.
        const QString text = QString::fromUtf8("don’t re-order 3rd rock'n'roll (ok) x");
        QStringList words;
        for (const TextCheck::Word& w : TextCheck::words(text))
            words << text.mid(w.position, w.length);
        QCOMPARE(words, QStringList({QString::fromUtf8("don’t"), "re-order", "rock'n'roll", "ok", "x"}));
    }

    void words_data()
    {
        // Each row gives a text and the words TextCheck::words must find in it, in order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks and marks") << " We met, (again)!  " << QStringList({"We", "met", "again"});
        // An apostrophe joins letters only: the quotes around "quoted", the curly one before "tis"
        // and the one after "o" are dropped, while those inside "it's" and "rock'n'roll" stay.
        QTest::newRow("apostrophes") << QString::fromUtf8("it's don’t 'quoted' ’tis rock'n'roll o'")
                                     << QStringList(
                                            {"it's", QString::fromUtf8("don’t"), "quoted", "tis", "rock'n'roll", "o"});
        // A hyphen also joins letters only: "-x" and "y-" lose theirs, "a--b" splits into two
        // words and "well-known-brand" stays whole.
        QTest::newRow("hyphens") << "re-order -x y- a--b well-known-brand"
                                 << QStringList({"re-order", "x", "y", "a", "b", "well-known-brand"});
        // "co-2": a hyphen joins letters only.
        QTest::newRow("digits leave the run out") << "3rd A4 x2 2x 3.5 1,000 co-2 ok" << QStringList({"co", "ok"});
        // Letters of any script count as letters.
        QTest::newRow("letters beyond ASCII")
            << QString::fromUtf8("Café Ärger naïve жук 中文 Ωmega")
            << QStringList({QString::fromUtf8("Café"), QString::fromUtf8("Ärger"), QString::fromUtf8("naïve"),
                            QString::fromUtf8("жук"), QString::fromUtf8("中文"), QString::fromUtf8("Ωmega")});
        // A digit from another script removes the run just as an ASCII digit does.
        QTest::newRow("digits beyond ASCII") << QString::fromUtf8("x٣ ok") << QStringList({"ok"});
        // A superscript two is a number but no digit, as before.
        QTest::newRow("superscript") << QString::fromUtf8("m² ok") << QStringList({QString::fromUtf8("m²"), "ok"});
        // An apostrophe stays in the word even when a non-Latin letter follows it.
        QTest::newRow("apostrophe before a non-Latin letter")
            << QString::fromUtf8("l'été d’жук")
            << QStringList({QString::fromUtf8("l'été"), QString::fromUtf8("d’жук")});
        // The no-break space and the tab separate words as a blank does.
        QTest::newRow("no-break space and tab")
            << QString::fromUtf8("one two	three") << QStringList({"one", "two", "three"});
        // Characters stored as surrogate pairs do not count as letters here: "a𝐀b" gives "a" and
        // "b", and the emoji gives no word.
        QTest::newRow("letters outside the basic plane")
            << QString::fromUtf8("a𝐀b 😀 ok") << QStringList({"a", "b", "ok"});
        // Empty text gives no words.
        QTest::newRow("empty") << "" << QStringList();
        // More words than prose of that length holds: the room made ahead grows.
        QTest::newRow("one-letter words")
            << QString("a ").repeated(60) + "I" << QStringList(60, QStringLiteral("a")) + QStringList({"I"});
    }
    // Checks words against the row, then checks that read, the pass the spelling check uses,
    // agrees with it.
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QStringList found;
        for (const TextCheck::Word& w : TextCheck::words(text))
            found << text.mid(w.position, w.length);
        QCOMPARE(found, words);
        // The check's reading finds the same words, each with its hash, and
        // every character the punctuation rules look at.
        TextCheck::Reading reading;
        // The stale entry checks that read replaces the marks rather than adding to them: a
        // leftover 99 would not pass the check at the end.
        reading.marks = {99};
        TextCheck::read(text, &reading);
        QCOMPARE(reading.words.size(), found.size());
        QCOMPARE(reading.hashes.size(), found.size());
        for (int i = 0; i < found.size(); ++i) {
            // read finds the same positions, and each hash equals WordTable::hashOf of that word's
            // text.
            QCOMPARE(reading.words.at(i).position, TextCheck::words(text).at(i).position);
            QCOMPARE(reading.hashes.at(i), WordTable::hashOf(found.at(i)));
        }
        // Every character read marks is neither a letter, a digit nor a plain blank.
        for (int at : reading.marks)
            QVERIFY(!text.at(at).isLetterOrNumber() && text.at(at) != QLatin1Char(' '));
    }

    // A WordTable maps words to a bool answer; find returns a pointer to the answer, or null when
    // the word was never inserted.
    void wordTableKeepsEveryAnswer()
    {
        WordTable table;
        QVERIFY(!table.find(QStringLiteral("any")));
        // Enough words to grow the table many times; short ones kept in the
        // slots, long ones beside them.
        QStringList words;
        // The base-36 suffix makes all 20000 words distinct; every third one takes the long
        // prefix.
        for (int n = 0; n < 20000; ++n)
            words << QString(n % 3 == 0 ? "long-word-beyond-the-slot-" : "w") + QString::number(n, 36);
        for (int n = 0; n < words.size(); ++n)
            table.insert(words.at(n), n % 2 == 0);
        QCOMPARE(table.size(), words.size());
        for (int n = 0; n < words.size(); ++n) {
            const bool* answer = table.find(words.at(n));
            QVERIFY2(answer, qPrintable(words.at(n)));
            QCOMPARE(*answer, n % 2 == 0);
        }
        // "w" and the bare long prefix only begin stored words, and "W1" differs from the stored
        // "w1" only in case; none of them may be found.
        QVERIFY(!table.find(QStringLiteral("w")));
        QVERIFY(!table.find(QStringLiteral("long-word-beyond-the-slot-")));
        QVERIFY(!table.find(QStringLiteral("W1")));
        // A word answered again keeps one entry with the new answer.
        table.insert(words.first(), false);
        // Inserting a word that is already there keeps the size the same.
        QCOMPARE(table.size(), words.size());
        QCOMPARE(*table.find(words.first()), false);
        // clear leaves the table empty and forgets every word.
        table.clear();
        QVERIFY(table.isEmpty());
        QVERIFY(!table.find(words.first()));
    }

    // Words are compared a few units at a time from both ends: a word of any
    // length that differs from a known one in a single unit, or in the high
    // byte of one, is not taken for it, even when the two hash alike.
    void wordTableTellsApartWordsOneUnitApart()
    {
        // Every word gets the same hash through the insert and find overloads that take one, so
        // only a comparison of the characters can tell the words apart.
        constexpr quint32 sameHash = 7;
        // Lengths 1 to 24 cover short words and words several units longer than one comparison
        // step.
        for (int length = 1; length <= 24; ++length) {
            WordTable table;
            const QString word(length, QLatin1Char('a'));
            table.insert(word, sameHash, true);
            for (int at = 0; at < length; ++at) {
                // 'b' differs from 'a' in its low byte; 0x0161 has the same low byte as 'a' (0x61)
                // and differs only in its high byte.
                for (const QChar other : {QChar(u'b'), QChar(0x0161)}) {
                    QString near = word;
                    near[at] = other;
                    // A near word must be absent before its own insert, and found with its own
                    // answer after it.
                    QVERIFY2(!table.find(near, sameHash), qPrintable(QStringLiteral("%1 at %2").arg(length).arg(at)));
                    table.insert(near, sameHash, false);
                    QCOMPARE(*table.find(near, sameHash), false);
                }
            }
            QCOMPARE(*table.find(word, sameHash), true);
            // The original word plus two near words for each position: length 3 gives 7 entries.
            QCOMPARE(table.size(), 1 + 2 * length);
        }
    }

    void dictionariesOfBothEnglishes_data()
    {
        // Each row gives a dictionary, a word and whether that dictionary must accept it.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("curly apostrophe, US") << "en_US" << QString::fromUtf8("don’t") << true;
        QTest::newRow("curly apostrophe, GB") << "en_GB" << QString::fromUtf8("don’t") << true;
        QTest::newRow("straight apostrophe") << "en_US"
                                             << "don't" << true;
        QTest::newRow("colour, GB") << "en_GB"
                                    << "colour" << true;
        // The US dictionary rejects the British spelling that the GB one accepts.
        QTest::newRow("colour, US") << "en_US"
                                    << "colour" << false;
        QTest::newRow("misspelt") << "en_GB"
                                  << "recieve" << false;
    }
    void dictionariesOfBothEnglishes()
    {
        QFETCH(QString, language);
        QFETCH(QString, word);
        QFETCH(bool, correct);
        const std::shared_ptr<Speller> s = speller(language);
        QVERIFY(s);
        QCOMPARE(s->isCorrect(word), correct);
        // A rejected word must get at least one suggestion.
        if (!correct)
            QVERIFY(!s->suggestions(word).isEmpty());
    }

    void dictionaryIsLoadedOnce()
    {
        const std::shared_ptr<Speller> first = speller("en_GB");
        // Asking twice for the same language gives the same instance.
        QCOMPARE(speller("en_GB").get(), first.get());
    }

    void dictionaryStaysLoadedBetweenChecks()
    {
        // No check holds it any more, as after the spelling dialog closed.
        const std::weak_ptr<Speller> first = speller("en_GB");
        QVERIFY(!first.expired());
        QCOMPARE(speller("en_GB").get(), first.lock().get());
    }

    void missingDictionaryNamesThePackage()
    {
        QTemporaryDir empty;
        // The dictionary search sees only the empty folder, so no language is installed.
        ScopedDictionaryFolders folders({empty.path()});
        QVERIFY(Speller::installedLanguages().isEmpty());
        QString error;
        QVERIFY(!Speller::forLanguage("en_US", &error));
        // The error names the package to install for the missing language: for en_US and de_DE,
        // the code in lower case with a hyphen, after "hunspell-".
        QVERIFY2(error.contains("hunspell-en-us"), qPrintable(error));
        QVERIFY(!Speller::forLanguage("de_DE", &error));
        QVERIFY2(error.contains("hunspell-de-de"), qPrintable(error));
    }

    void grammarRules_data()
    {
        // Each row gives a text with one fault, the exact stretch that must be reported and the
        // first suggestion; an empty fix means no replacement is offered.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("fix");
        QTest::newRow("doubled word") << "We met the the buyer."
                                      << "the the"
                                      << "the";
        // The doubled word is found in either case, and the fix keeps the first word as written.
        QTest::newRow("doubled, any case") << "The the buyer."
                                           << "The the"
                                           << "The";
        QTest::newRow("small letter after a full stop") << "We met. he agreed."
                                                        << "he"
                                                        << "He";
        QTest::newRow("small letter after a question") << "Why? because."
                                                       << "because"
                                                       << "Because";
        QTest::newRow("paragraph starts small") << "he agreed."
                                                << "he"
                                                << "He";
        // The blanks before the mark are reported together with it, and the fix removes them.
        QTest::newRow("blank before a comma") << "Yes , we agreed."
                                              << " ,"
                                              << ",";
        QTest::newRow("blanks before a full stop") << "We agreed  ."
                                                   << "  ."
                                                   << ".";
        // The stop and the next letter are reported together; the fix puts a blank between them.
        QTest::newRow("no blank after a sentence") << "We agreed.Then we left."
                                                   << ".T"
                                                   << ". T";
        // An unbalanced bracket or quote is reported on its own, with nothing offered in its
        // place.
        QTest::newRow("unclosed bracket") << "Prices (net are fine."
                                          << "("
                                          << "";
        QTest::newRow("stray closing bracket") << "Prices net) are fine."
                                               << ")"
                                               << "";
        QTest::newRow("unpaired quote") << "He said \"yes."
                                        << "\""
                                        << "";
        QTest::newRow("curly quote unclosed") << QString::fromUtf8("He said “yes.") << QString::fromUtf8("“") << "";
        // Several blanks, a no-break space or leading blanks before a small letter do not hide the
        // fault.
        QTest::newRow("small letter after two blanks") << "We met.  he agreed."
                                                       << "he"
                                                       << "He";
        QTest::newRow("small letter after a no-break space") << QString::fromUtf8("We met. he agreed.") << "he"
                                                             << "He";
        QTest::newRow("paragraph starts small after blanks") << "  he agreed. "
                                                             << "he"
                                                             << "He";
        QTest::newRow("small letter beyond ASCII")
            << QString::fromUtf8("We met! été came.") << QString::fromUtf8("été") << QString::fromUtf8("Été");
    }
    void grammarRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QFETCH(QString, fix);
        const QList<TextIssue> issues = TextCheck::grammar(text);
        // Exactly one finding, whose position and length point back at the reported text.
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues.first().found, found);
        QCOMPARE(issues.first().suggestions.value(0), fix);
        QCOMPARE(text.mid(issues.first().position, issues.first().length), found);
    }

    void soundTextHasNoFindings_data()
    {
        // None of these rows may give a finding; each one looks close to a rule but is sound.
        QTest::addColumn<QString>("text");
        QTest::newRow("plain sentences") << "We met. He agreed! Did he? Yes.";
        // A known abbreviation followed by a small letter is not taken for the end of a sentence.
        QTest::newRow("abbreviations") << "See e.g. the list, cf. the note. Mr. and Dr. smith.";
        // A decimal point, even at the start of a number, does not end a sentence.
        QTest::newRow("numbers") << "Prices rose by 3.5 per cent, or .5 at most.";
        // A line with no sentence in it, like a heading, may start small, unlike "he agreed.".
        QTest::newRow("heading without a sentence") << "details: ";
        QTest::newRow("balanced") << QString::fromUtf8("He said “yes” (twice) and \"no\" [once].");
        QTest::newRow("ellipsis") << "Well ... we will see.";
        // A single capital with a stop is an initial, so the small letter after it is allowed.
        QTest::newRow("initials") << "Met J. smith today.";
        // Without a blank after the stop, the small letter does not start a sentence and no blank
        // is demanded.
        QTest::newRow("no blank is no new sentence") << "Prices are e.g.low today.";
        QTest::newRow("a small letter inside a sentence") << "Prices rose. We agreed, then left.";
        QTest::newRow("heading with a small word") << "details of the visit";
    }
    void soundTextHasNoFindings()
    {
        QFETCH(QString, text);
        const QList<TextIssue> issues = TextCheck::grammar(text);
        // On failure, the message of the first finding is shown.
        QVERIFY2(issues.isEmpty(), qPrintable(issues.isEmpty() ? QString() : issues.first().message));
    }

    // The check runs through the document in order: spelling first, then the doubled words after
    // the replacement.
    void checkRunsThroughTheDocument()
    {
        QTextDocument document;
        document.setPlainText(
            QString::fromUtf8("We don’t recieve it.\nThe Tavrelish word, recieve again the the end."));
        // The listed word is taken as correct, so the made-up name in the second line is not
        // reported.
        SpellingCheck check(speller("en_GB"), {"Tavrelish"});
        // next returns the first finding at or after the given position; the curly apostrophe word
        // is accepted.
        std::optional<TextIssue> issue = check.next(document, 0);
        QVERIFY(issue);
        QCOMPARE(issue->found, QString("recieve"));
        QCOMPARE(issue->kind, TextIssue::Kind::Spelling);
        QVERIFY(check.suggestionsFor(issue->found).contains("receive"));
        // changeAll replaces every occurrence in both lines.
        check.changeAll(&document, "recieve", "receive", issue->position);
        QCOMPARE(document.toPlainText(),
                 QString::fromUtf8("We don’t receive it.\nThe Tavrelish word, receive again the the end."));
        // Going on from the replaced word finds it correct now, so the next finding is the doubled
        // "the the".
        issue = check.next(document, issue->position);
        QVERIFY(issue);
        QCOMPARE(issue->kind, TextIssue::Kind::Grammar);
        QCOMPARE(issue->found, QString("the the"));
        // Nothing is left after the doubled words.
        QVERIFY(!check.next(document, issue->position + issue->length));
    }

    void addedWordsAndLanguageAreKeptInTheUserDatabase()
    {
        TestHome home;
        QVERIFY2(home.isValid(), qPrintable(home.error()));
        {
            // The block ends this first UserSettings before the values are read through a new one.
            UserSettings settings(Databases::user());
            QVERIFY(settings.load());
            // A new home holds no spelling language.
            QCOMPARE(settings.spellingLanguage(), QString());
            QVERIFY(settings.setSpellingLanguage("en_GB"));
            QVERIFY(settings.addWord("Tavrelish"));
            // Adding a word twice succeeds and keeps one entry, as the list below shows.
            QVERIFY(settings.addWord("Tavrelish"));
            QVERIFY(settings.addWord("Quorvex"));
        }
        // The values are read without calling load() first.
        UserSettings again(Databases::user());
        QCOMPARE(again.spellingLanguage(), QString("en_GB"));
        // The words come back sorted: the word added last comes first.
        QCOMPARE(again.addedWords(), QStringList({"Quorvex", "Tavrelish"}));
        // The databases are closed before the TestHome at the top goes out of scope.
        Databases::closeAll();
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
