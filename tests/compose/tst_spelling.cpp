// The spelling dictionaries, the mechanical grammar rules and the check's
// run over a document.
#include "Databases.h"
#include "Speller.h"
#include "SpellingCheck.h"
#include "TestHome.h"
#include "TextCheck.h"
#include "UserSettings.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestSpelling : public QObject
{
    Q_OBJECT

    std::shared_ptr<Speller> speller(const QString& language)
    {
        QString error;
        std::shared_ptr<Speller> s = Speller::forLanguage(language, &error);
        if (!s)
            qWarning("%s", qPrintable(error));
        return s;
    }

private slots:
    void wordsKeepApostrophesAndHyphens()
    {
        const QString text = QString::fromUtf8("don’t re-order 3rd rock'n'roll (ok) x");
        QStringList words;
        for (const TextCheck::Word& w : TextCheck::words(text))
            words << text.mid(w.position, w.length);
        QCOMPARE(words, QStringList({QString::fromUtf8("don’t"), "re-order", "rock'n'roll", "ok", "x"}));
    }

    void dictionariesOfBothEnglishes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("curly apostrophe, US") << "en_US" << QString::fromUtf8("don’t") << true;
        QTest::newRow("curly apostrophe, GB") << "en_GB" << QString::fromUtf8("don’t") << true;
        QTest::newRow("straight apostrophe") << "en_US"
                                             << "don't" << true;
        QTest::newRow("colour, GB") << "en_GB"
                                    << "colour" << true;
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
        if (!correct)
            QVERIFY(!s->suggestions(word).isEmpty());
    }

    void dictionaryIsLoadedOnce()
    {
        const std::shared_ptr<Speller> first = speller("en_GB");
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
        ScopedDictionaryFolders folders({empty.path()});
        QVERIFY(Speller::installedLanguages().isEmpty());
        QString error;
        QVERIFY(!Speller::forLanguage("en_US", &error));
        QVERIFY2(error.contains("hunspell-en-us"), qPrintable(error));
        QVERIFY(!Speller::forLanguage("de_DE", &error));
        QVERIFY2(error.contains("hunspell-de-de"), qPrintable(error));
    }

    void grammarRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("fix");
        QTest::newRow("doubled word") << "We met the the buyer."
                                      << "the the"
                                      << "the";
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
        QTest::newRow("blank before a comma") << "Yes , we agreed."
                                              << " ,"
                                              << ",";
        QTest::newRow("blanks before a full stop") << "We agreed  ."
                                                   << "  ."
                                                   << ".";
        QTest::newRow("no blank after a sentence") << "We agreed.Then we left."
                                                   << ".T"
                                                   << ". T";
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
    }
    void grammarRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QFETCH(QString, fix);
        const QList<TextIssue> issues = TextCheck::grammar(text);
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues.first().found, found);
        QCOMPARE(issues.first().suggestions.value(0), fix);
        QCOMPARE(text.mid(issues.first().position, issues.first().length), found);
    }

    void soundTextHasNoFindings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain sentences") << "We met. He agreed! Did he? Yes.";
        QTest::newRow("abbreviations") << "See e.g. the list, cf. the note. Mr. and Dr. smith.";
        QTest::newRow("numbers") << "Prices rose by 3.5 per cent, or .5 at most.";
        QTest::newRow("heading without a sentence") << "details: ";
        QTest::newRow("balanced") << QString::fromUtf8("He said “yes” (twice) and \"no\" [once].");
        QTest::newRow("ellipsis") << "Well ... we will see.";
        QTest::newRow("initials") << "Met J. smith today.";
    }
    void soundTextHasNoFindings()
    {
        QFETCH(QString, text);
        const QList<TextIssue> issues = TextCheck::grammar(text);
        QVERIFY2(issues.isEmpty(), qPrintable(issues.isEmpty() ? QString() : issues.first().message));
    }

    void checkRunsThroughTheDocument()
    {
        QTextDocument document;
        document.setPlainText(
            QString::fromUtf8("We don’t recieve it.\nThe Tavrelish word, recieve again the the end."));
        SpellingCheck check(speller("en_GB"), {"Tavrelish"});
        std::optional<TextIssue> issue = check.next(document, 0);
        QVERIFY(issue);
        QCOMPARE(issue->found, QString("recieve"));
        QCOMPARE(issue->kind, TextIssue::Kind::Spelling);
        QVERIFY(check.suggestionsFor(issue->found).contains("receive"));
        check.changeAll(&document, "recieve", "receive", issue->position);
        QCOMPARE(document.toPlainText(),
                 QString::fromUtf8("We don’t receive it.\nThe Tavrelish word, receive again the the end."));
        issue = check.next(document, issue->position);
        QVERIFY(issue);
        QCOMPARE(issue->kind, TextIssue::Kind::Grammar);
        QCOMPARE(issue->found, QString("the the"));
        QVERIFY(!check.next(document, issue->position + issue->length));
    }

    void addedWordsAndLanguageAreKeptInTheUserDatabase()
    {
        TestHome home;
        QVERIFY2(home.isValid(), qPrintable(home.error()));
        {
            UserSettings settings(Databases::user());
            QVERIFY(settings.load());
            QCOMPARE(settings.spellingLanguage(), QString());
            QVERIFY(settings.setSpellingLanguage("en_GB"));
            QVERIFY(settings.addWord("Tavrelish"));
            QVERIFY(settings.addWord("Tavrelish"));
            QVERIFY(settings.addWord("Quorvex"));
        }
        UserSettings again(Databases::user());
        QCOMPARE(again.spellingLanguage(), QString("en_GB"));
        QCOMPARE(again.addedWords(), QStringList({"Quorvex", "Tavrelish"}));
        Databases::closeAll();
    }
};

QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
