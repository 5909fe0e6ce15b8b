// The editor the composer writes in: the toggles, what pasting keeps, and a
// stored text that comes back as it was.
#include "TestHome.h"
#include "compose/RichTextEditor.h"
#include "office/LetterDocument.h"
#include "office/ReportText.h"
#include "office/ZipArchive.h"
#include "store/HomeFolder.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Pastes and drops reach the editor through this one entry.
class PastingEditor : public RichTextEditor
{
public:
    using RichTextEditor::createMimeDataFromSelection;
    using RichTextEditor::insertFromMimeData;
};

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name.
class TestRichTextEditor : public QObject
{
    Q_OBJECT

    static void select(RichTextEditor& editor, int from, int to)
    {
        // The anchor goes to from and the position to to, so the selection covers [from, to);
        // setting it on the editor makes toggle and align act on it.
        QTextCursor cursor(editor.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }
    static bool boldAt(RichTextEditor& editor, int position)
    {
        QTextCursor cursor(editor.document());
        // A cursor's charFormat is the format of the character before its position, so position +
        // 1 reads the character at position: boldAt(editor, 4) reads the 'q'.
        cursor.setPosition(position + 1);
        return cursor.charFormat().fontWeight() >= QFont::Bold;
    }

private slots:
    // Each row makes an earlier bold stretch, then toggles bold over "quick brown" (4 to 15);
    // expected is the bold state that every character of the selection must have afterwards, so
    // bold anywhere inside the selection turns the toggle into a removal.
    void toggleOnASelection_data()
    {
        QTest::addColumn<int>("boldFrom");
        QTest::addColumn<int>("boldTo");
        QTest::addColumn<bool>("expected");
        // The selection is "quick brown" (4 to 15).
        QTest::newRow("none bold: all become bold") << 0 << 0 << true;
        QTest::newRow("partly bold: none stays bold") << 10 << 15 << false;
        // "The " (0 to 4) lies just outside the selection, so bold next to it does not count as
        // bold inside it and the toggle still sets bold.
        QTest::newRow("bold just before it only") << 0 << 4 << true;
        QTest::newRow("all bold: none stays bold") << 4 << 15 << false;
    }
    void toggleOnASelection()
    {
        QFETCH(int, boldFrom);
        QFETCH(int, boldTo);
        QFETCH(bool, expected);
        RichTextEditor editor;
        editor.setPlainText("The quick brown fox");
        // The "none bold" row has boldFrom equal to boldTo, which skips this first toggle and
        // leaves the text without bold.
        if (boldTo > boldFrom) {
            select(editor, boldFrom, boldTo);
            editor.toggle(RichTextEditor::Attribute::Bold);
        }
        select(editor, 4, 15);
        editor.toggle(RichTextEditor::Attribute::Bold);
        for (int i = 4; i < 15; ++i)
            QCOMPARE(boldAt(editor, i), expected);
        // Index 16 is the 'f' of "fox", one past the blank after the selection: bold must not
        // spread beyond the selection's end.
        QCOMPARE(boldAt(editor, 16), false);
    }

    // A web page pasted as HTML keeps its words, its bold and the heading's centring, but loses
    // its image, table, link, list and heading markup, both in the stored text and in a Word file
    // written from it.
    void pastedWebPageLosesImagesTablesAndLinks()
    {
        TestHome home;
        // The home must be valid before the HomeFolder paths below are used.
        QVERIFY2(home.isValid(), qPrintable(home.error()));
        PastingEditor editor;
        editor.setPlainText("Dear Anna,\n");
        // The paste lands after the greeting line, not at the start.
        editor.moveToEnd();
        QMimeData page;
        page.setHtml("<html><body><h1 style=\"text-align:center\">Offer</h1>"
                     "<p>See <a href=\"https://shop.example/x\">our shop</a> "
                     "<img src=\"file:///home/ann/Pictures/logo.png\" width=\"40\"> and <b>save</b>.</p>"
                     "<table border=\"1\"><tr><td>Item</td><td>Price</td></tr></table>"
                     "<ul><li>first</li></ul></body></html>");
        // The page also offers a plain-text form holding only the heading; the kept words checked
        // below can only come from the HTML form.
        page.setText("Offer");
        editor.insertFromMimeData(&page);
        const QString stored = editor.storedText();
        for (const char* gone : {"<img", "<table", "<a ", "href", "file:", "logo.png", "<ul", "<li", "<h1"})
            QVERIFY2(!stored.contains(gone), qPrintable(QString(gone) + " in " + stored));
        // The words of every dropped element stay as text, including the table cells and the list
        // item.
        for (const char* kept : {"Offer", "our shop", "save", "Item", "Price", "first"})
            QVERIFY2(stored.contains(kept), qPrintable(QString(kept) + " missing in " + stored));
        // The <b> comes back as a span whose font-weight:bold sits right before "save".
        QVERIFY(stored.contains("font-weight:bold\">save"));
        // The heading's centred style survives as paragraph alignment.
        QVERIFY(stored.contains("<p align=\"center\">"));
        // No object replacement character means no inline image object was left in the document.
        QVERIFY(!editor.toPlainText().contains(QChar::ObjectReplacementCharacter));

        const QString out = HomeFolder::filePath("Temp/Pasted.docx");
        QString error;
        QTextDocument reread;
        // The stored text is read into a new document and written through the letterhead, so the
        // dropped elements must not reappear on the way to the Word file.
        ReportText::fromStored(&reread, stored, false);
        QVERIFY2(LetterDocument::write(HomeFolder::filePath("Letterhead.docx"), reread, out, &error),
                 qPrintable(error));
        QByteArray xml;
        // A .docx file is a zip archive whose body is word/document.xml.
        QVERIFY2(ZipArchive::readEntry(out, "word/document.xml", &xml, &error), qPrintable(error));
        // These are the WordprocessingML elements for a table, a drawing, a hyperlink and a legacy
        // picture.
        for (const char* gone : {"w:tbl", "w:drawing", "w:hyperlink", "w:pict"})
            QVERIFY2(!xml.contains(gone), gone);
        // The link's words stay in the body as ordinary text.
        QVERIFY(xml.contains("our shop"));
    }

    // What the editor cannot keep is noticed, so that the user can be told;
    // what it keeps, or what looks the same without it, is no loss.
    void lostFormattingIsNoticed_data()
    {
        // Each row pastes html once; lost says whether formattingDropped must be emitted for that
        // paste.
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("lost");
        QTest::newRow("plain") << "<p>plain words</p>" << false;
        // Alignment, bold, italic, underline, font family and size are what the editor itself can
        // make, so they count as kept.
        QTest::newRow("what the editor makes")
            << "<p align=\"right\"><b>bold</b> <i>italic</i> <u>under</u> <span style=\"font-family:Arial; "
               "font-size:14pt\">font</span></p>"
            << false;
        // Black text on a white background looks like the default, so dropping these colours is no
        // loss.
        QTest::newRow("black on white") << "<p><span style=\"color:#000000; background-color:#ffffff\">x</span></p>"
                                        << false;
        QTest::newRow("a colour") << "<p><span style=\"color:#cc0000\">red</span></p>" << true;
        QTest::newRow("highlighting") << "<p><span style=\"background-color:#ffff00\">marked</span></p>" << true;
        QTest::newRow("strike-through") << "<p><s>gone</s></p>" << true;
        QTest::newRow("bullets") << "<ul><li>first</li></ul>" << true;
        QTest::newRow("a table") << "<table><tr><td>cell</td></tr></table>" << true;
    }

    void lostFormattingIsNoticed()
    {
        QFETCH(QString, html);
        QFETCH(bool, lost);
        PastingEditor editor;
        QSignalSpy dropped(&editor, &RichTextEditor::formattingDropped);
        QMimeData data;
        data.setHtml(html);
        editor.insertFromMimeData(&data);
        // QSignalSpy counts emissions: one for each row that loses something, none for the rest.
        QCOMPARE(dropped.count(), lost ? 1 : 0);
    }

    void pastedParagraphsKeepTheirAlignment_data()
    {
        // The alignment travels as an int because a Qt::Alignment flag value is stored in the data
        // column.
        QTest::addColumn<int>("alignment");
        QTest::newRow("right") << int(Qt::AlignRight);
        QTest::newRow("centred") << int(Qt::AlignHCenter);
        QTest::newRow("left") << int(Qt::AlignLeft);
    }
    // Text copied from one editor and pasted into another keeps its alignment paragraph by
    // paragraph, with only the middle line aligned.
    void pastedParagraphsKeepTheirAlignment()
    {
        QFETCH(int, alignment);
        // Copied within the composer: what the editor itself puts on the clipboard.
        PastingEditor source;
        source.setPlainText("Before\nLeeds, 13 December\nAfter");
        QTextCursor line(source.document()->findBlockByNumber(1));
        source.setTextCursor(line);
        // The cursor sits in block 1 with no selection, so align changes that block only, as the
        // loop below checks.
        source.align(Qt::Alignment(alignment));
        source.selectAll();
        // The caller owns the QMimeData returned by createMimeDataFromSelection; the unique_ptr
        // frees it.
        std::unique_ptr<QMimeData> copied(source.createMimeDataFromSelection());

        PastingEditor editor;
        editor.insertFromMimeData(copied.get());
        QCOMPARE(editor.toPlainText(), source.toPlainText());
        // The horizontal mask drops vertical flags; blocks 0 and 2 were never aligned and must
        // read as AlignLeft.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(editor.document()->findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask),
                     i == 1 ? alignment : int(Qt::AlignLeft));
    }

