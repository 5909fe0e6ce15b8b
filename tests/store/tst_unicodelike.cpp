// The LIKE that every query uses: case folded for all of Unicode.
#include "store/UnicodeLike.h"

#include <QtTest>

using namespace tavrel;

class TestUnicodeLike : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        // Case folding reaches beyond ASCII (ü/Ü, é/É, ω/Ω), but an accent is never dropped, so
        // "ecole" does not match "École". The pattern must cover the whole text: "acm" misses
        // "acme", an empty pattern matches only empty text, and "%" matches empty text.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("umlaut folds") << "%müller%"
                                      << "Hans MÜLLER GmbH" << true;
        QTest::newRow("accent folds") << "école%"
                                      << "ÉCOLE Lyon" << true;
        QTest::newRow("greek folds") << "ωmega"
                                     << "ΩMEGA" << true;
        QTest::newRow("accent is not dropped") << "ecole%"
                                               << "École" << false;
        QTest::newRow("ascii") << "ac_e"
                               << "ACME" << true;
        QTest::newRow("exact length") << "acm"
                                      << "acme" << false;
        QTest::newRow("empty pattern") << ""
                                       << "" << true;
        QTest::newRow("empty pattern, text") << ""
                                             << "a" << false;
        QTest::newRow("only percent") << "%"
                                      << "" << true;
        QTest::newRow("several runs") << "%a%b%c"
                                      << "xxAyyBzzC" << true;
        // For "%ab" against "aab", the first 'a' is matched and then 'a' fails against 'b'. The
        // match retries one character further and succeeds on "ab".
        QTest::newRow("run needs backtracking") << "%ab"
                                                << "aab" << true;
        // Every placement of "ab" is tried, and none leaves an "x" after it, so the match fails.
        QTest::newRow("run then miss") << "%ab%x"
                                       << "abab" << false;
        QTest::newRow("apostrophe literal") << "o'brien%"
                                            << "O'Brien's" << true;
        QTest::newRow("underscore is one character") << "_"
                                                     << "東" << true;
        // A character outside the BMP takes two UTF-16 units, yet "_" counts it as one character.
        QTest::newRow("surrogate pair is one character") << "_" << QString::fromUtf8("\xF0\x9F\x98\x80") << true;
    }

    void matches()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(unicodeLikeMatch(pattern, text), expected);
    }

    // The third argument names the escape character. An escaped % or _ matches only itself, so
    // "100\%" matches "100%" but not "1000".
    void escape()
    {
        QVERIFY(unicodeLikeMatch("100\\%", "100%", '\\'));
        QVERIFY(!unicodeLikeMatch("100\\%", "1000", '\\'));
        QVERIFY(unicodeLikeMatch("a\\_b", "a_b", '\\'));
        QVERIFY(!unicodeLikeMatch("a\\_b", "axb", '\\'));
    }
};

QTEST_GUILESS_MAIN(TestUnicodeLike)
#include "tst_unicodelike.moc"
