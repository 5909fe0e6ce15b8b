// The contact export driven from the main menu: a sales person chosen, the
// grid, Export, and the files read back.
#include "ScreenDriver.h"
#include "outlook/FormExport.h"
#include "outlook/OutlookModule.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Drives the export screen through ScreenDriver. init starts a fresh session and registers the
// shell and outlook screens before each test, and cleanup ends that session, so every test seeds
// its own rows.
class TestFormExport : public QObject, ScreenDriver
{
    Q_OBJECT

    FormExport* screen() { return qobject_cast<FormExport*>(ScreenRegistry::instance().loaded("FormExport")); }
    // Looks the screen up through the registry on every call, so it follows whichever instance is
    // loaded now. The result is null while none is loaded, because qobject_cast of a null pointer
    // gives null.
    QWidget* drivenScreen() override { return screen(); }

    // Reaches the export screen only the way a user does, through the main menu's Export command.
    void openFromMenu()
    {
        QVERIFY(ScreenRegistry::instance().show("FormMenu"));
        QWidget* menu = ScreenRegistry::instance().loaded("FormMenu");
        // The click is sent only after the menu is exposed, so it lands on a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        click(menu, "CommandExport");
        // The click itself must have loaded the export screen; nothing else in the test loads it.
        QVERIFY(screen());
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    // Picks a sales person by typing the whole name into the combo box, so its keyboard search
    // chooses the item.
    void choose(const QString& name)
    {
        // Typing picks the name from the list, as on a real keyboard.
        auto* box = control<QComboBox>("DBComboName");
        // Fails first with the missing name in the message, so typing can never quietly settle on
        // some other item.
        QVERIFY2(box->findText(name) >= 0, qPrintable(name + " is not offered"));
        // Key clicks go to the box, so it takes focus before the typing starts.
        box->setFocus();
        // A new word starts once the keyboard's search has forgotten the last.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(box, name);
        // Confirms that the typed characters selected exactly the wanted item.
        QCOMPARE(box->currentText(), name);
    }

    // Fills MT12 with two sales people, TABLE01 with five companies, and TABLE03 with contacts.
    // TABLE01 holds the city in TEXT08, the person in TEXT18 and the kind in TEXT20. TABLE03 links
    // each contact to a company's AUTONUMBER through NUMBER01.
    void seed()
    {
        Database* db = Databases::shared();
        // Doubled single quotes are SQL's escape, so the stored name holds one apostrophe. That
        // exercises quoting in the export's own query.
        QVERIFY(db->exec("INSERT INTO MT12 (TEXT01) VALUES ('Ann O''Hara'), ('Bob')"));
        // Two companies of Ann's, one archived one of hers and one of Bob's.
        QVERIFY(db->exec("INSERT INTO TABLE01 (AUTONUMBER, TEXT01, TEXT08, TEXT18, TEXT20) VALUES "
                         "(1, 'Zeta, Inc', 'Cork', 'Ann O''Hara', 'Company'), "
                         "(2, 'Alpha', 'Graz', 'Ann O''Hara', 'Company'), "
                         "(3, 'Archived Ltd', 'Bern', 'Ann O''Hara', 'Archive'), "
                         "(4, 'Bobs Co', 'Oslo', 'Bob', 'Company'), "
                         "(5, 'No Contacts', 'Rome', 'Ann O''Hara', 'Company')"));
        // TEXT02 and TEXT03 hold the names and TEXT04 the phone. A NULL phone has to come out as
        // an empty CSV field.
        QVERIFY(db->exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT04) VALUES "
                         "(1, 'Zoë', 'First', '0821234567'), (1, 'Yan', 'Second', NULL), (2, 'Al', 'Only', '+27'), "
                         "(3, 'Arch', 'Ived', NULL), (4, 'Bo', 'Bob', NULL)"));
    }

    // Reads the written CSV back as UTF-8 lines split on CRLF. A file that cannot be opened gives
    // the single line "no file", so size and content checks fail with something readable.
    QStringList csvLines()
    {
        QFile f(m_home->file("Temp/Contacts.csv"));
        if (!f.open(QIODevice::ReadOnly))
            return {"no file"};
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        // The final CRLF leaves an empty piece after the split. For example, "H\r\nA\r\n" gives
        // "H", "A", "", so the last piece is dropped.
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void init()
    {
        startSession();
        StartUp::registerShellScreens();
        registerOutlookScreens();
    }
    void cleanup() { endSession(); }

    // Only companies of kind 'Company' for the chosen person that have contacts yield lines. The
    // archived company, the other person's company and the company without contacts all drop out.
    void exportsTheChosenPersonsActiveCompaniesByContact()
    {
        seed();
        openFromMenu();
        QCOMPARE(screen()->windowTitle(), QString("Export"));
        // Export stays disabled until a person is chosen.
        QVERIFY(!control("CommandExport")->isEnabled());
        QCOMPARE(control<QComboBox>("DBComboName")->currentText(), QString());
        choose("Ann O'Hara");
        QVERIFY(control("CommandExport")->isEnabled());
        click("CommandExport");
        QCOMPARE(control<QLabel>("LabelDone")->text(), QString("All contacts successfully exported!"));
        QVERIFY(control("LabelDone")->isVisible());
        // A finished export disables Export again until another choice is made.
        QVERIFY(!control("CommandExport")->isEnabled());
        // One line per contact, company order then the order they were made.
        const QStringList lines = csvLines();
        // Four lines: the heading line, one for company 2's contact and two for company 1's
        // contacts.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).startsWith("Company,Business Street,"));
        QCOMPARE(lines.at(1), QString("Alpha,,,Graz,,,,,Al,Only,+27,,,"));
        // A name containing a comma is wrapped in double quotes. The non-ASCII first name must
        // survive the UTF-8 round trip.
        QCOMPARE(lines.at(2), QString("\"Zeta, Inc\",,,Cork,,,,,Zoë,First,0821234567,,,"));
        QCOMPARE(lines.at(3), QString("\"Zeta, Inc\",,,Cork,,,,,Yan,Second,,,,"));
        // The grid shows the same lines under the same headings.
        auto* grid = control<QTableView>("MSFlexGrid1");
        // Three rows against four CSV lines, because the headings sit in the grid's header and not
        // in its rows.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Business Street"));
        // Column 8 is the first name, as the CSV line shows: company, two empty fields, city, four
        // empty fields, then the name.
        QCOMPARE(grid->model()->index(1, 8).data().toString(), QString("Zoë"));
        // Every card carries the contact's own synchronisation id.
        QFile vcf(m_home->file("Temp/Contacts.vcf"));
        QVERIFY(vcf.open(QIODevice::ReadOnly));
        const QString cards = QString::fromUtf8(vcf.readAll());
        // One card per exported contact.
        QCOMPARE(cards.count("BEGIN:VCARD"), 3);
        // _sync_rows maps a table name and rowid to a uuid, and the inner query finds the rowid of
        // the one contact in company 2.
        const QString uid = Databases::shared()
                                ->scalar("SELECT uuid FROM _sync_rows WHERE tbl = 'TABLE03' AND rid = (SELECT rowid "
                                         "FROM TABLE03 WHERE TEXT02 = 'Al')")
                                .toString();
        // An empty uuid would let the next check pass on a bare "UID:" line, so it is ruled out
        // first.
        QVERIFY(!uid.isEmpty());
        QVERIFY(cards.contains("UID:" + uid + "\r\n"));

        // Choosing again exports again, replacing both files.
        choose("Bob");
        click("CommandExport");
        // Two lines, the heading and the single contact of the other person's company. This shows
        // the first person's file was replaced rather than added to.
        QCOMPARE(csvLines().size(), 2);
        QVERIFY(csvLines().at(1).startsWith("Bobs Co,"));
    }

    void personWithoutActiveCompaniesGetsTheHeadingsOnly()
    {
        seed();
        // Adds a person who owns no companies at all.
        QVERIFY(Databases::shared()->exec("INSERT INTO MT12 (TEXT01) VALUES ('Nobody')"));
        openFromMenu();
        choose("Nobody");
        click("CommandExport");
        // The heading line alone is still written.
        QCOMPARE(csvLines().size(), 1);
    }

    void failedWriteSaysSoAndNoSuccess()
    {
        seed();
        // Something that is not a file stands where the CSV goes.
        QVERIFY(QDir().mkpath(m_home->file("Temp/Contacts.csv/taken")));
        openFromMenu();
        choose("Bob");
        click("CommandExport");
        // QVERIFY2 prints the box's actual text if the file name is missing from it.
        QVERIFY2(MessageBox::lastText().contains("Contacts.csv"), qPrintable(MessageBox::lastText()));
        QVERIFY(!control("LabelDone")->isVisible());
        // Export stays enabled after the failure, so the user can try again.
        QVERIFY(control("CommandExport")->isEnabled());
    }
};

QTEST_MAIN(TestFormExport)
#include "tst_formexport.moc"
