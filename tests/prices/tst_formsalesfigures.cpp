// The sales import screen and the sales figures of the company screen's
// current company, driven as a user does: choosing the workbook, picking
// the sheet and columns offered, importing, F8, the chart and the export.
#include "RealMessageBoxes.h"
#include "ScreenDriver.h"
#include "SheetXml.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "office/Desktop.h"
#include "prices/FormSales.h"
#include "prices/FormSalesFigures.h"
#include "prices/PricesModule.h"
#include "shell/FileDialog.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/UserSettings.h"

#include <QAbstractItemModelTester>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Drives the sales import screen, then the figures screen that F8 opens from the companies screen.
// init fixes the clock, so the months charted are the same on every run. Desktop hand-offs are
// recorded, as on the price list screen.
class TestFormSalesFigures : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;
    // Collects the URLs the screens hand to the desktop.
    RecordingDesktop m_desktop;
    // Optional so it can be installed in init and removed in cleanup, after endSession.
    std::optional<ScopedDesktopHandOff> m_handOff;

    FormSalesFigures* screen() { return ScreenRegistry::instance().screenAs<FormSalesFigures>("FormSalesFigures"); }
    FormSales* importScreen() { return ScreenRegistry::instance().screenAs<FormSales>("FormSales"); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }

    // TEXT02 is the account number that the sales rows are matched on.
    void addCompany(const QString& name, const QString& account)
    {
        QVERIFY(
            shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT02) VALUES (?, 'Company', ?)", {name, account}));
    }
    // Picks an item by its exact text. setCurrentIndex does not emit activated, which is why the
    // chart tests emit it themselves.
    void pick(QWidget* in, const char* name, const QString& text)
    {
        auto* combo = control<QComboBox>(in, name);
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
    }
    // Imports a fresh copy of a fixture workbook through the import screen. It browses to the
    // copy, picks the Figures sheet and the Invoice Date column, types the account heading,
    // imports, and closes the screen.
    void importSales(const QString& fixture, const QString& account = "Account No")
    {
        QVERIFY(ScreenRegistry::instance().run("ShowImportSales"));
        FormSales* form = importScreen();
        QVERIFY(form && QTest::qWaitForWindowExposed(form));
        const QString path = m_home->file(QFileInfo(fixture).fileName());
        // QFile::copy does not overwrite an existing file, so any copy left behind is removed
        // first.
        QFile::remove(path);
        QVERIFY(QFile::copy(TestHome::dataFile(fixture), path));
        FileDialog::setNextFileName(path);
        click(form, "CommandBrowse");
        QCOMPARE(control<QLineEdit>(form, "TextPath")->text(), path);
        pick(form, "TextSheet", "Figures");
        pick(form, "TextDate", "Invoice Date");
        auto* ac = control<QComboBox>(form, "TextAC");
        ac->setFocus();
        // Selecting the text first makes the typed heading replace what the combo shows instead of
        // adding to it.
        ac->lineEdit()->selectAll();
        QTest::keyClicks(ac, account);
        click(form, "CommandImport");
        form->close();
    }
    // F8 on the company combo opens the figures of the company currently shown.
    void openFigures()
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F8);
    }
    // Gives account|date|first amount for each grid row.
    QStringList grid()
    {
        QStringList lines;
        QAbstractItemModel* model = control<QTableView>(screen(), "DBGrid1")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join('|');
        }
        return lines;
    }
    // Returns the first bar set's values. A chart without exactly one series, or whose series is
    // not a bar series, gives an empty list.
    QList<double> chartValues()
    {
        QChart* chart = screen()->chartView()->chart();
        if (chart->series().size() != 1)
            return {};
        auto* bars = qobject_cast<QBarSeries*>(chart->series().first());
        QList<double> values;
        for (int i = 0; bars && i < bars->barSets().first()->count(); ++i)
            values << bars->barSets().first()->at(i);
        return values;
    }

