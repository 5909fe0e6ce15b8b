// The master tables editor and the sales person / manager replacement it
// opens, driven as an administrator drives them from the main menu, with the
// master tables and the companies checked in the database afterwards.
#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormFindandReplace.h"
#include "companies/FormMastertables.h"
#include "companies/MasterListModel.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/Replication.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Drives the master tables editor and the find-and-replace screen through ScreenDriver, then reads
// the shared database to check what they stored. Each test starts from the session opened in init
// and closed in cleanup, so tests share no screens.
class TestFormMastertables : public QObject, ScreenDriver
{
    Q_OBJECT

    FormMastertables* editor() { return ScreenRegistry::instance().screenAs<FormMastertables>("FormMastertables"); }
    // Returns null once the replacement screen is no longer loaded. The tests rely on this to see
    // that a successful replace closes it.
    FormFindandReplace* replacement()
    {
        return qobject_cast<FormFindandReplace*>(ScreenRegistry::instance().loaded("FormFindandReplace"));
    }
    // Overrides ScreenDriver's hook with the editor. It is null until openFromMenu has loaded the
    // editor.
    QWidget* drivenScreen() override { return editor(); }
    Database& shared() { return *Databases::shared(); }
    QTableView* grid() { return control<QTableView>("DBGrid1"); }

    // Runs a query on the shared connection and returns the first column of every row as text.
    // NULL becomes "<null>", so a NULL and an empty string stay apart in comparisons. A failing
    // query only warns and yields an empty list, so the comparison that follows is what fails.
    QStringList column(const QString& sql)
    {
        QStringList values;
        QSqlQuery q(shared().connection());
        if (!q.exec(sql))
            qWarning("%s", qPrintable(sql));
        while (q.next())
            values << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return values;
    }
    // Orders by rowid, which is the order the rows were inserted. A value edited in place keeps
    // its position: filling Pacific then Atlantic gives {"Pacific", "Atlantic"} whatever the
    // grid's order.
    QStringList stored(const QString& table) { return column("SELECT TEXT01 FROM " + table + " ORDER BY rowid"); }
    // Reads column 0 of every grid row, including the trailing line for new values. That line
    // reads as an empty string, so expected lists end with "".
    QStringList listed()
    {
        QStringList values;
        QAbstractItemModel* model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, 0).data().toString();
        return values;
    }
    // A QVERIFY failing here returns from this helper only. The failure is recorded, but the
    // calling test goes on.
    void fill(const QString& table, const QStringList& values)
    {
        for (const QString& v : values)
            QVERIFY(shared().exec("INSERT INTO " + table + " (TEXT01) VALUES (?)", {v}));
    }
    // The sales person goes to TEXT18 and the manager to TEXT19, and TEXT20 tells an archived
    // company from a live one. An empty QVariant stores NULL, e.g. addCompany("Dune", {}) later
    // reads as "Dune:<null>".
    void addCompany(const QString& name, const QVariant& salesPerson, const QVariant& manager = {},
                    bool archived = false)
    {
        QVERIFY2(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT18, TEXT19, TEXT20) VALUES (?, ?, ?, ?)",
                               {name, salesPerson, manager, archived ? "Archive" : "Company"}),
                 qPrintable(shared().lastError()));
    }
    // Yields "name:value" for every company, sorted by name, with NULL shown as "<null>" and an
    // empty string left empty. The column name is pasted into the SQL, so only fixed column names
    // are passed.
    QStringList companies(const QString& column = "TEXT18")
    {
        return this->column("SELECT TEXT01 || ':' || IFNULL(" + column + ", '<null>') FROM TABLE01 ORDER BY TEXT01");
    }

    // The editor as the administrator reaches it: Setup, the password, then
    // "Mastertables" in the advanced options.
    void openFromMenu()
    {
        openAdvancedOption("CommandMastertables");
        QVERIFY(editor());
        // Waiting for the window to be exposed before activating it lets later key and mouse
        // events reach a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(editor()));
        QVERIFY(activate(editor()));
    }
    void chooseList(const QString& command)
    {
        click(command);
        // A list whose table cannot be shown fails here, at the choice, rather than in a later
        // comparison.
        QVERIFY(!MessageBox::lastText().contains("could not"));
    }
    // Types a value into a line of the grid and commits it with Enter, as
    // the administrator does: the line is picked, editing starts on F2.
    void typeInLine(int row, const QString& text)
    {
        QTableView* view = grid();
        // The view needs the focus and the current index before F2, because the key opens an
        // editor on the current item.
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_F2);
        // The editor opened by F2 is found through the focus widget; there is no other handle on
        // it.
        auto* editorField = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editorField, "no editor opened on the line");
        // Selecting all first makes the typed text replace the cell's value instead of being added
        // to it.
        editorField->selectAll();
        QTest::keyClicks(editorField, text);
        QTest::keyClick(editorField, Qt::Key_Return);
        // The grid commits on the next turn of the event loop, then takes
        // the focus back.
        QTRY_COMPARE(QApplication::focusWidget(), view);
    }
    // Reads the counter kept in _sync_state. Once the database is made replicable, it tells
    // whether a replace wrote any row.
    qint64 changeCount() { return shared().scalar("SELECT seq FROM _sync_state").toLongLong(); }

    // The replacement opened from the editor's list of sales people or
    // managers, with the names chosen as the administrator picks them.
    void openReplacement(const QString& list, const QString& button)
    {
        chooseList(list);
        click(button);
        QVERIFY(replacement());
        QVERIFY(QTest::qWaitForWindowExposed(replacement()));
    }
    void choose(const QString& combo, const QString& name)
    {
        auto* box = control<QComboBox>(replacement(), combo);
        // An exact, case-sensitive match keeps "Smith" and "smith" apart.
        // replaceComparesNamesExactly depends on picking each of them.
        const int at = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(at >= 0, qPrintable(name + " is not offered in " + combo));
        box->setFocus();
        box->setCurrentIndex(at);
    }

