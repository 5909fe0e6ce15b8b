// The words of the texts being written are looked up while the user pauses:
// the spelling check then finds its answers ready.
#include "TestHome.h"
#include "compose/FormWrite.h"
#include "compose/RichTextEditor.h"
#include "compose/Speller.h"
#include "compose/SpellingCheck.h"
#include "compose/SpellingUpkeep.h"
#include "compose/TextCheck.h"
#include "shell/IdleUpkeep.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Each test gets a new home, the British speller with its lookups forgotten, and an idle upkeep
// that runs at once.
class TestSpellingUpkeep : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // The speller whose stored answers the tests read through isAnswered.
    std::shared_ptr<Speller> m_british;

    QStringList wordsOf(const QString& text)
    {
        QStringList words;
        for (const TextCheck::Word& w : TextCheck::words(text))
            words << text.mid(w.position, w.length);
        return words;
    }
    // Returns the words of text the speller has no stored answer for yet.
    QStringList unanswered(const QString& text)
    {
        QStringList left;
        for (const QString& word : wordsOf(text))
            if (!m_british->isAnswered(word))
                left << word;
        return left;
    }
    // The program's idle upkeep, as its timer runs it once the user is away,
    // until it has nothing left to do.
    static constexpr int kBusy = 1;
    void runIdleUpkeep()
    {
        IdleUpkeep& upkeep = IdleUpkeep::instance();
        // At most 1000 ticks, each of which must succeed; the run ends once the interval is no
        // longer the busy one.
        for (int ticks = 0; ticks < 1000; ++ticks) {
            QVERIFY(upkeep.tick());
            if (upkeep.currentInterval() != kBusy)
                return;
        }
        QFAIL("the idle upkeep never finished");
    }
    // Made-up words, one per number, none of them in a dictionary.
    static QString madeUpWords(int count, QChar first)
    {
        QStringList words;
        for (int n = 0; n < count; ++n) {
            QString word(first);
            // The letters spell n in base 26, lowest digit first, with at least one letter: with
            // first 'x', n = 0 gives "xaqz" and n = 27 gives "xbbqz".
            for (int k = n; k > 0 || word.size() == 1; k /= 26)
                word += QChar(u'a' + k % 26);
            words << word + QStringLiteral("qz");
        }
        return words.join(QLatin1Char(' '));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        // The user's spelling language matches the British speller the tests check.
        QVERIFY(UserSettings(Databases::user()).setSpellingLanguage("en_GB"));
        QString error;
        m_british = Speller::forLanguage("en_GB", &error);
        QVERIFY2(m_british, qPrintable(error));
        m_british->forgetLookups();
        IdleUpkeep::instance().setQuietPeriod(0);
        // A busy interval of 1 and an idle one of 60000 let runIdleUpkeep tell work from rest.
        IdleUpkeep::instance().setIntervals(kBusy, 60000);
    }
    // The speller is released and the databases closed before the home is removed.
    void cleanup()
    {
        m_british.reset();
        Databases::closeAll();
        m_home.reset();
    }

    void wordsOfAWatchedTextAreLookedUpWhileIdle()
    {
        QTextEdit editor;
        const QString text = QString::fromUtf8("We don’t recieve the colour samples.\nThe buyer agreed, twice.");
        editor.setPlainText(text);
        SpellingUpkeep::instance().watch(&editor);
        // Before any upkeep, no word of the text has an answer.
        QCOMPARE(unanswered(text).size(), wordsOf(text).size());
        runIdleUpkeep();
        QCOMPARE(unanswered(text), QStringList());
        // The answers are the dictionary's: the British one knows "colour".
        QVERIFY(m_british->isCorrect(QStringLiteral("colour")));
        QVERIFY(!m_british->isCorrect(QStringLiteral("recieve")));
        // Nothing changed: no work, and nothing is read again.
        QVERIFY(!SpellingUpkeep::instance().step());
    }

    void aChangedTextGetsItsNewWordsLookedUp()
    {
        QTextEdit editor;
        editor.setPlainText("We met the buyer.");
        SpellingUpkeep::instance().watch(&editor);
        runIdleUpkeep();
        QVERIFY(!SpellingUpkeep::instance().step());
        const QString added = QStringLiteral(" Quorvexish invoices followed.");
        QTextCursor end(editor.document());
        end.movePosition(QTextCursor::End);
        end.insertText(added);
        // Only the appended words lack answers; the words of the first sentence were looked up
        // before.
        QCOMPARE(unanswered(added), QStringList({"Quorvexish", "invoices", "followed"}));
        runIdleUpkeep();
        QCOMPARE(unanswered(added), QStringList());
    }

    void aLongTextIsLookedUpAFewHundredWordsPerStep()
    {
        QTextEdit editor;
        const QString text = madeUpWords(1000, u'x');
        editor.setPlainText(text);
        SpellingUpkeep::instance().watch(&editor);
        // step returns whether work is left, so the last step, which returns false, is counted
        // from the start: with 250 lookups per step, 1000 words take 4 steps.
        int steps = 1;
        while (SpellingUpkeep::instance().step())
            ++steps;
        QCOMPARE(steps, (1000 + SpellingUpkeep::kLookupsPerStep - 1) / SpellingUpkeep::kLookupsPerStep);
        QCOMPARE(unanswered(text), QStringList());
    }

    void aClosedEditorIsForgotten()
    {
        // Counted relative to the start, because the singleton outlives each test.
        const int before = SpellingUpkeep::instance().watchedCount();
        auto* editor = new QTextEdit;
        editor->setPlainText(madeUpWords(700, u'y'));
        SpellingUpkeep::instance().watch(editor);
        QCOMPARE(SpellingUpkeep::instance().watchedCount(), before + 1);
        // Half-way through its text, the editor goes.
        QVERIFY(SpellingUpkeep::instance().step());
        delete editor;
        // Deleting the editor removes it from the watch list and leaves no work behind.
        QCOMPARE(SpellingUpkeep::instance().watchedCount(), before);
        QVERIFY(!SpellingUpkeep::instance().step());
    }

    void theComposerIsWatched()
    {
        // Building the composer is enough for its editor to be watched.
        FormWrite composer;
        QVERIFY(SpellingUpkeep::instance().isWatching(composer.editor()));
        composer.editor()->setPlainText("Dear Sir, we recieve your order.");
        runIdleUpkeep();
        QCOMPARE(unanswered(composer.editor()->toPlainText()), QStringList());
    }

    void theCheckFindsTheSameAfterTheLookUps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("misspelt and doubled")
            << QString::fromUtf8("We don’t recieve it.\nThe the buyer ,agreed. he left (soon.");
        QTest::newRow("made-up words") << madeUpWords(40, u'z') + QStringLiteral(". Fine.");
    }
    void theCheckFindsTheSameAfterTheLookUps()
    {
        QFETCH(QString, text);
        QTextEdit editor;
        editor.setPlainText(text);
        // Runs a fresh check through the whole document and lists each finding as position, found
        // text and message; from moves at least one position forward, so a finding of length zero
        // cannot repeat forever.
        auto findings = [&] {
            SpellingCheck check(m_british, {});
            QStringList found;
            int from = 0;
            while (std::optional<TextIssue> issue = check.next(*editor.document(), from)) {
                found << QStringLiteral("%1 %2 %3").arg(issue->position).arg(issue->found, issue->message);
                from = issue->position + qMax(1, issue->length);
            }
            return found;
        };
        // These findings come without looked-up answers, since init forgot them.
        const QStringList cold = findings();
        QVERIFY(!cold.isEmpty());
        // The first run stored answers, so they are forgotten again before the upkeep looks the
        // words up.
        m_british->forgetLookups();
        SpellingUpkeep::instance().watch(&editor);
        runIdleUpkeep();
        QCOMPARE(unanswered(text), QStringList());
        // Answers looked up during idle time must give the same findings as looking them up during
        // the check.
        QCOMPARE(findings(), cold);
    }
};

// QTEST_MAIN provides the application object that the QTextEdit widgets need.
QTEST_MAIN(TestSpellingUpkeep)
#include "tst_spellingupkeep.moc"