private slots:
    void init()
    {
        startSession();
        m_clock.emplace(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        FileDialog::clearScript();
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerPriceScreens();
        // Sets the user's TEXT03 before any screen opens, so every test starts from the same
        // setting.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }
    // Removes what init installed, in the reverse order.
    void cleanup()
    {
        endSession();
        m_handOff.reset();
        m_clock.reset();
    }

    void importOffersSheetsAndHeadingsAndKeepsTheSettings()
    {
        importSales("sales_figures.xls");
        // A clean workbook yields the success message alone.
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Sales figures have been imported successfully"});
        UserSettings settings(Databases::user());
        // The import's choices were saved to the user's settings.
        QVERIFY(settings.load());
        QCOMPARE(settings.salesSheet(), QString("Figures"));
        QCOMPARE(settings.salesDateColumn(), QString("Invoice Date"));
        QCOMPARE(settings.salesAccountColumn(), QString("Account No"));
        QCOMPARE(settings.salesWorkbook(), m_home->file("sales_figures.xls"));
        QCOMPARE(Databases::user()->scalar("SELECT count(*) FROM SALES").toInt(), 6);

        // Opened again, the screen shows what was kept and offers the headings.
        QVERIFY(ScreenRegistry::instance().run("ShowImportSales"));
        auto* date = control<QComboBox>(importScreen(), "TextDate");
        QCOMPARE(date->currentText(), QString("Invoice Date"));
        QStringList offered;
        for (int i = 0; i < date->count(); ++i)
            offered << date->itemText(i);
        // Every heading is offered as it stands in the workbook, quotes and brackets included, in
        // the order the export writes them.
        QCOMPARE(offered, QStringList({"Account No", "Invoice Date", "Amount \"R\"", "[x]", "F5", "Units", "units_7"}));
        // Enabled, because all fields are filled from the saved settings.
        QVERIFY(control<QPushButton>(importScreen(), "CommandImport")->isEnabled());
    }

    // A text among the amounts leaves them numbers, errors among the margins
    // leave the rest of the sheet, and the user is told how many cells were
    // left out and which came first.
    void cellsImportedEmptyAreReported()
    {
        addCompany("Acme", "1001");
        importSales("sales_odd.xlsx");
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{"Sales figures have been imported successfully\n\n3 cells were imported empty, the first "
                             "in row 3, column Margin, which holds the spreadsheet error #DIV/0!."});
        openFigures();
        QVERIFY(control(screen(), "FrameChart")->isVisible());
        auto* column = control<QComboBox>(screen(), "ComboChartColumn");
        // Selecting by index does not emit activated, so the signal is sent the way a user's
        // choice would send it.
        pick(screen(), "ComboChartColumn", "Amount");
        emit column->activated(column->currentIndex());
        // The last month's bar still adds up the numeric amounts, despite the text among them.
        QCOMPARE(chartValues().last(), 30.5);
    }

    void openHandsTheWorkbookToTheDesktop()
    {
        importSales("sales_figures.xlsx");
        QVERIFY(ScreenRegistry::instance().run("ShowImportSales"));
        click(importScreen(), "CommandOpen");
        // CommandOpen hands the remembered workbook, not a copy, to the desktop.
        QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(m_home->file("sales_figures.xlsx"))});
    }

    void emptyFieldsAreRefused()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowImportSales"));
        FormSales* form = importScreen();
        // With empty fields the button is disabled, so Import is called directly to reach its own
        // check.
        QVERIFY(!control<QPushButton>(form, "CommandImport")->isEnabled());
        form->Import();
        QCOMPARE(MessageBox::lastText(), QString("You must complete all fields!"));
    }

    void figuresOfTheCompanyNewestFirstWithTheMonthlyChart()
    {
        addCompany("Acme", "1001");
        // This account is stored in lower case, while the sales rows write it in upper case.
        addCompany("Bolt", "a-7");
        importSales("sales_figures.xlsx");
        openFigures();
        QVERIFY(ScreenRegistry::instance().isVisible("FormSalesFigures"));
        QAbstractItemModelTester tester(control<QTableView>(screen(), "DBGrid1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen()->windowTitle(), QString("Sales - Acme"));
        // Builds dates in the display format from DateText, so the expected rows do not depend on
        // a hard-coded date style.
        auto d = [](int y, int m, int day) { return DateText::toDisplay(QDate(y, m, day)); };
        // Newest first. The 2024-02-01 row still appears in the grid, although it falls before the
        // chart's months.
        QCOMPARE(grid(), QStringList({"1001|" + d(2026, 3, 15) + "|100.5", "1001|" + d(2026, 3, 1) + "|0.5",
                                      "1001|" + d(2026, 1, 2) + "|20", "1001|" + d(2024, 4, 30) + "|1",
                                      "1001|" + d(2024, 2, 1) + "|5"}));
        QVERIFY(control(screen(), "FrameChart")->isVisible());
        auto* column = control<QComboBox>(screen(), "ComboChartColumn");
        QCOMPARE(column->currentText(), QString("Units"));
        // April 2024 to March 2026: units 2 (Apr 2024), 4 (Jan 2026), 3 + 1 (Mar 2026).
        QList<double> units(24, 0);
        units[0] = 2;
        units[21] = 4;
        units[23] = 4;
        QCOMPARE(chartValues(), units);
        // The months named under the bars carry their year and fit whole
        // side by side at the screen's size, also once it is made narrower.
        for (int width : {screen()->width(), screen()->minimumSizeHint().width()}) {
            screen()->resize(width, screen()->height());
            // Gives the chart time to lay out again at the new width.
            QTest::qWait(50);
            auto* months = qobject_cast<QCategoryAxis*>(screen()->chartView()->chart()->axes(Qt::Horizontal).first());
            QVERIFY(months);
            const QStringList names = months->categoriesLabels();
            QVERIFY(!names.isEmpty());
            QCOMPARE(names.last(), QString("Mar 2026"));
            const QFontMetrics metrics(months->labelsFont());
            int widest = 0;
            for (const QString& name : names) {
                QVERIFY2(QRegularExpression("^[A-Z][a-z]{2} \\d{4}$").match(name).hasMatch(), qPrintable(name));
                widest = qMax(widest, metrics.horizontalAdvance(name));
            }
            // Each category gets an equal share of the plot width. The widest label must fit in
            // that share.
            const qreal room = screen()->chartView()->chart()->plotArea().width() / names.size();
            QVERIFY2(widest <= room, qPrintable(QString("%1 > %2 at %3").arg(widest).arg(room).arg(width)));
        }

        pick(screen(), "ComboChartColumn", "Amount \"R\"");
        emit column->activated(column->currentIndex());
        QList<double> amounts(24, 0);
        amounts[0] = 1;
        amounts[21] = 20;
        // March 2026's amounts add up as 100.5 + 0.5 = 101. February 2024's 5 lies before the
        // first charted month.
        amounts[23] = 101;
        QCOMPARE(chartValues(), amounts);
        UserSettings settings(Databases::user());
        QVERIFY(settings.load());
        // The chosen column is saved for the next time the screen opens.
        QCOMPARE(settings.salesChartColumn(), QString("Amount \"R\""));

        // The other company, its account typed in another case.
        auto* select = control<QComboBox>(screen(), "DBComboSelect");
        select->setFocus();
        select->lineEdit()->selectAll();
        QTest::keyClicks(select, "Bolt");
        QTest::keyClick(select, Qt::Key_Return);
        // The lower-case account on the company still finds the upper-case sales row. QTRY waits
        // for the grid to reload.
        QTRY_COMPARE(grid(), QStringList({"A-7|" + DateText::toDisplay(QDate(2025, 12, 31)) + "|7.25"}));
        // The chosen column is kept when switching companies.
        QCOMPARE(column->currentText(), QString("Amount \"R\""));
        QCOMPARE(chartValues().last(), 7.25);
    }

    void excelWritesTheCompanysRows()
    {
        addCompany("Acme", "1001");
        importSales("sales_figures.xls");
        openFigures();
        click(screen(), "CommandExcel");
        // Exactly one box is shown; any other count prints the last text.
        QVERIFY2(MessageBox::shownTexts().size() == 1, qPrintable(MessageBox::lastText()));
        QCOMPARE(m_desktop.opened.size(), 1);
        SheetXml xml;
        QString error;
        QVERIFY2(xml.load(m_desktop.opened.first().toLocalFile(), &error), qPrintable(error));
        QCOMPARE(QStringList({xml.text("A1"), xml.text("B1"), xml.text("C1"), xml.text("E1")}),
                 QStringList({"Account No", "Invoice Date", "Amount \"R\"", "F5"}));
        QCOMPARE(xml.text("A2"), QString("1001"));
        // The account is written as text and the amount as a number.
        QVERIFY(xml.isText("A2"));
        QVERIFY(xml.isNumber("C2"));
        QCOMPARE(xml.text("C2").toDouble(), 100.5);
        QCOMPARE(xml.text("A6"), QString("1001"));
        QVERIFY(xml.text("A7").isEmpty());
        // Seven columns, one per heading, and five data rows under the heading row.
        QCOMPARE(xml.filterRef, QString("A1:G6"));
    }

    void misspeltAccountColumnSendsTheUserBackToTheCompanies()
    {
        addCompany("Acme", "1001");
        importSales("sales_figures.xls");
        // Points the user's account column setting at a heading that the SALES table does not
        // have.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT09 = 'Acount No'"));
        openFigures();
        QCOMPARE(MessageBox::lastText(), QString("Your sales figures have not been imported correctly."));
        // The companies screen comes back only after the box is closed, so the check waits.
        QTRY_VERIFY(ScreenRegistry::instance().isVisible("FormCompanies"));
    }

    // A new user has imported nothing: the box runs its own loop while the
    // screen it belongs to is being left, which once deleted the box under
    // itself and ended the program.
    void f8WithoutFiguresTellsTheUserThenShowsTheCompanies()
    {
        addCompany("Acme", "1001");
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        // Real boxes are shown here in place of the scripted answers, and their texts are
        // recorded.
        RealMessageBoxes boxes;
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F8);
        QCOMPARE(boxes.texts(), QStringList{"Your sales figures have not been imported correctly."});
        QVERIFY(ScreenRegistry::instance().isVisible("FormCompanies"));
        // The figures screen is not left loaded.
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormSalesFigures"));
        // Lets any pending events run before checking that the companies screen is still shown.
        QTest::qWait(50);
        QVERIFY(companies()->isVisible());
    }

    void chartIsHiddenWithoutANumericColumn()
    {
        addCompany("Acme", "1001");
        importSales("sales_figures.xls");
        // Rebuilds SALES with only the account, the date and the "[x]" column, so no numeric
        // column remains.
        QVERIFY(
            Databases::user()->exec("CREATE TABLE S2 AS SELECT \"Account No\", \"Invoice Date\", \"[x]\" FROM SALES"));
        QVERIFY(Databases::user()->exec("DROP TABLE SALES"));
        QVERIFY(Databases::user()->exec("ALTER TABLE S2 RENAME TO SALES"));
        openFigures();
        QVERIFY(ScreenRegistry::instance().isVisible("FormSalesFigures"));
        // The grid still lists the company's five rows.
        QCOMPARE(grid().size(), 5);
        QVERIFY(!control(screen(), "FrameChart")->isVisible());
    }
};

QTEST_MAIN(TestFormSalesFigures)
#include "tst_formsalesfigures.moc"
