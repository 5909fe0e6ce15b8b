// The composer: filing under the company it was written for, the e-mail's
// heading, the hand-offs and their failures, the toolbar per kind, the
// signature and the spelling check inside the text.
#include "ComposeFixture.h"
#include "compose/FormSignature.h"
#include "compose/FormSpelling.h"
#include "compose/Speller.h"
#include "office/ZipArchive.h"
#include "shell/ProgramEnd.h"
#include "store/HomeFolder.h"
#include "store/UserSettings.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QXmlStreamReader>

using namespace tavrel;
using namespace tavrel::test;

// Drives the composer opened through requestFor; the tests read what was filed straight from
// TABLE08 and TABLE09, and what was handed off from m_desktop.
class TestFormWrite : public QObject, ComposeFixture
{
    Q_OBJECT

    QWidget* drivenScreen() override { return composer(); }
    void typeText(const QString& text)
    {
        // Types at the editor's cursor, which sits after the opening text: opening 'RE: ' and
        // typing 'Your order' gives 'RE: Your order'.
        composer()->editor()->setFocus();
        QTest::keyClicks(composer()->editor(), text);
    }
    QVariant filed(const char* table, const char* column)
    {
        // Takes the newest row by rowid, the one filed last; table and column are pasted into the
        // SQL.
        return shared().scalar(QString("SELECT %1 FROM %2 ORDER BY rowid DESC LIMIT 1").arg(column, table));
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void letterIsFiledUnderTheCompanyItWasWrittenFor()
    {
        // The request carries Acme's key from the moment it was opened, so closing after the
        // screen moved to Brightwater still files under Acme. The letter is stored as HTML, dated
        // by the fixed clock, with TEXT01 left empty, unlike the report rows in TABLE08 which
        // carry the company's name there.
        const qint64 acme = addCompany("Acme Ltd");
        addCompany("Brightwater plc");
        openCompanies();
        QCOMPARE(companies()->companyName(), QString("Acme Ltd"));
        open(requestFor(ComposeRequest::Kind::Letter, "RE: "));
        typeText("Your order");
        // The user moves on while the letter is still open.
        QVERIFY(companies()->makeCurrent("Brightwater plc"));
        QVERIFY(composer()->close());
        QCOMPARE(rows("TABLE09"), 1);
        QCOMPARE(filed("TABLE09", "NUMBER01").toLongLong(), acme);
        QCOMPARE(filed("TABLE09", "TEXT07").toString(), QString("LETTER"));
        QCOMPARE(DateText::fromStored(filed("TABLE09", "DATE01").toString()), m_today);
        QCOMPARE(filed("TABLE09", "MEMO01").toString(), QString("<p>RE: Your order</p>"));
        QVERIFY(filed("TABLE09", "TEXT01").toString().isEmpty());
    }

    void eMailIsFiledWithItsAddressHeading()
    {
        // An e-mail opens with focus on the subject. Its filed text is plain: TO, CC and BCC lines
        // even when empty, a blank line, SUBJECT and DATE, another blank line and then the body.
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::EMail));
        QCOMPARE(composer()->focusWidget(), composer()->findChild<QLineEdit*>("TextSubject"));
        QTest::keyClicks(composer()->findChild<QLineEdit*>("TextSubject"), "Prices");
        typeText("See the new list.");
        QVERIFY(composer()->close());
        QCOMPARE(filed("TABLE09", "TEXT07").toString(), QString("EMAIL"));
        QCOMPARE(filed("TABLE09", "MEMO01").toString(),
                 "TO: anna@acme.example\nCC: \nBCC: \n\nSUBJECT: Prices\nDATE: " + DateText::toDisplay(m_today) +
                     "\n\nSee the new list.");
    }

    void reportSentToMailIsFiledAtOnceWithTheCapturedCompany()
    {
        // Sending a report to mail files it in TABLE08 at once with the key, name and sales person
        // from the request, not the company now on screen, and then closes the composer. The mail
        // has no recipient and the subject 'Call Report - ' followed by the company name.
        const qint64 acme = addCompany("Acme Ltd", "Ann Keller");
        addCompany("Brightwater plc", "Bob Lane");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Report, "CALL REPORT\n\nDetails: \n"));
        typeText("Met the buyer.");
        QVERIFY(companies()->makeCurrent("Brightwater plc"));
        composer()->button("Outlook")->trigger();
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails.first().subject, QString("Call Report - Acme Ltd"));
        QVERIFY(m_desktop.mails.first().to.isEmpty());
        QVERIFY(m_desktop.mails.first().body.endsWith("Details: \nMet the buyer."));
        QCOMPARE(rows("TABLE08"), 1);
        QCOMPARE(filed("TABLE08", "NUMBER01").toLongLong(), acme);
        QCOMPARE(filed("TABLE08", "TEXT01").toString(), QString("Acme Ltd"));
        QCOMPARE(filed("TABLE08", "TEXT03").toString(), QString("Ann Keller"));
        QTRY_VERIFY(!composer());
    }

    void failedHandOffFilesNothingAndKeepsTheComposer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("button");
        // The kind is kept as an int in the data and cast back in the test.
        QTest::newRow("mail") << int(ComposeRequest::Kind::Report) << "Outlook";
        QTest::newRow("word processor") << int(ComposeRequest::Kind::Letter) << "Word";
    }
    void failedHandOffFilesNothingAndKeepsTheComposer()
    {
        QFETCH(int, kind);
        QFETCH(QString, button);
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind(kind), "Hello"));
        // Set before the click, so this hand-off fails and the user is shown this text.
        m_desktop.failure = "No application can open this.";
        composer()->button(button)->trigger();
        QVERIFY2(MessageBox::lastText().startsWith("No application can open this."),
                 qPrintable(MessageBox::lastText()));
        QVERIFY(composer() && composer()->isVisible());
        // Neither table gains a row, and the text stays for another try.
        QCOMPARE(rows("TABLE08") + rows("TABLE09"), 0);
        QCOMPARE(composer()->editor()->toPlainText(), QString("Hello"));
    }

    void addressesAreSplitAndCheckedBeforeTheHandOff()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::EMail));
        // Two addresses separated by a semicolon become two recipients; 'bob' in CC stops the
        // hand-off before anything is sent or filed, and the message names it.
        composer()->findChild<QLineEdit*>("TextTo")->setText("a@x.example; b@y.example");
        composer()->findChild<QLineEdit*>("TextCC")->setText("bob");
        composer()->button("Outlook")->trigger();
        QVERIFY(m_desktop.mails.isEmpty());
        QVERIFY2(MessageBox::lastText().contains("bob"), qPrintable(MessageBox::lastText()));
        QVERIFY(composer()->isVisible());
        QCOMPARE(rows("TABLE09"), 0);
        composer()->findChild<QLineEdit*>("TextCC")->setText("c@z.example");
        // With a valid CC the mail goes out and the e-mail is filed in TABLE09.
        composer()->button("Outlook")->trigger();
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails.first().to, QStringList({"a@x.example", "b@y.example"}));
        QCOMPARE(m_desktop.mails.first().cc, QStringList({"c@z.example"}));
        QCOMPARE(rows("TABLE09"), 1);
    }

    void toolbarFollowsTheKind()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::EMail));
        // An e-mail hides Word and all formatting buttons and shows Outlook and the address frame.
        for (const char* key : {"Word", "Font", "Left", "Right", "Center", "Bold", "Italic", "Underline"})
            QVERIFY2(!composer()->button(key)->isVisible(), key);
        QVERIFY(composer()->button("Outlook")->isVisible());
        QVERIFY(composer()->findChild<QWidget*>("FrameEMail")->isVisible());
        // No two separators stand side by side where the group between them is hidden.
        auto separatorsAdjacent = [this] {
            // Walks the visible actions in order, skipping hidden ones, and reports two separators
            // with nothing visible between them; a separator at either end is not checked.
            bool previousSeparator = false;
            for (QAction* action : composer()->findChild<QToolBar*>()->actions()) {
                if (!action->isVisible())
                    continue;
                if (action->isSeparator() && previousSeparator)
                    return true;
                previousSeparator = action->isSeparator();
            }
            return false;
        };
        QVERIFY(!separatorsAdjacent());
        // The open composer used again for a letter offers the letter's buttons.
        open(requestFor(ComposeRequest::Kind::Letter));
        QVERIFY(composer()->button("Bold")->isVisible());
        QVERIFY(composer()->button("Word")->isVisible());
        QVERIFY(!composer()->button("Outlook")->isVisible());
        QVERIFY(!composer()->findChild<QWidget*>("FrameEMail")->isVisible());
        QVERIFY(!separatorsAdjacent());
        // A letter's title names the contact from the request; the report's title below names the
        // company.
        QCOMPARE(composer()->windowTitle(), QString("Write a Letter to Anna Smith"));
        open(requestFor(ComposeRequest::Kind::Report));
        QCOMPARE(composer()->windowTitle(), QString("Write a Call Report related to Acme Ltd"));
        // A report offers both hand-offs.
        QVERIFY(composer()->button("Word")->isVisible() && composer()->button("Outlook")->isVisible());
    }

    // A paste that loses formatting is told once in the composer.
    void aPasteThatLosesFormattingIsToldOnce()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter));
        auto* text = composer()->findChild<QTextEdit*>("RichTextBox1");
        text->setFocus();
        for (int paste = 0; paste < 2; ++paste) {
            // QClipboard::setMimeData takes ownership of the data, so this object is not deleted
            // here; the same red and struck-through HTML is pasted twice with a short wait
            // between.
            auto* data = new QMimeData;
            data->setHtml("<p><span style=\"color:#cc0000\">urgent</span> <s>old price</s></p>");
            QGuiApplication::clipboard()->setMimeData(data);
            QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
            QTest::qWait(20);
        }
        // shownTexts holds a single entry, so the second paste brought no second message, while
        // the words still arrive as plain text.
        QTRY_COMPARE(MessageBox::shownTexts(), QStringList{FormWrite::formattingDroppedText()});
        QVERIFY(text->toPlainText().contains("urgent old price"));
    }

    void composerUsedAgainStartsWithoutTheFormerFormats()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "RE: "));
        // The editor object is kept across uses, so the same pointer is checked after the report
        // opens.
        RichTextEditor* editor = composer()->editor();
        editor->selectAll();
        // Bold and centred on the whole letter, so any format left over would show in the report.
        editor->toggle(RichTextEditor::Attribute::Bold);
        editor->align(Qt::AlignHCenter);
        QTest::keyClicks(editor, "Prices");
        open(requestFor(ComposeRequest::Kind::Report, "CALL REPORT\n\nDetails: \n"));
        // The letter was filed before the report started.
        QCOMPARE(rows("TABLE09"), 1);
        QVERIFY(filed("TABLE09", "MEMO01").toString().contains("Prices"));
        // The opening text replaces the letter; the stored HTML has four plain paragraphs, one per
        // line of 'CALL REPORT\n\nDetails: \n' including the two empty ones, with no bold or
        // alignment.
        QCOMPARE(editor->toPlainText(), QString("CALL REPORT\n\nDetails: \n"));
        QCOMPARE(editor->storedText(), QString("<body style=\"white-space:pre-wrap\"><p>CALL REPORT</p><p><br></p>"
                                               "<p>Details: </p><p><br></p></body>"));
        QTest::keyClicks(editor, "Met");
        // Typing after the reuse gets normal weight, not the letter's bold.
        QCOMPARE(editor->currentCharFormat().fontWeight(), int(QFont::Normal));
    }

    void faxDocumentKeepsTheAddressLinesTogether()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Telefax,
                        "13/12/2026\n\nMrs Anna Smith\nAcme Ltd\nPO Box 7\nLeeds\n\nRE: "));
        // Word() writes a document under the home's temp folder and passes its URL to the desktop,
        // which records it in opened.
        QVERIFY(composer()->Word());
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString path = m_desktop.opened.first().toLocalFile();
        QVERIFY(path.startsWith(HomeFolder::tempFolder()));
        QByteArray data;
        QString error;
        QVERIFY2(ZipArchive::readEntry(path, "word/document.xml", &data, &error), qPrintable(error));
        QXmlStreamReader xml(data);
        // Collects the text of each paragraph that has a w:spacing element, with its before/after
        // values; paragraphs without spacing are not counted.
        QStringList lines, spacing;
        QString current;
        bool inContent = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("w:p")) {
                // A new paragraph resets the collected text and the flag.
                current.clear();
                inContent = false;
            } else if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("w:spacing")) {
                inContent = true;
                // A missing attribute gives an empty value, so the entry would read '/' and fail
                // the check below.
                spacing << xml.attributes().value("w:before").toString() + "/" +
                               xml.attributes().value("w:after").toString();
            } else if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("w:t")) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("w:p") && inContent) {
                lines << current;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Eight paragraphs, one per line of the opening text, empty lines included.
        QCOMPARE(lines, QStringList({"13/12/2026", "", "Mrs Anna Smith", "Acme Ltd", "PO Box 7", "Leeds", "", "RE: "}));
        // 0 before and after on all eight keeps the address lines together without gaps.
        QCOMPARE(spacing, QStringList(8, "0/0"));
        // Handing a telefax to the word processor leaves the composer open.
        QVERIFY(composer()->isVisible());
    }

    void exitFilesTheOpenText()
    {
        const qint64 acme = addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Report, "CALL REPORT"));
        // Ending the program files the open report and emits requested once; the next test shows
        // the signal is held back when filing fails.
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        QVERIFY(ProgramEnd::request());
        QCOMPARE(end.size(), 1);
        QCOMPARE(rows("TABLE08"), 1);
        QCOMPARE(filed("TABLE08", "NUMBER01").toLongLong(), acme);
        // The report's opening text is filed as one HTML paragraph.
        QCOMPARE(filed("TABLE08", "MEMO01").toString(), QString("<p>CALL REPORT</p>"));
    }

    void exitKeepsATextThatCouldNotBeFiled()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Report, "CALL REPORT\n"));
        typeText("Met the buyer.");
        // The trigger makes every insert into TABLE08 abort, so filing the report fails.
        QVERIFY(shared().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON TABLE08 BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        // request returns false and requested is not emitted, so the program stays open.
        QVERIFY(!ProgramEnd::request());
        QCOMPARE(end.size(), 0);
        QVERIFY2(MessageBox::lastText().startsWith("The text could not be filed"), qPrintable(MessageBox::lastText()));
        // Runs any queued deletions before checking that the composer is still there with 'CALL
        // REPORT\n' plus the typed words.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(composer() && composer()->isVisible());
        QCOMPARE(composer()->editor()->toPlainText(), QString("CALL REPORT\nMet the buyer."));
        // Once the text can be filed, the program ends with it filed.
        QVERIFY(shared().exec("DROP TRIGGER refuse"));
        QVERIFY(ProgramEnd::request());
        // The spy counts from its creation, so 1 means the failed request emitted nothing.
        QCOMPARE(end.size(), 1);
        QCOMPARE(rows("TABLE08"), 1);
    }

    void signatureReplacesTheSelectionAndLeavesTheClipboard()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "Dear Anna,\nthanks. XXX"));
        QGuiApplication::clipboard()->setText("the user's own clipboard");
        QTextCursor cursor = composer()->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        // Selects the last three characters, 'XXX'; F11 opens the signature screen and OK puts the
        // edited signature in place of the selection.
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
        composer()->editor()->setTextCursor(cursor);
        QTest::keyClick(composer()->editor(), Qt::Key_F11);
        auto* signature = qobject_cast<FormSignature*>(ScreenRegistry::instance().loaded("FormSignature"));
        QVERIFY(signature && signature->isVisible());
        // First use: the default is shown and stored (the user lists all companies).
        auto* text = signature->findChild<QPlainTextEdit*>("TextSignature");
        QCOMPARE(text->toPlainText(), QString("Best Regards,\n"));
        // The default is written to TEXT06 of the user's TABLE02 before the user edits it.
        QCOMPARE(Databases::user()->scalar("SELECT TEXT06 FROM TABLE02").toString(), QString("Best Regards,\n"));
        text->setPlainText("Best Regards,\n\nAnn Keller\nSales");
        QTest::mouseClick(signature->findChild<QPushButton*>("CommandOK"), Qt::LeftButton);
        QCOMPARE(composer()->editor()->toPlainText(),
                 QString("Dear Anna,\nthanks. Best Regards,\n\nAnn Keller\nSales"));
        // Five blocks: 'Dear Anna,', 'thanks. Best Regards,', an empty line, 'Ann Keller' and
        // 'Sales'.
        QCOMPARE(composer()->editor()->document()->blockCount(), 5);
        QVERIFY(!signature->isVisible());
        QCOMPARE(Databases::user()->scalar("SELECT TEXT06 FROM TABLE02").toString(),
                 QString("Best Regards,\n\nAnn Keller\nSales"));
        // The clipboard still holds the user's text, so the signature did not go through copy and
        // paste.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's own clipboard"));
    }

    void spellingWithoutADictionaryNamesThePackage()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "Some text."));
        QVERIFY(
            Databases::user()->exec("CREATE TABLE IF NOT EXISTS SPELLING (TEXT01 VARCHAR(255), TEXT02 VARCHAR(255))"));
        // A SPELLING table in the user's database names en_GB as the language to check in.
        QVERIFY(Databases::user()->exec("INSERT INTO SPELLING VALUES ('LANGUAGE', 'en_GB')"));
        QTemporaryDir empty;
        // While it lives, dictionaries are looked for only in the empty folder, so none is found.
        ScopedDictionaryFolders folders({empty.path()});
        QTest::keyClick(composer()->editor(), Qt::Key_F7);
        // The message names the package for en_GB, lower case with a hyphen, and no spelling
        // dialog opens.
        QVERIFY2(MessageBox::lastText().contains("hunspell-en-gb"), qPrintable(MessageBox::lastText()));
        QVERIFY(!composer()->findChild<FormSpelling*>());
        QCOMPARE(composer()->editor()->toPlainText(), QString("Some text."));
    }

    void firstCheckWithoutADictionaryNamesARealPackageAndKeepsNoLanguage()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "The recieved goods."));
        {
            // Leaving this block ends the folder override and removes the empty folder before the
            // second F7, so that check finds the installed dictionaries.
            QTemporaryDir empty;
            ScopedDictionaryFolders folders({empty.path()});
            QTest::keyClick(composer()->editor(), Qt::Key_F7);
            // Also under the "C" locale the package named is one to install.
            const QRegularExpression package("Install the package hunspell-[a-z]{2}-[a-z]{2} ");
            QVERIFY2(package.match(MessageBox::lastText()).hasMatch(), qPrintable(MessageBox::lastText()));
            QVERIFY(!composer()->findChild<FormSpelling*>());
        }
        // A failed first check stores no language.
        QCOMPARE(UserSettings(Databases::user()).spellingLanguage(), QString());
        // With a dictionary installed the next check runs.
        QTest::keyClick(composer()->editor(), Qt::Key_F7);
        auto* dialog = composer()->findChild<FormSpelling*>();
        QVERIFY(dialog && dialog->current());
        QCOMPARE(dialog->current()->found, QString("recieved"));
        // The check that runs stores the default language.
        QCOMPARE(UserSettings(Databases::user()).spellingLanguage(), Speller::defaultLanguage());
    }

    void languageIsChosenInTheDialogAndKept()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "The recieved goods are the colour red."));
        QTest::keyClick(composer()->editor(), Qt::Key_F7);
        auto* dialog = composer()->findChild<FormSpelling*>();
        QVERIFY(dialog && dialog->current());
        // The first check with no language set stores the default one.
        QCOMPARE(UserSettings(Databases::user()).spellingLanguage(), Speller::defaultLanguage());
        QCOMPARE(dialog->current()->found, QString("recieved"));
        // The check goes on from the word shown, in the language chosen.
        dialog->chooseLanguage("en_US");
        // The chosen language is kept in the user's settings at once.
        QCOMPARE(UserSettings(Databases::user()).spellingLanguage(), QString("en_US"));
        QCOMPARE(dialog->current()->found, QString("recieved"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("CommandIgnore"), Qt::LeftButton);
        // After Ignore the check goes on to 'colour', which is flagged in en_US.
        QCOMPARE(dialog->current()->found, QString("colour"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("CommandAdd"), Qt::LeftButton);
        // Add stores the word among the user's added words; nothing more is found, so the
        // completion message follows and the text is unchanged.
        QCOMPARE(UserSettings(Databases::user()).addedWords(), QStringList({"colour"}));
        QCOMPARE(MessageBox::lastText(), FormSpelling::completeText());
        QCOMPARE(composer()->editor()->toPlainText(), QString("The recieved goods are the colour red."));
    }

    // Escape ends the check like Cancel, and F7 starts another.
    void escapeEndsTheCheckAndF7StartsAgain()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "The recieved goods."));
        QTest::keyClick(composer()->editor(), Qt::Key_F7);
        // QPointer becomes null when the dialog is deleted, which QTRY_VERIFY waits for.
        QPointer<FormSpelling> dialog = composer()->findChild<FormSpelling*>();
        QVERIFY(dialog && dialog->isVisible());
        // The progress bar shows while a check is open and is hidden when it ends.
        QVERIFY(composer()->findChild<QWidget*>("ProgressBar1")->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        QVERIFY(!composer()->findChild<QWidget*>("ProgressBar1")->isVisible());
        // Escape returns focus to the editor and changes no text.
        QVERIFY(composer()->editor()->hasFocus());
        QCOMPARE(composer()->editor()->toPlainText(), QString("The recieved goods."));
        QTest::keyClick(composer()->editor(), Qt::Key_F7);
        QPointer<FormSpelling> again = composer()->findChild<FormSpelling*>();
        QVERIFY(again && again->isVisible());
        // A new check starts from the top, at 'recieved' again.
        QCOMPARE(again->current()->found, QString("recieved"));
        // The window's close button ends it as well.
        QVERIFY(again->close());
        QTRY_VERIFY(!again);
        QVERIFY(!composer()->findChild<QWidget*>("ProgressBar1")->isVisible());
    }

    void misspeltWordIsReplacedAndKeepsItsFormat()
    {
        addCompany("Acme Ltd");
        openCompanies();
        open(requestFor(ComposeRequest::Kind::Letter, "Dear Anna,\nThe qick delivery."));
        RichTextEditor* editor = composer()->editor();
        // The last line is selected, made bold and centred, so the replacement below must keep
        // both.
        QTextCursor cursor(editor->document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        editor->toggle(RichTextEditor::Attribute::Bold);
        editor->align(Qt::AlignHCenter);
        // Kept text in the clipboard shows afterwards that the change did not go through copy and
        // paste.
        QGuiApplication::clipboard()->setText("kept");
        QTest::keyClick(editor, Qt::Key_F7);
        auto* dialog = composer()->findChild<FormSpelling*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->current().has_value());
        QCOMPARE(dialog->current()->found, QString("qick"));
        // The user picks the suggestion.
        auto* suggestions = dialog->findChild<QListWidget*>("ListSuggestions");
        const QList<QListWidgetItem*> quick = suggestions->findItems("quick", Qt::MatchExactly);
        QCOMPARE(quick.size(), 1);
        QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                          suggestions->visualItemRect(quick.first()).center());
        // Clicking a suggestion puts it in TextChange, which Change then writes over the found
        // word.
        QCOMPARE(dialog->findChild<QLineEdit*>("TextChange")->text(), QString("quick"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("CommandChange"), Qt::LeftButton);
        // 'qick' was the last misspelt word, so the check completes after the change.
        QCOMPARE(MessageBox::lastText(), FormSpelling::completeText());
        const QTextBlock block = editor->document()->lastBlock();
        QCOMPARE(block.text(), QString("The quick delivery."));
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QTextCursor at(block);
        // Position 6 lies inside 'quick', whose letters stand at 4 to 8, so the replaced word
        // itself is bold.
        at.setPosition(block.position() + 6);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        // The progress bar is hidden once the check completes.
        QVERIFY(!composer()->findChild<QWidget*>("ProgressBar1")->isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    }
};

// Builds main, which runs the test slots above; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestFormWrite)
#include "tst_formwrite.moc"
