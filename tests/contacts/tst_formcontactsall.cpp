// The all-contacts screen as a user drives it from the main menu: the
// filters, the walk through the contacts, Delete, with the database checked
// afterwards.
#include "ScreenDriver.h"
#include "contacts/ContactsModule.h"
#include "contacts/FormContactsAll.h"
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
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestFormContactsAll : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;

    FormContactsAll* screen() { return ScreenRegistry::instance().screenAs<FormContactsAll>("FormContactsAll"); }
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }

    qint64 addCompany(const QString& name, const QString& person, const QString& state = "Company")
    {
        [&] {
            QVERIFY2(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT18, TEXT20, TEXT03) VALUES (?, ?, ?, 'PO Box 7')",
                                   {name, person, state}),
                     qPrintable(shared().lastError()));
        }();
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }

    void addContact(qint64 company, const QString& first, const QString& last, const QVariant& keywords)
    {
        const QVariant full = first + ' ' + last;
        QVERIFY(shared().exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, MEMO02, TEXT11, TEXT04, DATE03) "
                              "VALUES (?, ?, ?, ?, ?, '07700 900' || ?, '2025-03-04')",
                              {company, first, last, keywords, full, first.size()}));
    }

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
        QVERIFY(shared().exec("UPDATE TABLE03 SET TEXT11 = NULL WHERE TEXT02 = 'Zoe'"));
        addContact(birch, "Carla", "Dubois", "Müller-Preis 50% off");
        addContact(birch, "Eve", "Stone", "500 units, a_b");
        addContact(birch, "Fay", "Lamb", "axb");
        addContact(cobalt, "Dave", "Archer", "golf");
    }

    void openFromTheMenu()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowAllContacts"));
        QVERIFY(screen());
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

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
        filter->clear();
        typeText(filter, keyword);
        click("CommandGo");
    }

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
    void init()
    {
        startSession();
        m_clock.emplace(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        StartUp::registerShellScreens();
        registerContactScreens();
        for (const char* person : {"Ann Keller", "Bob Marsh"})
            QVERIFY(shared().exec("INSERT INTO MT12 (TEXT01) VALUES (?)", {QString(person)}));
    }

    void cleanup()
    {
        endSession();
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
        screen()->refreshDerived();
        QCOMPARE(control<QLabel>("LabelEntered")->text(), QString("Anna Smith was Entered on 4 Mar 2025"));
        QVERIFY(control<QLabel>("LabelDateandTime")->text().endsWith("09:30:00"));
        // The cellphone is offered for dialling; the direct line, which
        // Anna has none of, is not.
        QVERIFY(control<QRadioButton>("OptionDial1")->isVisible());
        QCOMPARE(control<QRadioButton>("OptionDial1")->text(), QString("07700 9004"));
        QVERIFY(!control<QRadioButton>("OptionDial2")->isVisible());

        visitEveryContact();
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 1 OF 6 RECORDS"));
        QCOMPARE(shared().scalar("SELECT TEXT11 FROM TABLE03 WHERE TEXT02 = 'Zoe'").toString(), QString("Zoe Quinn"));

        // The selector moves to the contact picked in it.
        auto* select = control<QComboBox>("DBComboSelect");
        select->setFocus();
        QTest::keyClick(select, Qt::Key_Down);
        QCOMPARE(screen()->firstName(), QString("bob"));
        QCOMPARE(control<QLabel>("LabelPosition")->text(), QString("RECORD 2 OF 6 RECORDS"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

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
        QVERIFY(control("CommandReset")->isVisible());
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
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh", ""}));

        click("CommandGo");
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh"}));

        chooseSalesPerson("Bob Marsh");
        QCOMPARE(listed(), QStringList({"Carla Dubois", "Eve Stone", "Fay Lamb"}));
        search("a_b");
        QCOMPARE(listed(), QStringList({"Eve Stone"}));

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
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE01").toInt(), 3);
        QCOMPARE(listed().size(), 5);
        QVERIFY(!listed().contains("bob Marsh"));
        QCOMPARE(MessageBox::shownTexts().size(), 2);
    }

    void deleteWithNothingListedSaysSo()
    {
        openFromTheMenu();
        QCOMPARE(listed(), QStringList());
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(MessageBox::lastText(), QString("There are no contacts to delete"));
    }

    void closingReturnsToTheMenu()
    {
        QVERIFY(ScreenRegistry::instance().show("FormMenu"));
        openFromTheMenu();
        screen()->close();
        settle();
        QVERIFY(ScreenRegistry::instance().isVisible("FormMenu"));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContactsAll"));
    }
};

QTEST_MAIN(TestFormContactsAll)
#include "tst_formcontactsall.moc"
