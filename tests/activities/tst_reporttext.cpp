// How reports are kept in MEMO01 and what a search compares them with.
#include "activities/ReportQuery.h"
#include "office/ReportText.h"
#include "store/PlainText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace tavrel;

// Table-driven checks of plainTextOf, containsPattern and ReportText: how a stored memo reads as
// plain text, how a search phrase becomes a pattern, and that stored markup survives a trip
// through a QTextDocument.
class TestReportText : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a memo as stored and the plain text a search compares with it.
    void plainTextOfStoredMemo_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::newRow("markup gone") << "<p><span style=\"font-weight:bold\">Visit</span> went well</p>"
                                     << "Visit went well";
        // Named, decimal and hex entities all decode; &#233; and &#xe9; both give é.
        QTest::newRow("entities decoded") << "<p>R&amp;D &lt;pilot&gt; &quot;x&quot; &#233;t&#xe9;</p>"
                                          << "R&D <pilot> \"x\" été";
        // A <br> and the end of a paragraph each become one newline.
        QTest::newRow("breaks kept") << "<p>one<br>two</p><p>three</p>"
                                     << "one\ntwo\nthree";
        QTest::newRow("head and style skipped")
            << "<html><head><style>p { font-size: 9pt }</style></head><body><p>text</p></body></html>"
            << "text";
        // A memo like this one comes back character for character, with its < and & untouched.
        QTest::newRow("e-mail stays as it is") << "To: ann@example.com\nSubject: <draft>\n\nHi & bye"
                                               << "To: ann@example.com\nSubject: <draft>\n\nHi & bye";
        // An entity that is not known stays as written.
        QTest::newRow("unknown entity kept") << "<p>a &bogus; b</p>"
                                             << "a &bogus; b";
    }
    void plainTextOfStoredMemo()
    {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QCOMPARE(plainTextOf(stored), plain);
    }

    // The phrase is wrapped in % and each %, _ and backslash is escaped with a backslash; for
    // example a_b\c becomes %a\_b\\c%.
    void patternsAreLiteral_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain") << "abc"
                               << "%abc%";
        QTest::newRow("percent") << "50%"
                                 << "%50\\%%";
        QTest::newRow("underscore and backslash") << "a_b\\c"
                                                  << "%a\\_b\\\\c%";
    }
    void patternsAreLiteral()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, pattern);
        QCOMPARE(containsPattern(phrase), pattern);
    }

    // The stored form keeps what the composer makes and nothing of Qt's own
    // head or style block, and reads back the same.
    void storedFormRoundTrips()
    {
        QTextDocument document;
        // The source mixes alignment, bold, italic, underline, an entity, and a quoted font family
        // with a size, all of which must be kept.
        document.setHtml("<p align=\"center\"><b>Quotation</b> for <i>Acme</i> <u>now</u></p>"
                         "<p>Dear R&amp;D,<br>thanks <span style=\"font-family:'DejaVu Serif'; "
                         "font-size:14pt\">big</span></p>");
        const QString stored = ReportText::toStored(document);
        QVERIFY(!stored.contains("<head"));
        QVERIFY(!stored.contains("<style"));
        QVERIFY(!stored.contains("-qt-"));
        QVERIFY(stored.contains("R&amp;D"));
        QVERIFY(stored.contains("font-size:14pt"));
        QVERIFY(stored.contains("font-family:'DejaVu Serif'"));
        QVERIFY(stored.contains("<p align=\"center\">"));

        QTextDocument back;
        // false reads the stored text as markup; emailsStayPlain passes true to keep it as plain
        // text.
        ReportText::fromStored(&back, stored, false);
        QCOMPARE(back.toPlainText(), document.toPlainText());
        // Storing what was read back gives the same string, so the stored form is stable over
        // repeated saves.
        QCOMPARE(ReportText::toStored(back), stored);
        QCOMPARE(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QTextCursor bold(&back);
        // Position 2 lies inside the bold "Quotation".
        bold.setPosition(2);
        QVERIFY(bold.charFormat().fontWeight() >= QFont::Bold);
        QCOMPARE(plainTextOf(stored), QString("Quotation for Acme now\nDear R&D,\nthanks big"));
    }

    // A font's name is kept whatever it holds, also a quote or a backslash.
    void fontFamilyNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("plain") << "DejaVu Serif";
        QTest::newRow("apostrophe") << "O'Hara Script";
        QTest::newRow("double quote") << "The \"Best\" Sans";
        QTest::newRow("backslash") << "Back\\slash";
        QTest::newRow("markup") << "A<b>&amp;";
    }

    void fontFamilyNamesRoundTrip()
    {
        QFETCH(QString, family);
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat format;
        // The family is set directly, so no markup parser has seen or escaped it.
        format.setFontFamilies({family});
        cursor.insertText("styled", format);
        const QString stored = ReportText::toStored(document);

        QTextDocument back;
        ReportText::fromStored(&back, stored, false);
        QCOMPARE(back.toPlainText(), QString("styled"));
        QTextCursor read(&back);
        read.setPosition(1);
        QCOMPARE(read.charFormat().fontFamilies().toStringList().value(0), family);
        // The family must survive escaping into the stored markup and back, and store the same way
        // again.
        QCOMPARE(ReportText::toStored(back), stored);
    }

    // Zoomed sizes are written back without the zoom.
    void zoomIsNotStored()
    {
        QTextDocument document;
        ReportText::fromStored(&document, "<p><span style=\"font-size:10pt\">small</span> plain</p>", false);
        const QString before = ReportText::toStored(document);
        // Adds 6 points to every size: the 10pt span becomes 16pt.
        QVERIFY(ReportText::addToSizes(&document, 6));
        QTextCursor at(&document);
        at.setPosition(2);
        QCOMPARE(at.charFormat().fontPointSize(), 16.0);
        // Passing the same 6 to toStored takes the zoom out again, so the saved text equals the
        // unzoomed one.
        QCOMPARE(ReportText::toStored(document, 6), before);
    }

    void zoomRefusedBeyondTheRange()
    {
        QTextDocument document;
        QFont font = document.defaultFont();
        font.setPointSizeF(4);
        // A 4pt default font and a 3pt span give little room below.
        document.setDefaultFont(font);
        ReportText::fromStored(&document, "<p><span style=\"font-size:3pt\">tiny</span></p>", false);
        const QString before = ReportText::toStored(document);
        QVERIFY(ReportText::addToSizes(&document, -2));
        // The first -2 leaves the default at 2pt and the span at 1pt; the second is refused and
        // changes nothing.
        QVERIFY(!ReportText::addToSizes(&document, -2));
        // Passing the zoom still in force writes back the unzoomed sizes.
        QCOMPARE(ReportText::toStored(document, -2), before);
        QCOMPARE(document.defaultFont().pointSizeF(), 2.0);
    }

    void emailsStayPlain()
    {
        QTextDocument document;
        const QString mail = "To: ann@example.com\nSubject: Offer\n\n<b>not bold</b>\nBye";
        ReportText::fromStored(&document, mail, true);
        QCOMPARE(document.toPlainText(), mail);
        // Five lines give five blocks, the <b> line kept as literal text.
        QCOMPARE(document.blockCount(), 5);
    }
};

QTEST_MAIN(TestReportText)
#include "tst_reporttext.moc"
