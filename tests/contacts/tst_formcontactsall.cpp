// The all-contacts screen as a user drives it from the main menu: the
// filters, the walk through the contacts, Delete and the mail merge, with
// the database and the documents checked afterwards.
#include "FakeModem.h"
#include "ScreenDriver.h"
#include "compose/ComposeModule.h"
#include "compose/EditingToolbar.h"
#include "compose/FormMailMerge.h"
#include "compose/MailMerge.h"
#include "compose/RichTextEditor.h"
#include "contacts/ContactsModule.h"
#include "contacts/Dialler.h"
#include "contacts/FormContactsAll.h"
#include "contacts/SerialPorts.h"
#include "office/Desktop.h"
#include "office/ZipArchive.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/RecordSet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QXmlStreamReader>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;
using namespace std::chrono_literals;

// Each test slot gets a fresh session from init, a clock fixed at 13 Dec 2026 09:30 and the
// recording desktop in place of the real hand-off. The slots drive the screen only through the
// ScreenDriver helpers (click, control, typeText) and then read the database, the message boxes
// and what the desktop received.
class TestFormContactsAll : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;
    // This outlives the individual tests, so init clears its opened documents, mails and failure
    // text. When failure is set, the next hand-off fails with that text instead of being recorded.
    RecordingDesktop m_desktop;
    // It is optional so that init can emplace a hand-off aimed at m_desktop for each test, and
    // cleanup can drop it after the session has ended.
    std::optional<ScopedDesktopHandOff> m_handOff;

    // The registry lookup gives null once the screen is unloaded, for example after closing it.
    FormContactsAll* screen() { return ScreenRegistry::instance().screenAs<FormContactsAll>("FormContactsAll"); }
    // The helpers called without a parent widget, such as click("CommandGo") or
    // control("LabelQuestion"), search the widget returned here.
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }

    // A state of "Archive" marks a company whose contacts the screen never lists; the default,
    // "Company", is listed. The new row's id is taken as max(AUTONUMBER), so this relies on the
    // newest row having the highest number.
    qint64 addCompany(const QString& name, const QString& person, const QString& state = "Company")
    {
        // QVERIFY2 returns from its enclosing function on failure, which must return void, so it
        // sits in a lambda here. A failure still marks the test failed, but addCompany goes on and
        // returns a value.
        [&] {
            QVERIFY2(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT18, TEXT20, TEXT03) VALUES (?, ?, ?, 'PO Box 7')",
                                   {name, person, state}),
                     qPrintable(shared().lastError()));
        }();
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }

    // The cellphone column is built in SQL as '07700 900' followed by the first name's length, so
    // Anna (4 letters) gets "07700 9004", the number the dial tests expect. Every contact gets
    // title 'Mrs' and an entered date of 2025-03-04.
    void addContact(qint64 company, const QString& first, const QString& last, const QVariant& keywords,
                    const QVariant& eMail = {}, const QVariant& fax = {})
    {
        const QVariant full = first + ' ' + last;
        QVERIFY(shared().exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, MEMO02, TEXT11, TEXT04, TEXT05, TEXT09, "
                              "TEXT01, DATE03) VALUES (?, ?, ?, ?, ?, '07700 900' || ?, ?, ?, 'Mrs', '2025-03-04')",
                              {company, first, last, keywords, full, first.size(), eMail, fax}));
    }

    // This uses loaded(), so it gives null once the mail merge screen has been unloaded.
    FormMailMerge* editor() { return qobject_cast<FormMailMerge*>(ScreenRegistry::instance().loaded("FormMailMerge")); }

    // The template as a user writes it: the kind chosen on the screen, a
    // subject, a greeting, and a second paragraph made bold and centred.
    void writeTemplate(const char* create)
    {
        // Pressing Mail Merge swaps its button for the question and the create buttons, and the
        // checks below hold the screen to that.
        click("CommandMailMerge");
        QVERIFY(control("LabelQuestion")->isVisible());
        QVERIFY(!control("CommandMailMerge")->isVisible());
        click(create);
        QVERIFY(editor() && editor()->isVisible());
        QVERIFY(!control(screen(), "LabelQuestion")->isVisible());
        typeText(control(editor(), "TextSubject"), "Spring offer");
        RichTextEditor* text = editor()->editor();
        // With only the subject typed, Done is still hidden. It is pressed only after the body
        // text has been typed.
        QVERIFY(!control(editor(), "CommandDone")->isVisible());
        typeText(text, "Dear customer,");
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "Our new range.");
        // Shift+Home selects from the cursor back to the start of the second line. Bold and Center
        // therefore reach only "Our new range.", not the greeting, which writtenParagraphs later
        // confirms at indexes 11 and 10.
        QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);
        QToolBar* toolbar = control<QToolBar>(editor(), "Toolbar1");
        // The e-mail toolbar hides Bold, as mergeEMails checks, so hidden actions are skipped
        // instead of clicked.
        for (const char* key : {"Bold", "Center"}) {
            QAction* action = toolbar->findChild<QAction*>(key);
            if (action->isVisible())
                clickButton(qobject_cast<QAbstractButton*>(toolbar->widgetForAction(action)));
        }
        click(editor(), "CommandDone");
        QVERIFY(!editor()->isVisible());
    }

    // Stands for one w:p element. text joins every w:t run inside it; bold is set if any w:b
    // appears inside; alignment holds the w:jc value, and stays empty when there is none.
    struct Paragraph
    {
        QString text;
        bool bold = false;
        QString alignment;
    };
    // The paragraphs Tavrel wrote into the document (the letterhead's own
    // carry no spacing of Tavrel's), with their bold and alignment.
    QList<Paragraph> writtenParagraphs(const QString& path)
    {
        QByteArray data;
        QString error;
        // If the entry cannot be read, the lambda records the failure, data stays empty and the
        // reader yields no paragraphs.
        [&] { QVERIFY2(ZipArchive::readEntry(path, "word/document.xml", &data, &error), qPrintable(error)); }();
        QXmlStreamReader xml(data);
        QList<Paragraph> paragraphs;
        Paragraph current;
        bool written = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // The qualified name keeps the "w:" prefix, so elements are matched by prefix rather
            // than by resolved namespace.
            const QStringView name = xml.qualifiedName();
            if (xml.isStartElement() && name == QLatin1String("w:p")) {
                // Reset at each paragraph start so bold, alignment and the written flag never
                // carry over from the previous paragraph.
                current = Paragraph();
                written = false;
            } else if (xml.isStartElement() && name == QLatin1String("w:spacing")) {
                written = true;
            } else if (xml.isStartElement() && name == QLatin1String("w:jc")) {
                current.alignment = xml.attributes().value("w:val").toString();
            } else if (xml.isStartElement() && name == QLatin1String("w:b")) {
                current.bold = true;
            } else if (xml.isStartElement() && name == QLatin1String("w:t")) {
                // readElementText consumes everything up to the w:t end element, so the loop
                // resumes after it.
                current.text += xml.readElementText();
            } else if (xml.isEndElement() && name == QLatin1String("w:p") && written) {
                paragraphs << current;
            }
        }
        return paragraphs;
    }

    // Counts the rows in TABLE09, where the merge files its copies (see the LETTER and EMAIL
    // checks below).
    int filed() { return shared().scalar("SELECT count(*) FROM TABLE09").toInt(); }

    // The usual people: two sales persons' active companies, and an
    // archived one whose contact never shows.
    void addPeople()
    {
        const qint64 acme = addCompany("Acme Ltd", "Ann Keller");
        const qint64 birch = addCompany("Birch Foods", "Bob Marsh");
        const qint64 cobalt = addCompany("Cobalt Mining", "Ann Keller", "Archive");
        addContact(acme, "Anna", "Smith", "Golf, birthday: March 15");
        addContact(acme, "bob", "Marsh", "minigolf; o'neil fan");
        addContact(acme, "Zoe", "Quinn", QVariant()); // no keywords, and no full name yet:
        // Blanking the stored full name makes her list entry "" until the screen has been on her
        // row; opensWithEveryActiveContactByFirstName then checks that "Zoe Quinn" was written
        // back.
        QVERIFY(shared().exec("UPDATE TABLE03 SET TEXT11 = NULL WHERE TEXT02 = 'Zoe'"));
        addContact(birch, "Carla", "Dubois", "Müller-Preis 50% off", "carla@birch.example", "0113 496 0099");
        addContact(birch, "Eve", "Stone", "500 units, a_b");
        // "axb" would match a search for "a_b" if _ were treated as LIKE's one-character wildcard;
        // the search test expects only Eve.
        addContact(birch, "Fay", "Lamb", "axb");
        addContact(cobalt, "Dave", "Archer", "golf");
    }

    void openFromTheMenu()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowAllContacts"));
        QVERIFY(screen());
        // Waiting until the window is exposed lets the focus and visibility checks hold.
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    // The display text of column 0, in model order, which is the order the selector shows.
    QStringList listed()
    {
        QStringList names;
        QAbstractItemModel* model = control<QComboBox>("DBComboSelect")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // Moves through the list as the user would: the last-row button, then
    // back to the first.
    void visitEveryContact()
    {
        const int count = screen()->contacts()->recordCount();
        for (int i = 1; i < count; ++i)
            click("CommandNext");
        click("CommandFirst");
    }

    void search(const QString& keyword)
    {
        auto* filter = control<QLineEdit>("TextFilter");
        // Cleared first so each keyword replaces, rather than extends, the previous one; Go then
        // applies it.
        filter->clear();
        typeText(filter, keyword);
        click("CommandGo");
    }

    // At most count presses of Down. Each step picks, so the screen also filters on any name
    // passed on the way, and QCOMPARE fails if the name is not in the list.
    void chooseSalesPerson(const QString& name)
    {
        auto* names = control<QComboBox>("DBComboName");
        names->setFocus();
        // The keyboard walks the pick list; each step picks.
        for (int i = 0; i < names->count() && names->currentText() != name; ++i)
            QTest::keyClick(names, Qt::Key_Down);
        QCOMPARE(names->currentText(), name);
    }

private slots:
    // The session starts before the screens are registered. The two sales persons go into MT12,
    // which supplies the DBComboName pick list.
    void init()
    {
        startSession();
        m_clock.emplace(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        m_desktop.opened.clear();
        m_desktop.mails.clear();
        m_desktop.failure.clear();
        m_handOff.emplace(&m_desktop);
        StartUp::registerShellScreens();
        registerContactScreens();
        registerComposeScreens();
        for (const char* person : {"Ann Keller", "Bob Marsh"})
            QVERIFY(shared().exec("INSERT INTO MT12 (TEXT01) VALUES (?)", {QString(person)}));
    }

    // The session ends first, while the hand-off and the clock are still in place for anything
    // that runs as screens close.
    void cleanup()
    {
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }

    void opensWithEveryActiveContactByFirstName()
    {
        addPeople();
        openFromTheMenu();
        QCOMPARE(screen()->windowTitle(), QString("Contacts"));
        // Zoe's full name was never kept: empty until her row is seen.
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh", "Carla Dubois", "Eve Stone", "Fay Lamb", ""}));
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 1 OF 6 RECORDS"));
        QVERIFY(control<QComboBox>("DBComboName")->hasFocus());
        QVERIFY(!control("CommandReset")->isVisible());
        // The company's columns and the contact's of the same name each
        // show their own value.
        QCOMPARE(control<QLineEdit>("TEXT01_01")->text(), QString("Acme Ltd"));
        QCOMPARE(control<QLineEdit>("TEXT03")->text(), QString("Smith"));
        QCOMPARE(control<QLineEdit>("TEXT03_01")->text(), QString("PO Box 7"));
        QCOMPARE(control<QLineEdit>("TEXT18_01")->text(), QString("Ann Keller"));
        QVERIFY(control<QLineEdit>("TEXT02")->isReadOnly());
        // Called directly before the labels that are computed from the entered date and the fixed
        // clock (09:30:00) are read.
        screen()->refreshDerived();
        QCOMPARE(control<QLabel>("LabelEntered")->text(), QString("Anna Smith was Entered on 4 Mar 2025"));
        QVERIFY(control<QLabel>("LabelDateandTime")->text().endsWith("09:30:00"));
        // The cellphone is offered for dialling; the direct line, which
        // Anna has none of, is not.
        QVERIFY(control<QRadioButton>("OptionDial1")->isVisible());
        // "07700 9004" is '07700 900' plus the length of "Anna", which is 4.
        QCOMPARE(control<QRadioButton>("OptionDial1")->text(), QString("07700 9004"));
        QVERIFY(!control<QRadioButton>("OptionDial2")->isVisible());

        visitEveryContact();
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 1 OF 6 RECORDS"));
        QCOMPARE(shared().scalar("SELECT TEXT11 FROM TABLE03 WHERE TEXT02 = 'Zoe'").toString(), QString("Zoe Quinn"));

        // The selector moves to the contact picked in it.
        auto* select = control<QComboBox>("DBComboSelect");
        select->setFocus();
        // One Down from Anna moves to the next row, bob, record 2.
        QTest::keyClick(select, Qt::Key_Down);
        QCOMPARE(screen()->firstName(), QString("bob"));
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 2 OF 6 RECORDS"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // Each row is one search over addPeople's data. Dave's "golf" is never found, because his
    // company is archived.
    void keywordsAreFoundLiterallyInAnyCase_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("any case, anywhere") << "GOLF" << QStringList{"Anna Smith", "bob Marsh"};
        QTest::newRow("beyond ASCII") << "müller" << QStringList{"Carla Dubois"};
        QTest::newRow("beyond ASCII, upper case") << "MÜLLER" << QStringList{"Carla Dubois"};
        QTest::newRow("a per cent sign is itself") << "50%" << QStringList{"Carla Dubois"};
        QTest::newRow("an underscore is itself") << "a_b" << QStringList{"Eve Stone"};
        QTest::newRow("an apostrophe") << "o'neil" << QStringList{"bob Marsh"};
        QTest::newRow("nothing typed: every contact with keywords")
            << "" << QStringList{"Anna Smith", "bob Marsh", "Carla Dubois", "Eve Stone", "Fay Lamb"};
        QTest::newRow("no such word") << "sailing" << QStringList{};
    }

    void keywordsAreFoundLiterallyInAnyCase()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        addPeople();
        openFromTheMenu();
        search(keyword);
        QCOMPARE(listed(), found);
        // Words of three letters or more are looked up in the keyword index.
        QCOMPARE(shared().tableExists("TABLE03_KEYWORDS"), keyword.size() >= 3);
        QVERIFY(control("CommandReset")->isVisible());
        // When nothing is found, the position label is empty rather than reading "RECORD 1 OF 0".
        QCOMPARE(control<QLabel>("LabelPosition")->text(),
                 found.isEmpty() ? QString() : QString("RECORD 1 OF %1 RECORDS").arg(found.size()));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void theSalesPersonStaysThroughSearchAndReset()
    {
        addPeople();
        openFromTheMenu();
        // A keyword typed before the pick waits for Go.
        QTest::keyClicks(control<QLineEdit>("TextFilter"), "golf");
        chooseSalesPerson("Ann Keller");
        QCOMPARE(screen()->salesPerson(), QString("Ann Keller"));
        QCOMPARE(control<QLineEdit>("TextName")->text(), QString("Ann Keller"));
        // Without Go, only the pick filters. Ann's active company, Acme, has three contacts,
        // including Zoe with her blank name, while Cobalt is archived.
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh", ""}));

        // Go now applies "golf" within Ann's list, which drops Zoe.
        click("CommandGo");
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh"}));

        // Moving on to Bob lists all of Birch's contacts: the earlier golf search does not carry
        // over to the new person.
        chooseSalesPerson("Bob Marsh");
        QCOMPARE(listed(), QStringList({"Carla Dubois", "Eve Stone", "Fay Lamb"}));
        search("a_b");
        QCOMPARE(listed(), QStringList({"Eve Stone"}));

        // Reset clears the typed keyword and its filter but keeps Bob's contacts.
        click("CommandReset");
        QCOMPARE(control<QLineEdit>("TextFilter")->text(), QString());
        QCOMPARE(listed(), QStringList({"Carla Dubois", "Eve Stone", "Fay Lamb"}));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void deleteRemovesOnlyThatContact()
    {
        addPeople();
        openFromTheMenu();
        click("CommandNext");
        QCOMPARE(screen()->firstName(), QString("bob"));

        // The box answer is queued before the press. Answering No deletes nothing, and the count
        // of 7 includes archived Dave.
        m_boxes->expect(MessageBox::No);
        click("CommandDelete");
        QCOMPARE(MessageBox::lastText(), QString("Are you sure you want to delete bob Marsh?"));
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 7);

        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03 WHERE TEXT02 = 'bob'").toInt(), 0);
        // Acme's other two contacts, and Acme itself, stay.
        QCOMPARE(shared()
                     .scalar("SELECT count(*) FROM TABLE03 WHERE NUMBER01 = "
                             "(SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Acme Ltd')")
                     .toInt(),
                 2);
        // Deleting a contact leaves its company row in place.
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE01").toInt(), 3);
        QCOMPARE(listed().size(), 5);
        QVERIFY(!listed().contains("bob Marsh"));
        // Two presses, so two confirmation boxes.
        QCOMPARE(MessageBox::shownTexts().size(), 2);
    }

    void deleteWithNothingListedSaysSo()
    {
        // No people were added, so the list is empty.
        openFromTheMenu();
        QCOMPARE(listed(), QStringList());
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(MessageBox::lastText(), QString("There are no contacts to delete"));
    }

    void closingReturnsToTheMenu()
    {
        // The menu is shown first so there is something to return to; settle lets the close run to
        // completion before the checks.
        QVERIFY(ScreenRegistry::instance().show("FormMenu"));
        openFromTheMenu();
        screen()->close();
        settle();
        QVERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
        // Closing unloads the screen, not just hides it.
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContactsAll"));
    }

    // Two presses for one contact: two letters on the letterhead, each with
    // the heading and the template's own formatting, and two copies filed
    // with that contact's company as plain text.
    void mergeLettersAreWrittenAndFiledWithTheContactsCompany()
    {
        // The two Downs go Anna → bob → Carla. The Letter button shows for a letter template and
        // the Fax button does not.
        addPeople();
        openFromTheMenu();
        writeTemplate("CommandCreateLetter");
        QCOMPARE(editor()->windowTitle(), QString("Write a Letter"));
        QVERIFY(control("CommandLetter")->isVisible());
        QVERIFY(!control("CommandFax")->isVisible());
        auto* select = control<QComboBox>("DBComboSelect");
        select->setFocus();
        QTest::keyClick(select, Qt::Key_Down);
        QTest::keyClick(select, Qt::Key_Down);
        QCOMPARE(screen()->firstName(), QString("Carla"));
        click("CommandLetter");
        click("CommandLetter");
        QVERIFY2(MessageBox::shownTexts().isEmpty(), qPrintable(MessageBox::shownTexts().join('\n')));

        QCOMPARE(m_desktop.opened.size(), 2);
        // Each press writes its own document at a different path.
        QVERIFY(m_desktop.opened.at(0) != m_desktop.opened.at(1));
        for (const QUrl& document : std::as_const(m_desktop.opened)) {
            const QList<Paragraph> paragraphs = writtenParagraphs(document.toLocalFile());
            QStringList texts;
            for (const Paragraph& p : paragraphs)
                texts << p.text;
            // Carla has no city or postal code, so the two lines after "PO Box 7" are empty,
            // followed by the blank line before the subject. That gives the three "" entries. The
            // greeting is at index 10 and the body at index 11.
            QCOMPARE(texts, QStringList({"13 Dec 2026", "", "Mrs Carla Dubois", "Birch Foods", "PO Box 7", "", "", "",
                                         "Subject: Spring offer", "", "Dear customer,", "Our new range."}));
            QVERIFY(!paragraphs.at(10).bold);
            QVERIFY(paragraphs.at(11).bold);
            QCOMPARE(paragraphs.at(11).alignment, QString("center"));
            QVERIFY(!paragraphs.at(2).bold);
        }
        // Both copies are filed under Birch's id as LETTER, dated by the fixed clock.
        const qint64 birch =
            shared().scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Birch Foods'").toLongLong();
        QCOMPARE(shared()
                     .scalar("SELECT count(*) FROM TABLE09 WHERE NUMBER01 = ? AND TEXT07 = 'LETTER' AND "
                             "DATE01 = '2026-12-13'",
                             {birch})
                     .toInt(),
                 2);
        // The filed copy is plain text, so the template's bold leaves no <b> in it.
        const QString memo = shared().scalar("SELECT MEMO01 FROM TABLE09 LIMIT 1").toString();
        QVERIFY2(memo.contains("Subject: Spring offer") && memo.contains("Our new range.") && !memo.contains("<b>"),
                 qPrintable(memo));
    }

    void theFaxHeadingHasTheFaxNumberOrAnEmptyLine_data()
    {
        QTest::addColumn<QString>("fax");
        QTest::addColumn<QString>("numberLine");
        QTest::newRow("a number") << "0113 496 0099"
                                  << "0113 496 0099";
        QTest::newRow("none") << ""
                              << "";
    }

    void theFaxHeadingHasTheFaxNumberOrAnEmptyLine()
    {
        QFETCH(QString, fax);
        QFETCH(QString, numberLine);
        MergeRecipient to;
        to.title = "Mr";
        to.firstName = "Bo";
        to.lastName = "Lee";
        to.company = "Acme Ltd";
        to.postalAddress = "PO Box 7";
        to.postalCity = "Leeds";
        to.postalCode = "LS1";
        to.fax = fax;
        // With an empty subject, a telefax heading adds the fax line and a blank line after the
        // postal code. With no fax number that line is empty, so the heading keeps the same number
        // of lines.
        QCOMPARE(MailMerge::heading(ComposeRequest::Kind::Telefax, to, "", QDate(2026, 12, 13)),
                 "13 Dec 2026\n\nMr Bo Lee\nAcme Ltd\nPO Box 7\nLeeds\nLS1\n\n" + numberLine + "\n\nSubject: \n\n");
        // A letter heading has no fax line at all.
        QCOMPARE(MailMerge::heading(ComposeRequest::Kind::Letter, to, "", QDate(2026, 12, 13)),
                 QString("13 Dec 2026\n\nMr Bo Lee\nAcme Ltd\nPO Box 7\nLeeds\nLS1\n\nSubject: \n\n"));
    }

    // An e-mail goes to the mail client as plain text and is filed with its
    // address heading; a contact without an address gets nothing, and
    // nothing is filed.
    void mergeEMails()
    {
        addPeople();
        openFromTheMenu();
        writeTemplate("CommandCreateEMail");
        QCOMPARE(editor()->windowTitle(), QString("Write an E-Mail"));
        // The e-mail editor hides Bold, so writeTemplate only centred the body.
        QVERIFY(!editor()->toolbar()->button("Bold")->isVisible());

        // Anna is current first and has no address, so nothing is mailed or filed.
        click("CommandEMail"); // Anna has no address
        QCOMPARE(MessageBox::lastText(), QString("Anna Smith does not have an e-mail address."));
        QCOMPARE(filed(), 0);
        QVERIFY(m_desktop.mails.isEmpty());

        search("müller");
        QCOMPARE(screen()->firstName(), QString("Carla"));
        click("CommandEMail");
        QCOMPARE(m_desktop.mails.size(), 1);
        QCOMPARE(m_desktop.mails.first().to, QStringList({"carla@birch.example"}));
        QCOMPARE(m_desktop.mails.first().subject, QString("Spring offer"));
        // The body reaches the mail client as plain lines joined by \n.
        QCOMPARE(m_desktop.mails.first().body, QString("Dear customer,\nOur new range."));
        // The filed copy is the TO, SUBJECT and DATE heading, a blank line, then the body.
        QCOMPARE(shared().scalar("SELECT MEMO01 FROM TABLE09 WHERE TEXT07 = 'EMAIL'").toString(),
                 QString("TO: carla@birch.example\nSUBJECT: Spring offer\nDATE: 13 Dec 2026\n\n"
                         "Dear customer,\nOur new range."));
    }

    void aPressWithNoContactMakesNothing()
    {
        addPeople();
        openFromTheMenu();
        writeTemplate("CommandCreateFax");
        // "sailing" matches no one, so there is no current contact when Fax is pressed.
        search("sailing");
        click("CommandFax");
        QCOMPARE(MessageBox::lastText(), QString("There is no contact to write to."));
        QVERIFY2(m_desktop.opened.isEmpty(), qPrintable(m_desktop.opened.value(0).toString()));
        QCOMPARE(filed(), 0);
        // The template lasts as long as the screen.
        screen()->close();
        settle();
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormMailMerge"));
    }

    // A document that cannot be handed to the desktop is not filed.
    void aFailedHandOffFilesNothing()
    {
        addPeople();
        openFromTheMenu();
        writeTemplate("CommandCreateLetter");
        // Set before the press, so the desktop fails the hand-off, its text is shown in the box
        // and filed() stays 0.
        m_desktop.failure = "No application can open this.";
        click("CommandLetter");
        QVERIFY2(MessageBox::lastText().contains("No application can open this."), qPrintable(MessageBox::lastText()));
        QCOMPARE(filed(), 0);
    }

    // Typing in the selector completes the first name that starts with the
    // text; Enter makes that contact current, and text no name starts with
    // leaves the current one.
    void theSelectorCompletesWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("current");
        QTest::newRow("a first name, any case") << "CAR"
                                                << "Carla Dubois"
                                                << "Carla";
        QTest::newRow("first and last name") << "bob m"
                                             << "bob Marsh"
                                             << "bob";
        QTest::newRow("no such name") << "xavier"
                                      << "Anna Smith"
                                      << "Anna";
    }

    // typeText goes into the selector's line edit. Completion is case-insensitive and selects the
    // completed part: "CAR" shows "Carla Dubois" with "la Dubois" selected, and "bob m" leaves
    // "arsh" selected. "xavier" completes nothing, so those checks are skipped, and Return brings
    // back Anna's name and row.
    void theSelectorCompletesWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, current);
        addPeople();
        openFromTheMenu();
        auto* select = control<QComboBox>("DBComboSelect");
        typeText(select->lineEdit(), typed);
        if (typed != "xavier") {
            QCOMPARE(select->currentText(), shown);
            QCOMPARE(select->lineEdit()->selectedText(), shown.mid(typed.size()));
            // Only completed so far: the contact shown is still the first.
            QCOMPARE(screen()->firstName(), QString("Anna"));
        }
        QTest::keyClick(select, Qt::Key_Return);
        QCOMPARE(screen()->firstName(), current);
        QCOMPARE(select->currentText(), shown);
    }

    // The dial options dial the current contact's number through the modem,
    // as on the contact screen; closing the screen hangs a dial up.
    void theOptionsDialTheCurrentContact()
    {
        // The modem answers the init string with Ok and stays silent on the dial, so the call
        // stays in progress until hung up.
        FakeModem modem;
        QVERIFY(modem.isValid());
        modem.answer("ATQ0E0", FakeModem::Reply::Ok);
        modem.answer("ATX4", FakeModem::Reply::Silent);
        ScopedSerialPorts ports(QStringList{modem.path()});
        ScopedDialTiming timing(Dialler::Timing{150ms, 10s, 20ms});
        addPeople();
        openFromTheMenu();
        auto* cellphone = control<QRadioButton>("OptionDial1");
        QVERIFY(cellphone->isVisible());
        clickButton(cellphone);
        // The option does not stay checked, and focus goes back to the selector.
        QVERIFY(!cellphone->isChecked());
        QVERIFY(control("DBComboSelect")->hasFocus());
        QTRY_COMPARE(modem.commands().size(), 2);
        // The first command is the init string, the second the dial with Anna's cellphone, "07700
        // 9004".
        QCOMPARE(modem.commands().last(), QByteArray("ATX4&D2DT 07700 9004;"));
        screen()->close();
        // Closing the screen sends the hang-up as the third command and then closes the port.
        QTRY_COMPARE(modem.commands().size(), 3);
        QCOMPARE(modem.commands().last(), QByteArray("ATH0"));
        QTRY_VERIFY(!modem.isOpen());
    }

    // Keywords changed after the index was made, by this program or behind
    // its back, are found as they are now.
    void theKeywordIndexFollowsChanges()
    {
        addPeople();
        openFromTheMenu();
        search("golf");
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh"}));
        // Both updates go straight to the database after the first search, and the next search
        // reflects them: Fay gains "Golf club" and Anna loses her golf.
        QVERIFY(shared().exec("UPDATE TABLE03 SET MEMO02 = 'Golf club' WHERE TEXT02 = 'Fay'"));
        QVERIFY(shared().exec("UPDATE TABLE03 SET MEMO02 = 'tennis' WHERE TEXT02 = 'Anna'"));
        search("golf");
        QCOMPARE(listed(), QStringList({"bob Marsh", "Fay Lamb"}));
        // An index that lost its notes is made again.
        QVERIFY(shared().exec("DROP TRIGGER TABLE03_KEYWORDS_UPDATE"));
        // This change to Eve happens with the update trigger gone; the next search still finds her
        // "minigolf".
        QVERIFY(shared().exec("UPDATE TABLE03 SET MEMO02 = 'minigolf' WHERE TEXT02 = 'Eve'"));
        search("golf");
        QCOMPARE(listed(), QStringList({"bob Marsh", "Eve Stone", "Fay Lamb"}));
    }
};

// Runs every private slot as a test, with init and cleanup around each one. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormContactsAll)
#include "tst_formcontactsall.moc"