private slots:
    void init()
    {
        // The session comes first, then the shell and company screens are registered into it, so
        // every test sees the same set of screens.
        startSession();
        StartUp::registerShellScreens();
        registerCompanyScreens();
    }
    void cleanup() { endSession(); }

    void listsLabelsAndHintsAreThoseOfTheTables()
    {
        openFromMenu();
        QCOMPARE(editor()->windowTitle(), QString("Mastertables"));
        // Eleven lists are expected, and the label loop below checks each of them.
        QCOMPARE(FormMastertables::lists().size(), 11);
        QSet<QString> tables;
        for (const FormMastertables::List& list : FormMastertables::lists()) {
            const QString command = QString::fromLatin1(list.command);
            // mid(7) drops "Command", so "CommandRegion" is checked against the label
            // "LabelRegion".
            auto* label = control<QLabel>("Label" + command.mid(7));
            QVERIFY(label);
            QCOMPARE(label->text(), list.label);
            tables.insert(QString(list.table));
        }
        // Eleven distinct tables for eleven lists means no two lists share a table.
        QCOMPARE(tables.size(), 11);
        QCOMPARE(FormMastertables::lists().at(0).hint, QString("Enter regions where companies are located."));
        // Before any list is chosen, neither replace button shows.
        QVERIFY(!control("CommandReplaceSP")->isVisible());
        QVERIFY(!control("CommandReplaceSM")->isVisible());
    }

    void hintsAndHelp()
    {
        openFromMenu();
        auto* label = control<QLabel>("LabelHelp");
        // Sends a mouse move to the editor at the point given in the widget's coordinates, mapped
        // into the editor's. It returns the help text only while FrameHelp is visible, and an
        // empty string otherwise.
        const auto hintOver = [&](QWidget* w, QPoint at) {
            QMouseEvent move(QEvent::MouseMove, w->mapTo(editor(), at), w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(editor(), &move);
            return control("FrameHelp")->isVisible() ? label->text() : QString();
        };
        auto* region = control("CommandRegion");
        QCOMPARE(hintOver(region, region->rect().center()), QString("Enter regions where companies are located."));
        auto* edit = control("CommandEdit");
        QCOMPARE(hintOver(edit, edit->rect().center()), QString("Edit your mastertables."));
        // A point near the editor's corner lies over no command, so the general help text shows.
        QCOMPARE(hintOver(editor(), QPoint(2, 2)),
                 QString("For detailed information on setting up your mastertables, press F1."));

        int helpShown = 0;
        // Counts every run of the ShowHelp action. The Help button and F1 in the grid must each
        // add exactly one.
        ScreenRegistry::instance().registerAction("ShowHelp", [&helpShown] { ++helpShown; });
        click("CommandHelp");
        QCOMPARE(helpShown, 1);
        click("CommandEdit");
        // F1 is sent after Edit has unlocked the grid.
        QTest::keyClick(grid(), Qt::Key_F1);
        QCOMPARE(helpShown, 2);
    }

    // One row per list, each naming its command, its table, and which replace button the list
    // makes visible.
    void everyListShowsItsTableWithoutCaseInOrder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("replaceSP");
        QTest::addColumn<bool>("replaceSM");
        QTest::newRow("regions") << "CommandRegion"
                                 << "MT08" << false << false;
        QTest::newRow("branches") << "CommandBranch"
                                  << "MT01" << false << false;
        QTest::newRow("divisions") << "CommandDivision"
                                   << "MT03" << false << false;
        QTest::newRow("sales people") << "CommandSalesperson"
                                      << "MT12" << true << false;
        QTest::newRow("managers") << "CommandManager"
                                  << "MT13" << false << true;
        QTest::newRow("industry") << "CommandIndustry"
                                  << "MT04" << false << false;
        QTest::newRow("occupations") << "CommandOccupation"
                                     << "MT05" << false << false;
        QTest::newRow("titles") << "CommandTitle"
                                << "MT09" << false << false;
        QTest::newRow("company types") << "CommandTypeofContact"
                                       << "MT10" << false << false;
        QTest::newRow("categories") << "CommandCategory"
                                    << "MT02" << false << false;
        QTest::newRow("projects") << "CommandProjects"
                                  << "MT06" << false << false;
    }
    void everyListShowsItsTableWithoutCaseInOrder()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        QFETCH(bool, replaceSP);
        QFETCH(bool, replaceSM);
        QVERIFY(shared().exec("DELETE FROM " + table));
        // "beta MT08" starts in lower case. A case-sensitive sort would put it after "Gamma", so
        // the expected Alpha, beta, Gamma order proves the sort ignores case.
        fill(table, {"beta " + table, "Alpha", "Gamma"});
        openFromMenu();
        // The tester watches the model while chooseList switches its table, and fails the test on
        // any inconsistent signal or index.
        QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        chooseList(command);
        QCOMPARE(listed(), QStringList({"Alpha", "beta " + table, "Gamma", ""}));
        QCOMPARE(control("CommandReplaceSP")->isVisible(), replaceSP);
        QCOMPARE(control("CommandReplaceSM")->isVisible(), replaceSM);
    }

    void listsAreLockedUntilEditAndStayOpenAcrossLists()
    {
        QVERIFY(shared().exec("DELETE FROM MT08"));
        QVERIFY(shared().exec("DELETE FROM MT01"));
        fill("MT08", {"Pacific"});
        addCompany("Acme", {});
        // Every company is given the region that is renamed below.
        QVERIFY(shared().exec("UPDATE TABLE01 SET TEXT09 = 'Pacific'"));
        openFromMenu();
        chooseList("CommandRegion");
        QVERIFY(!grid()->isEnabled());
        // The model itself refuses edits while locked, not just the disabled view: no editable
        // flag, and setData returns false.
        QVERIFY(!(grid()->model()->flags(grid()->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!grid()->model()->setData(grid()->model()->index(0, 0), "Atlantic"));
        QCOMPARE(stored("MT08"), QStringList({"Pacific"}));

        click("CommandEdit");
        QVERIFY(grid()->isEnabled());
        typeInLine(0, "Atlantic");
        QCOMPARE(stored("MT08"), QStringList({"Atlantic"}));
        // The companies keep the value they carry; only a replacement changes it.
        QCOMPARE(companies("TEXT09"), QStringList({"Acme:Pacific"}));
        // Edit mode carries over to the next list chosen, so the branches can be typed in without
        // pressing Edit again.
        chooseList("CommandBranch");
        QVERIFY(grid()->isEnabled());
        typeInLine(0, "Head Office");
        QCOMPARE(stored("MT01"), QStringList({"Head Office"}));
    }

    void newRowLineAddsTrimmedValuesAndNothingWhenEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        // Each row gives what is typed on the new-value line and what MT08 must hold afterwards.
        // Blanks are trimmed, and an empty or blank entry adds nothing.
        QTest::newRow("a value") << "Midwest" << QStringList({"Pacific", "Midwest"});
        QTest::newRow("blanks around") << "  Midwest  " << QStringList({"Pacific", "Midwest"});
        QTest::newRow("empty") << "" << QStringList({"Pacific"});
        QTest::newRow("blanks only") << "   " << QStringList({"Pacific"});
    }
    void newRowLineAddsTrimmedValuesAndNothingWhenEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        QVERIFY(shared().exec("DELETE FROM MT08"));
        fill("MT08", {"Pacific"});
        openFromMenu();
        chooseList("CommandRegion");
        click("CommandEdit");
        auto* model = qobject_cast<MasterListModel*>(grid()->model());
        QVERIFY(model);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With one stored value, the new-value line is row 1, just after the values.
        QCOMPARE(model->newRowLine(), 1);
        typeInLine(1, typed);
        QCOMPARE(stored("MT08"), after);
        // The grid always keeps one line beyond the stored values. Its vertical header reads "*".
        QCOMPARE(model->rowCount(), after.size() + 1);
        QCOMPARE(model->headerData(after.size(), Qt::Vertical).toString(), QString("*"));
        // An existing value emptied keeps what it held; blanks typed around
        // a change are dropped.
        typeInLine(0, "  ");
        QCOMPARE(stored("MT08").first(), QString("Pacific"));
        typeInLine(0, " Pacific North ");
        QCOMPARE(stored("MT08").first(), QString("Pacific North"));
    }

    void deletingAValueAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("yes") << int(MessageBox::Yes) << QStringList({"Atlantic"});
        QTest::newRow("no") << int(MessageBox::No) << QStringList({"Pacific", "Atlantic"});
    }
    void deletingAValueAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        QVERIFY(shared().exec("DELETE FROM MT08"));
        fill("MT08", {"Pacific", "Atlantic"});
        openFromMenu();
        chooseList("CommandRegion");
        // Locked, the key does nothing and asks nothing.
        grid()->setCurrentIndex(grid()->model()->index(1, 0));
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(stored("MT08"), QStringList({"Pacific", "Atlantic"}));
        click("CommandEdit");
        QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(1, 0)); // "Pacific", after "Atlantic"
        // The answer is set before the key is pressed, so the question raised by Delete gets it.
        m_boxes->expect(MessageBox::Answer(answer));
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(MessageBox::lastText(), QString("Delete 'Pacific' from this list?"));
        // The question must be asked as a yes/no one, not merely shown.
        QVERIFY(MessageBox::lastAskedYesNo());
        QCOMPARE(stored("MT08"), after);
        // The grid follows the table, plus its new-value line.
        QCOMPARE(listed().size(), after.size() + 1);
    }

    void replaceButtonsFollowTheLastListAndOpenTheirOwnColumn()
    {
        QVERIFY(shared().exec("DELETE FROM MT12"));
        QVERIFY(shared().exec("DELETE FROM MT13"));
        fill("MT12", {"Anna", "Ben"});
        fill("MT13", {"Mary", "Nick"});
        addCompany("Acme", "Anna", "Mary");
        addCompany("Bolt", "Ben", "Anna");
        openFromMenu();
        // Sales people and then managers are chosen. Both buttons show afterwards, so choosing the
        // managers does not hide the sales person button.
        chooseList("CommandSalesperson");
        chooseList("CommandManager");
        QVERIFY(control("CommandReplaceSP")->isVisible());
        QVERIFY(control("CommandReplaceSM")->isVisible());
        click("CommandReplaceSM");
        QVERIFY(replacement());
        QCOMPARE(replacement()->replacedName(), ReplacedName::SalesManager);
        QCOMPARE(replacement()->windowTitle(), QString("Find & Replace"));
        // The replace box starts with nothing chosen.
        QCOMPARE(control<QComboBox>(replacement(), "DBComboReplace")->currentIndex(), -1);
        // The managers' find list: the master list and the names companies carry.
        auto* find = control<QComboBox>(replacement(), "DBComboFind");
        QStringList offered;
        for (int i = 0; i < find->count(); ++i)
            offered << find->itemText(i);
        // The managers' master list (Mary, Nick) merged with the managers the companies carry
        // (Mary, Anna), sorted and with each name once, gives Anna, Mary, Nick.
        QCOMPARE(offered, QStringList({"Anna", "Mary", "Nick"}));
        choose("DBComboFind", "Anna");
        choose("DBComboReplace", "Nick");
        click(replacement(), "CommandFindReplace");
        QCOMPARE(MessageBox::lastText(), QString("Anna has been replaced by Nick"));
        // A successful replace closes the screen on a later turn of the event loop, hence the
        // retrying check.
        QTRY_VERIFY(!replacement());
        // Only the managers' column changed: Bolt's manager Anna became Nick. Acme's sales person
        // Anna kept her name.
        QCOMPARE(companies("TEXT19"), QStringList({"Acme:Mary", "Bolt:Nick"}));
        QCOMPARE(companies("TEXT18"), QStringList({"Acme:Anna", "Bolt:Ben"}));

        // The sales person replacement is opened again from the same editor, now for TEXT18.
        click("CommandReplaceSP");
        QCOMPARE(replacement()->replacedName(), ReplacedName::SalesPerson);
        choose("DBComboFind", "Anna");
        choose("DBComboReplace", "Ben");
        click(replacement(), "CommandFindReplace");
        QCOMPARE(companies("TEXT18"), QStringList({"Acme:Ben", "Bolt:Ben"}));
        QCOMPARE(companies("TEXT19"), QStringList({"Acme:Mary", "Bolt:Nick"}));
        // The master lists keep their names until the administrator removes them.
        QCOMPARE(stored("MT12"), QStringList({"Anna", "Ben"}));
        QCOMPARE(stored("MT13"), QStringList({"Mary", "Nick"}));
    }

    void replaceComparesNamesExactly_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QStringList>("after");
        const QStringList before = {"Archived:Smith", "Brick:smith", "Crane:O'Brien", "Dune:<null>", "Echo:Smith"};
        // Smith matches the archived company and Echo, but not Brick's "smith". Archived companies
        // are replaced as well.
        QTest::newRow("case kept apart") << "Smith"
                                         << "Jones"
                                         << QStringList({"Archived:Jones", "Brick:smith", "Crane:O'Brien",
                                                         "Dune:<null>", "Echo:Jones"});
        // A single quote inside the name must neither break the replace nor miss Crane.
        QTest::newRow("quote in the name")
            << "O'Brien"
            << "Jones" << QStringList({"Archived:Smith", "Brick:smith", "Crane:Jones", "Dune:<null>", "Echo:Smith"});
        // "smith" is not in the master list, but Brick carries it, so it is offered and replaced.
        QTest::newRow("renamed person, not in the list")
            << "smith"
            << "Jones" << QStringList({"Archived:Smith", "Brick:Jones", "Crane:O'Brien", "Dune:<null>", "Echo:Smith"});
        // Replacing a name with itself still reports the replace, but leaves every company and the
        // change counter as they were.
        QTest::newRow("name with itself") << "Smith"
                                          << "Smith" << before;
    }
    void replaceComparesNamesExactly()
    {
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(QStringList, after);
        QVERIFY(shared().exec("DELETE FROM MT12"));
        fill("MT12", {"Smith", "O'Brien", "Jones"});
        addCompany("Archived", "Smith", {}, true);
        addCompany("Brick", "smith");
        addCompany("Crane", "O'Brien");
        addCompany("Dune", {});
        addCompany("Echo", "Smith");
        QString error;
        // Making the database replicable is what makes writes advance the counter read by
        // changeCount.
        QVERIFY2(Replication::makeReplicable(shared(), &error), qPrintable(error));
        const qint64 before = changeCount();
        openFromMenu();
        openReplacement("CommandSalesperson", "CommandReplaceSP");
        choose("DBComboFind", find);
        choose("DBComboReplace", replace);
        click(replacement(), "CommandFindReplace");
        QCOMPARE(MessageBox::lastText(), find + " has been replaced by " + replace);
        QCOMPARE(companies(), after);
        // Equal names must write nothing. Any other replace here matches at least one company, so
        // the counter must grow.
        if (find == replace)
            QCOMPARE(changeCount(), before);
        else
            QVERIFY(changeCount() > before);
    }

    void nothingChosenInFindMovesTheCompaniesWithoutAName()
    {
        QVERIFY(shared().exec("DELETE FROM MT12"));
        fill("MT12", {"Jones"});
        // Acme has a NULL sales person and Bolt an empty one. Both count as having no name, while
        // Crane's Smith must stay.
        addCompany("Acme", {});
        addCompany("Bolt", "");
        addCompany("Crane", "Smith");
        openFromMenu();
        openReplacement("CommandSalesperson", "CommandReplaceSP");
        choose("DBComboReplace", "Jones");
        click(replacement(), "CommandFindReplace");
        QCOMPARE(companies(), QStringList({"Acme:Jones", "Bolt:Jones", "Crane:Smith"}));
    }

    void aFailingReplaceChangesNothingAndSaysSo()
    {
        QVERIFY(shared().exec("DELETE FROM MT12"));
        fill("MT12", {"Smith", "Jones"});
        addCompany("Acme", "Smith");
        addCompany("Bolt", "Smith");
        addCompany("Crane", "Smith");
        // The last company of the walk cannot be written.
        QVERIFY(shared().exec("CREATE TRIGGER refuse BEFORE UPDATE OF TEXT18 ON TABLE01 WHEN old.TEXT01 = 'Crane' "
                              "BEGIN SELECT RAISE(ABORT, 'row refused'); END"));
        openFromMenu();
        openReplacement("CommandSalesperson", "CommandReplaceSP");
        choose("DBComboFind", "Smith");
        choose("DBComboReplace", "Jones");
        click(replacement(), "CommandFindReplace");
        QVERIFY2(MessageBox::lastText().startsWith("The names could not be replaced; no company was changed."),
                 qPrintable(MessageBox::lastText()));
        QVERIFY(MessageBox::lastText().contains("row refused"));
        QCOMPARE(companies(), QStringList({"Acme:Smith", "Bolt:Smith", "Crane:Smith"}));
        // After a failure, the replacement stays open so another choice can be made.
        QVERIFY(replacement() && replacement()->isVisible());
    }

    void replacingUnloadsTheCompanyScreen()
    {
        QVERIFY(shared().exec("DELETE FROM MT12"));
        fill("MT12", {"Smith", "Jones"});
        addCompany("Acme", "Smith");
        // The companies screen is loaded first, so the replace has a loaded screen to unload.
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(ScreenRegistry::instance().isLoaded("FormCompanies"));
        openFromMenu();
        openReplacement("CommandSalesperson", "CommandReplaceSP");
        choose("DBComboFind", "Smith");
        choose("DBComboReplace", "Jones");
        click(replacement(), "CommandFindReplace");
        // settle gives the queued unloading its turn before the check.
        settle();
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormCompanies"));
        QCOMPARE(companies(), QStringList({"Acme:Jones"}));
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test. The moc include
// is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormMastertables)
#include "tst_formmastertables.moc"
