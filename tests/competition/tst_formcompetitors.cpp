// The competitor activity screen as a user drives it on the company
// screen's current company, with the stored rows checked afterwards.
#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "competition/CompetitionModule.h"
#include "competition/CompetitionTexts.h"
#include "competition/FormCompetitors.h"
#include "reports/ReportCatalog.h"
#include "reports/ReportRunner.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/RecordSet.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Qt Test fixture for the competitor activity screen, always reached through the company screen.
// m_clock pins the current time for each test, so the rows the screen creates or edits get m_today
// as their date.
class TestFormCompetitors : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;
    // Fixed day for the pinned clock. The table stores it as "yyyy-MM-dd", while the grid and the
    // date field show it through DateText::toDisplay.
    const QDate m_today{2026, 12, 13};

    FormCompetitors* screen() { return ScreenRegistry::instance().screenAs<FormCompetitors>("FormCompetitors"); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }

    // Inserts a company row into TABLE01 with TEXT20 = 'Company', the person in TEXT18 and the
    // division in TEXT13. It takes the largest AUTONUMBER as the new key. If the insert fails, the
    // error is logged and the key returned is that of the newest existing company.
    qint64 addCompany(const QString& name, const QString& person = "Ann Keller", const QString& division = "East")
    {
        if (!shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18, TEXT13) VALUES (?, 'Company', ?, ?)",
                           {name, person, division}))
            qWarning("%s", qPrintable(shared().lastError()));
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }
    // Inserts an activity row into TABLE10: company key in NUMBER01, date, group 'Cleaning',
    // product, units in NUMBER02 and cost '$ 1'. TEXT05 to TEXT07 stay empty; the tests compare
    // them with rows the screen writes itself.
    void addRow(qint64 company, const QString& date, const QString& product, int units = 1)
    {
        QVERIFY(shared().exec("INSERT INTO TABLE10 (NUMBER01, DATE01, TEXT02, TEXT03, NUMBER02, TEXT04) "
                              "VALUES (?, ?, 'Cleaning', ?, ?, '$ 1')",
                              {company, date, product, units}));
    }
    // The activity screen is opened the way a user does it: the company screen is opened, then F6
    // is pressed on its company picker. The activity screen then works on that screen's current
    // company.
    void open()
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F6);
        QVERIFY(ScreenRegistry::instance().isVisible("FormCompetitors"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        screen()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen()));
    }
    QStringList grid()
    {
        QStringList lines;
        // Reads five columns, in grid order: date, group, product, units and cost.
        QAbstractItemModel* model = control<QTableView>("DBGrid1")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 5; ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join('|');
        }
        return lines;
    }
    QStringList stored(const QString& sql)
    {
        QStringList lines;
        QSqlQuery q(shared().connection());
        q.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << q.value(c).toString();
            lines << cells.join('|');
        }
        return lines;
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices. It is
    // emitted by hand so the screen reacts as if the user had picked the symbol.
    void chooseCurrency(const QString& symbol)
    {
        auto* combo = control<QComboBox>("ComboCurrency");
        const int index = combo->findText(symbol);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

private slots:
    void init()
    {
        startSession();
        // 9:30 on m_today, so dates written by the screen are predictable.
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerCompetitionScreens();
        // The user database setting in TABLE02 is changed before any screen is opened.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
        // Product groups for the group combo, and three competitor products whose TEXT04 display
        // texts fill the product combo.
        for (const char* group : {"Cleaning", "Hygiene"})
            QVERIFY(shared().exec("INSERT INTO MT04 (TEXT01) VALUES (?)", {QString(group)}));
        QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT04) VALUES "
                              "('Shine 2000', 'Brillo Ltd', 'Shine 2000 From: Brillo Ltd'), "
                              "('Seife Extra', 'Müller AG', 'Seife Extra From: Müller AG'), "
                              "('Sheen', 'Acme', 'Sheen From: Acme')"));
    }
    // Undoes init() in reverse order: the session ends while the clock is still pinned.
    void cleanup()
    {
        endSession();
        m_clock.reset();
    }

    void rowsOfTheCompanyNewestEditFirst()
    {
        // The second company's row checks that only rows of the picked company are listed. Its
        // date is newer than both of the first company's rows, so it would lead the list if it
        // leaked in.
        const qint64 acme = addCompany("Acme");
        const qint64 other = addCompany("Other");
        addRow(acme, "2026-01-05", "Old");
        addRow(acme, "2026-06-01", "Newer");
        addRow(other, "2026-07-01", "Not this company");
        open();
        QAbstractItemModelTester tester(control<QTableView>("DBGrid1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen()->windowTitle(), QString("Competition - Acme"));
        // Newest date first: the later of the two rows leads.
        QCOMPARE(grid(), QStringList({DateText::toDisplay({2026, 6, 1}) + "|Cleaning|Newer|1|$ 1",
                                      DateText::toDisplay({2026, 1, 5}) + "|Cleaning|Old|1|$ 1"}));
        QCOMPARE(control<QTableView>("DBGrid1")->model()->headerData(3, Qt::Horizontal).toString(),
                 QString("Units / Annum"));
    }

    void newRowCarriesTheCompanyAndIsStoredByFinish()
    {
        const qint64 acme = addCompany("Acme", "Bob Stone", "West");
        open();
        click("CommandNew");
        // New opens the entry panel in place of the grid. Focus reaches the group combo through
        // the event loop, so QTRY_VERIFY waits for it.
        QVERIFY(control("Frame1")->isVisible());
        QVERIFY(!control("DBGrid1")->isVisible());
        auto* group = control<QComboBox>("DBComboProductGroup");
        QTRY_VERIFY(group->hasFocus());
        QTest::keyClicks(group, "Hyg");
        QCOMPARE(group->currentText(), QString("Hygiene"));
        auto* product = control<QComboBox>("DBComboProduct");
        product->setFocus();
        // "s" alone would still match all three competitor display texts; "se" leaves only one of
        // them.
        QTest::keyClicks(product, "se");
        QCOMPARE(product->currentText(), QString("Seife Extra From: Müller AG"));
        control("NUMBER02")->setFocus();
        QTest::keyClicks(control("NUMBER02"), "120");
        click("CommandEdit");
        QVERIFY(control("DBGrid1")->isVisible());
        // On Finish, the row gets the company key and the clock's day. TEXT05 to TEXT07 are copied
        // from the company's person, division and name, in that order.
        QCOMPARE(stored("SELECT NUMBER01, DATE01, TEXT02, TEXT03, NUMBER02, TEXT05, TEXT06, TEXT07 FROM TABLE10"),
                 QStringList{QString::number(acme) +
                             "|2026-12-13|Hygiene|Seife Extra From: Müller AG|120|Bob Stone|West|Acme"});
        // The competitor activities report lists the row under its company.
        QStringList headings;
        QList<QVariantList> lines;
        QString error;
        // Runs the competitor activities report over the shared database and collects every row it
        // delivers. Each cell is looked up by its heading, not its position.
        QVERIFY2(ReportRunner::forEachRow(
                     ReportCatalog::competitorActivities(), shared(), &headings,
                     [&lines](const QVariantList& cells) {
                         lines << cells;
                         return true;
                     },
                     &error),
                 qPrintable(error));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().at(headings.indexOf("COMPANY")).toString(), QString("Acme"));
        QCOMPARE(lines.first().at(headings.indexOf("SALES PERSON")).toString(), QString("Bob Stone"));
        QCOMPARE(lines.first().at(headings.indexOf("DIVISION")).toString(), QString("West"));
    }

    void newRowLeftEmptyIsNotKept()
    {
        addCompany("Acme");
        open();
        click("CommandNew");
        // A new row finished with nothing entered is dropped. The second new row is left open when
        // the window closes, and it is not stored either.
        click("CommandEdit");
        QVERIFY(grid().isEmpty());
        click("CommandNew");
        screen()->close();
        QCOMPARE(stored("SELECT count(*) FROM TABLE10"), QStringList{"0"});
    }

    void editThenFinishMovesTheRowToTheTopWithToday()
    {
        const qint64 acme = addCompany("Acme");
        addRow(acme, "2026-01-05", "Old");
        addRow(acme, "2026-06-01", "Newer");
        open();
        // The grid is newest first, so row 1 is the older row.
        control<QTableView>("DBGrid1")->selectRow(1);
        click("CommandEdit");
        // Edit puts focus on the units field and already shows the clock's day in the date field.
        // The second CommandEdit click acts as Finish.
        QVERIFY(control("NUMBER02")->hasFocus());
        QCOMPARE(control<QLineEdit>("DATE01")->text(), DateText::toDisplay(m_today));
        click("CommandEdit");
        QCOMPARE(grid().first(), DateText::toDisplay(m_today) + "|Cleaning|Old|1|$ 1");
        // After Finish the edited row carries today's date, so it leads the grid. It also gains
        // the company fields, which addRow left empty, while the untouched row keeps them empty.
        QCOMPARE(stored("SELECT TEXT03, DATE01, TEXT07, TEXT05 FROM TABLE10 ORDER BY DATE01 DESC"),
                 QStringList({"Old|2026-12-13|Acme|Ann Keller", "Newer|2026-06-01||"}));
    }

    void currencySymbolGoesInFront_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("focusedAfterSymbol");
        // Each chosen symbol plus a space goes in front of the current text. Choosing "$" then "£"
        // on "12" gives "$ 12" and then "£ $ 12".
        QTest::newRow("twice on an amount") << "12" << QStringList{"$", "£"} << "£ $ 12" << false;
        // On an empty cost the symbol and its space are the whole text. Focus returns to the cost
        // with the cursor at 2, so the amount can be typed straight after.
        QTest::newRow("on an empty cost") << "" << QStringList{"€"} << "€ " << true;
    }
    void currencySymbolGoesInFront()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, symbols);
        QFETCH(QString, after);
        QFETCH(bool, focusedAfterSymbol);
        addCompany("Acme");
        open();
        click("CommandNew");
        auto* cost = control<QLineEdit>("TEXT04");
        cost->setFocus();
        QTest::keyClicks(cost, before);
        // Focus is moved away before the symbols are chosen, so the focus check proves the screen
        // moves it back to the cost.
        control("NUMBER02")->setFocus();
        for (const QString& s : symbols)
            chooseCurrency(s);
        QCOMPARE(cost->text(), after);
        if (focusedAfterSymbol) {
            QVERIFY(cost->hasFocus());
            QCOMPARE(cost->cursorPosition(), 2);
            QTest::keyClicks(cost, "9.50");
            QCOMPARE(cost->text(), after + "9.50");
        }
        click("CommandEdit");
        // Finish stores exactly the text left in the field.
        QCOMPARE(stored("SELECT TEXT04 FROM TABLE10"), QStringList{cost->text()});
    }

    // Whole numbers, grouped as the user writes them or not, checked at
    // Finish: nothing is said, and no key is lost, while typing.
    void unitsAreCheckedAtFinish_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        // Accepted entries are stored as plain whole numbers, with the Finish day as the date; an
        // emptied field stores an empty value. Refused entries leave the original 40 and its date
        // untouched.
        QTest::newRow("plain") << "1500" << false << "1500|2026-12-13";
        QTest::newRow("grouped") << "1,500" << false << "1500|2026-12-13";
        QTest::newRow("emptied") << "" << false << "|2026-12-13";
        QTest::newRow("a word") << "5x" << true << "40|2026-01-05";
        QTest::newRow("a fraction") << "2.5" << true << "40|2026-01-05";
    }

    void unitsAreCheckedAtFinish()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        const qint64 acme = addCompany("Acme");
        addRow(acme, "2026-01-05", "Old", 40);
        open();
        click("CommandEdit");
        auto* units = control<QLineEdit>("NUMBER02");
        // Select-all then Backspace clears the old 40, so the typed text replaces it completely.
        units->selectAll();
        QTest::keyClick(units, Qt::Key_Backspace);
        QTest::keyClicks(units, typed);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        QCOMPARE(units->text(), typed);
        click("CommandEdit");
        QCOMPARE(MessageBox::shownTexts(), refused ? QStringList{"Please enter a number"} : QStringList());
        // A refused number keeps the panel open with what was typed.
        QCOMPARE(control("Frame1")->isVisible(), refused);
        if (refused) {
            QCOMPARE(units->text(), typed);
            QVERIFY(units->hasFocus());
        }
        // this-> is needed because the fetched QString named stored hides the helper.
        QCOMPARE(this->stored("SELECT NUMBER02, DATE01 FROM TABLE10"), QStringList{stored});
    }

    void toolbarDeleteRemovesTheRowAtOnceAndNothingOnAnEmptyGrid()
    {
        const qint64 acme = addCompany("Acme");
        addCompany("Empty Ltd");
        addRow(acme, "2026-01-05", "Old");
        addRow(acme, "2026-06-01", "Newer");
        open();
        // The toolbar's Delete action is found by object name. It removes the current row without
        // asking.
        QAction* remove = control<QToolBar>("Toolbar1")->findChild<QAction*>("Delete");
        QVERIFY(remove);
        control<QTableView>("DBGrid1")->selectRow(1);
        remove->trigger();
        QVERIFY(MessageBox::shownTexts().isEmpty());
        QCOMPARE(stored("SELECT TEXT03 FROM TABLE10"), QStringList{"Newer"});

        // Switches the company screen to the company without activities and reloads this screen
        // for it. Delete on the empty grid then removes nothing and shows nothing.
        QVERIFY(companies()->pickCompany(
            shared().scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Empty Ltd'").toLongLong()));
        QString error;
        QVERIFY2(screen()->Load(&error), qPrintable(error));
        QVERIFY(grid().isEmpty());
        remove->trigger();
        QVERIFY(MessageBox::shownTexts().isEmpty());
        QCOMPARE(stored("SELECT TEXT03 FROM TABLE10"), QStringList{"Newer"});
    }

    void pickerMovesByKeyBetweenCompaniesOfOneName()
    {
        const qint64 first = addCompany("Acme");
        // Two companies share one name, so only the key tells them apart.
        const qint64 second = addCompany("Acme");
        QVERIFY(second != first);
        addRow(first, "2026-01-05", "First's");
        addRow(second, "2026-01-05", "Second's");
        open();
        auto* picker = control<QComboBox>("DBComboSelect");
        QCOMPARE(picker->count(), 2);
        RecordSet* list = companies()->companies();
        const int keyColumn = list->columnIndex("AUTONUMBER");
        // Positions 1, 0, 1 move the picker both ways. The expected key is read from the company
        // record set at the same position, so the picker must follow records, not names.
        for (int position : {1, 0, 1}) {
            const qint64 key = list->valueAt(position, keyColumn).toLongLong();
            picker->setCurrentIndex(position);
            // Emitted by hand, as in chooseCurrency, because setCurrentIndex does not emit
            // activated.
            emit picker->activated(position);
            QCOMPARE(companies()->companyKey(), key);
            QCOMPARE(screen()->companyKey(), key);
            QCOMPARE(grid().size(), 1);
            // Section 2 is the product column, which shows whose row is listed.
            QCOMPARE(grid().first().section('|', 2, 2), QString(key == first ? "First's" : "Second's"));
        }
    }
};

QTEST_MAIN(TestFormCompetitors)
#include "tst_formcompetitors.moc"