    void blanksAndEmptyLinesComeBack_data()
    {
        // Each row holds blanks, a tab or empty lines that HTML rendering would collapse, plus one
        // row with nothing to keep as a control.
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing blank") << "Details: ";
        QTest::newRow("blanks inside") << "Anna Smith   (Purchasing)";
        QTest::newRow("leading blanks") << "  indented";
        QTest::newRow("tab") << "Price\t12.50";
        QTest::newRow("empty lines") << "CALL REPORT\n\nDetails: \n";
        QTest::newRow("nothing to keep") << "Plain words only";
    }
    void blanksAndEmptyLinesComeBack()
    {
        QFETCH(QString, text);
        RichTextEditor editor;
        editor.setPlainText(text);
        RichTextEditor back;
        // A round trip through the stored form must give the same plain text back, and storing
        // that result again must give the identical string, so repeated saving cannot drift.
        back.setStoredText(editor.storedText());
        QCOMPARE(back.toPlainText(), text);
        QCOMPARE(back.storedText(), editor.storedText());
    }

    // The whole font, bold, underline and centring on the first line, italic and right alignment
    // on the last, and text with & and < > all survive a round trip through the stored form.
    void storedTextComesBackAsItWas()
    {
        RichTextEditor editor;
        editor.setPlainText("CALL REPORT\n\nPerson Contacted: Anna Smith   (Purchasing)\nDetails: \n"
                            "We met & agreed <terms>.");
        editor.setWholeFont(QFont("DejaVu Serif", 11));
        // Positions 0 to 11 cover "CALL REPORT".
        select(editor, 0, 11);
        editor.toggle(RichTextEditor::Attribute::Bold);
        editor.toggle(RichTextEditor::Attribute::Underline);
        // align acts on the block that holds the selection, here the first.
        editor.align(Qt::AlignHCenter);
        QTextCursor last(editor.document()->lastBlock());
        // Three characters into the last block and three more select "met" in "We met & agreed".
        last.setPosition(last.position() + 3);
        last.setPosition(last.position() + 3, QTextCursor::KeepAnchor);
        editor.setTextCursor(last);
        editor.toggle(RichTextEditor::Attribute::Italic);
        // Right alignment goes to the last block, which holds the cursor's selection.
        editor.align(Qt::AlignRight);
        const QString stored = editor.storedText();

        RichTextEditor back;
        back.setStoredText(stored);
        QCOMPARE(back.toPlainText(), editor.toPlainText());
        QCOMPARE(back.storedText(), stored);
        QCOMPARE(back.storedText(), stored);
        QCOMPARE(back.document()->blockCount(), 5);
        // The flag is masked because the stored alignment may carry more flags than AlignHCenter.
        QCOMPARE(back.document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(back.document()->lastBlock().blockFormat().alignment() & Qt::AlignRight, Qt::AlignRight);
        QTextCursor c(back.document());
        // Position 1 reads the first character, the 'C' of the bold and underlined heading.
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(c.charFormat().fontUnderline());
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QString("DejaVu Serif"));
        QCOMPARE(c.charFormat().fontPointSize(), 11.0);
        // The last block's position + 4 reads the 'm' of "met": italic, but not bold.
        c.setPosition(back.document()->lastBlock().position() + 4);
        QVERIFY(c.charFormat().fontItalic());
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    }
};

// QTEST_MAIN gives the test an application object, which the editor widgets need.
QTEST_MAIN(TestRichTextEditor)
#include "tst_richtexteditor.moc"
