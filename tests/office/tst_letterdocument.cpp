// Letters made from the letterhead: the header and page set-up kept, the
// content appended with its formatting.
#include "TestHome.h"
#include "office/LetterDocument.h"
#include "office/ZipArchive.h"
#include "store/HomeFolder.h"

#include <QTextDocument>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestLetterDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Reads one entry of the written .docx as text. On failure it logs the reason and returns an
    // empty string, so the checks that follow fail instead of stopping the test.
    QString part(const QString& docx, const QString& name)
    {
        QByteArray data;
        QString error;
        if (!ZipArchive::readEntry(docx, name, &data, &error))
            qWarning("%s", qPrintable(error));
        return QString::fromUtf8(data);
    }

private slots:
    void init()
    {
        // Default content, which the tests rely on to provide Letterhead.docx with its header and
        // styles.
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup() { m_home.reset(); }

    void richTextKeepsItsFormatting()
    {
        // Covers alignment, bold, italic, underline, a line break, an escaped ampersand and a span
        // with its own font and size.
        QTextDocument content;
        content.setHtml("<p align=\"center\"><b>Quotation</b> for <i>Acme Ltd</i></p>"
                        "<p>Dear Mr O'Brien,<br>thank you &amp; regards</p>"
                        "<p align=\"right\"><u>Valid until</u> <span style=\"font-family:'DejaVu Serif'; "
                        "font-size:14pt\">31 December</span></p>");
        const QString letterhead = HomeFolder::filePath("Letterhead.docx");
        const QString out = HomeFolder::filePath("Temp/Quotation.docx");
        QString error;
        QVERIFY2(LetterDocument::write(letterhead, content, out, &error), qPrintable(error));

        const QString document = part(out, "word/document.xml");
        QXmlStreamReader xml(document);
        QStringList paragraphs;
        QString current;
        QStringList seen;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString name = xml.qualifiedName().toString();
                // Each w:p start resets the text and each w:t adds to it. A w:br shows as "|".
                // Formatting tokens go into one list for the whole document, so the checks below
                // say what occurs, not where.
                if (name == "w:p")
                    current.clear();
                else if (name == "w:t")
                    current += xml.readElementText();
                else if (name == "w:br")
                    current += "|";
                else if (name == "w:jc")
                    seen << "jc=" + xml.attributes().value("w:val").toString();
                else if (name == "w:b" || name == "w:i" || name == "w:u")
                    seen << name;
                else if (name == "w:sz")
                    seen << "sz=" + xml.attributes().value("w:val").toString();
                else if (name == "w:rFonts")
                    seen << "font=" + xml.attributes().value("w:ascii").toString();
            } else if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("w:p")) {
                // A paragraph is recorded at its end tag, after all its runs have been added.
                paragraphs << current;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(paragraphs, QStringList({"Quotation for Acme Ltd", "Dear Mr O'Brien,|thank you & regards",
                                          "Valid until 31 December"}));
        // w:sz counts half-points, so the span's 14pt gives sz=28.
        for (const char* expected : {"jc=center", "jc=right", "w:b", "w:i", "w:u", "sz=28", "font=DejaVu Serif"})
            QVERIFY2(seen.contains(expected), expected);
        // The page set-up and the header stay, after the content.
        QVERIFY(document.indexOf("31 December") < document.indexOf("<w:sectPr"));
        // The letterhead's header link, header text and styles are all carried into the letter.
        QVERIFY(document.contains("w:headerReference"));
        QVERIFY(part(out, "word/header1.xml").contains("Your Company Name"));
        QVERIFY(part(out, "word/styles.xml").contains("Letterhead"));
    }

    // The letterhead's Normal style spaces paragraphs; an address block
    // written without its own spacing would come out with gaps.
    void spacingIndentsAndRunFormatsAreWritten()
    {
        QTextDocument content;
        // Zero margins for every paragraph, so each one must carry an explicit 0/0 spacing to
        // override the letterhead's Normal style.
        content.setDefaultStyleSheet("p { margin-top: 0px; margin-bottom: 0px; }");
        content.setHtml("<p>Acme Ltd</p><p>12 Mill Lane</p>"
                        "<p style=\"margin-left:40px; text-indent:-20px\"><s>old</s> "
                        "<span style=\"color:#c00000\">red</span> m<sup>2</sup> H<sub>2</sub>O "
                        "<span style=\"font-size:13pt\">big</span></p>");
        const QString out = HomeFolder::filePath("Temp/Fax.docx");
        QString error;
        QVERIFY2(LetterDocument::write(HomeFolder::filePath("Letterhead.docx"), content, out, &error),
                 qPrintable(error));
        const QString document = part(out, "word/document.xml");
        QXmlStreamReader xml(document);
        QStringList spacing, seen;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QString name = xml.qualifiedName().toString();
            const auto a = xml.attributes();
            if (name == "w:spacing")
                spacing << a.value("w:before").toString() + "/" + a.value("w:after").toString();
            else if (name == "w:ind")
                seen << "ind=" + a.value("w:left").toString() + "/" + a.value("w:hanging").toString();
            else if (name == "w:strike")
                seen << name;
            else if (name == "w:color" || name == "w:vertAlign" || name == "w:szCs")
                seen << name + "=" + a.value("w:val").toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // One w:spacing per paragraph, so the three paragraphs give three entries.
        QCOMPARE(spacing, QStringList({"0/0", "0/0", "0/0"}));
        // Pixels become twips at 15 per px: 40px left gives 600, and the -20px first-line indent
        // becomes a 300 hanging indent. The 13pt span gives szCs=26 in half-points.
        for (const char* expected : {"ind=600/300", "w:strike", "w:color=C00000", "w:vertAlign=superscript",
                                     "w:vertAlign=subscript", "w:szCs=26"})
            QVERIFY2(seen.contains(expected), qPrintable(expected + QString(" in ") + seen.join(',')));
    }

    void plainTextIsOneParagraphPerLine()
    {
        const QString out = HomeFolder::filePath("Temp/Note.docx");
        QString error;
        QVERIFY(LetterDocument::writePlain(HomeFolder::filePath("Letterhead.docx"), "First line\nSecond <line>", out,
                                           &error));
        const QString document = part(out, "word/document.xml");
        // Counts bare <w:p> tags: two input lines give two paragraphs.
        QCOMPARE(document.count("<w:p>"), 2);
        // Text is XML-escaped, so "<line>" cannot break the document.
        QVERIFY(document.contains("Second &lt;line&gt;"));
    }

    // kind picks how the input is spoiled and message is a fragment the error must contain.
    void unusableLetterheadsAndFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing letterhead") << "missing"
                                            << "cannot be found";
        QTest::newRow("not a document") << "text"
                                        << "damaged or not an Office document";
        QTest::newRow("a zip without a document") << "zip"
                                                  << "not a word-processor document";
        QTest::newRow("unwritable folder") << "folder"
                                           << "cannot be written";
    }

    void unusableLetterheadsAndFolders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString letterhead = HomeFolder::filePath("Letterhead.docx");
        QString out = HomeFolder::filePath("Temp/Letter.docx");
        QString error;
        if (kind == "missing") {
            QVERIFY(QFile::remove(letterhead));
        } else if (kind == "text") {
            // A plain text file under the .docx name, not a zip archive.
            QVERIFY(TestHome::writeFile(letterhead, "Dear customer, ..."));
        } else if (kind == "zip") {
            // A valid zip that has no word-processor document inside.
            QVERIFY(ZipArchive::write(letterhead, {{"readme.txt", "hello"}}, &error));
        } else {
            // The target folder does not exist, so the output cannot be created.
            out = HomeFolder::filePath("Temp/no such folder/Letter.docx");
        }
        QVERIFY(!LetterDocument::writePlain(letterhead, "Hello", out, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        // A failed write leaves neither the target nor its .partial working file behind.
        QVERIFY(!QFile::exists(out));
        QVERIFY(!QFile::exists(out + ".partial"));
    }
};

QTEST_GUILESS_MAIN(TestLetterDocument)
#include "tst_letterdocument.moc"
