// The price list screen as a user drives it from the main menu: typing,
// searching, the import of the home folder's workbook, deleting one or all
// listed products, the attached document and the export, with the table
// and the written workbook checked afterwards.
#include "PriceFixture.h"
#include "ScreenDriver.h"
#include "SheetXml.h"
#include "office/Desktop.h"
#include "office/WorkbookReader.h"
#include "prices/FormPriceList.h"
#include "prices/FormPriceListDelete.h"
#include "prices/PriceList.h"
#include "prices/PricesModule.h"
#include "shell/FileDialog.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Drives the price list screen from the menu command. RecordingDesktop collects the URLs handed to
// the desktop instead of opening them, and the hand-off that installs it lives only from init to
// cleanup.
class TestFormPriceList : public QObject, ScreenDriver
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    // Kept in an optional so that init can build it and cleanup can destroy it. cleanup resets it
    // only after endSession, so the recording desktop stays in place while the session ends.
    std::optional<ScopedDesktopHandOff> m_handOff;

    // Registry lookup on each call, so it always gives the currently loaded price list screen.
    FormPriceList* screen() { return ScreenRegistry::instance().screenAs<FormPriceList>("FormPriceList"); }
    QWidget* drivenScreen() override { return screen(); }
    // The shared database that holds the price list rows in TABLE13.
    Database& shared() { return *Databases::shared(); }

    // Runs the menu command, then waits until the screen is both exposed and active. Key clicks
    // sent before activation could land elsewhere.
    void open()
    {
        QVERIFY(ScreenRegistry::instance().run("ShowPriceList"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        screen()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen()));
    }
    // Clicking Delete shows the screen's delete dialog. The named button is clicked inside it, and
    // the dialog must be hidden afterwards. Any yes/no answer must be queued with m_boxes->expect
    // before the call.
    void clickInDeleteDialog(const char* name)
    {
        click("CommandDelete");
        FormPriceListDelete* dialog = screen()->deleteDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Delete"));
        click(dialog, name);
        QVERIFY(!dialog->isVisible());
    }
    // Lists the first three grid columns joined with '|', leaving the notes out. An empty currency
    // and price give "Beta||".
    QStringList grid()
    {
        QStringList lines;
        QAbstractItemModel* model = control<QTableView>("DBGrid1")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join('|');
        }
        return lines;
    }
    // Runs SQL straight on the shared connection, bypassing the screen, and joins each row's
    // columns with '|'. A failed query gives an empty list, because next() then returns false. By
    // default it lists the product names in order.
    QStringList stored(const QString& sql = "SELECT TEXT01 FROM TABLE13 ORDER BY TEXT01")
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
    // The click must clear the box, whether it shows the placeholder or an earlier search. Then
    // the text is typed and Return starts the search.
    void searchFor(const QString& text)
    {
        auto* search = control<QLineEdit>("TextSearch");
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(search->text(), QString());
        QTest::keyClicks(search, text);
        QTest::keyClick(search, Qt::Key_Return);
    }
private slots:
    // Clears any leftover file dialog script and the URLs recorded by the previous test, so each
    // test sees only its own.
    void init()
    {
        startSession();
        FileDialog::clearScript();
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        StartUp::registerShellScreens();
        registerPriceScreens();
    }
    // Undoes init in reverse order.
    void cleanup()
    {
        endSession();
        m_handOff.reset();
    }

    void typedProductIsStoredAndListedByProduct()
    {
        // TEXT01 is the product, TEXT03 the currency and TEXT02 the price, stored as text.
        QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01, TEXT03, TEXT02) VALUES ('Zinc', 'R', '4.00')"));
        open();
        QCOMPARE(screen()->windowTitle(), QString("Price List"));
        // Checks the grid's model for consistency throughout the rest of the test.
        QAbstractItemModelTester tester(control<QTableView>("DBGrid1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList headings;
        for (int c = 0; c < 4; ++c)
            headings << control<QTableView>("DBGrid1")->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"PRODUCT", "CURRENCY", "PRICE PER UNIT", "NOTES"}));
        // All four columns fit the grid: none is cut off behind a scroll bar.
        auto* view = control<QTableView>("DBGrid1");
        // QTRY, because the columns are laid out only after the screen has settled.
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
        // At least 80 pixels must remain for the notes column past its start.
        QVERIFY(view->horizontalHeader()->sectionViewportPosition(3) + 80 <= view->viewport()->width());
        click("CommandNew");
        typeInto("TEXT01", "anvil");
        typeInto("TEXT03", "$");
        typeInto("TEXT02", "12.5");
        typeInto("MEMO01", "heavy");
        // Enter in the notes keeps them on one line.
        QTest::keyClick(control("MEMO01"), Qt::Key_Return);
        QTest::keyClicks(control("MEMO01"), " iron");
        // Pasted lines are joined.
        QGuiApplication::clipboard()->setText("\ncast\nsteel");
        QTest::keyClick(control("MEMO01"), Qt::Key_V, Qt::ControlModifier);
        click("CommandReset");
        // A price typed on the screen keeps its form.
        QCOMPARE(grid(), QStringList({"anvil|$|12.5", "Zinc|R|4.00"}));
        QCOMPARE(stored("SELECT MEMO01 FROM TABLE13 WHERE TEXT01 = 'anvil'"), QStringList{"heavy iron cast steel"});
    }

    void searchFindsTheTextLiterallyAndResetListsAll()
    {
        // Bound values carry the quote and the percent sign without escaping.
        for (const char* p : {"Deal 50%_off", "Deal 50 percent off", "O'Neil Soap"})
            QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01) VALUES (?)", {QString(p)}));
        open();
        QCOMPARE(control<QLineEdit>("TextSearch")->text(), QString("Search For..."));
        // As a LIKE pattern, "50%_off" would also match "Deal 50 percent off". One row back shows
        // that % and _ are taken literally.
        searchFor("50%_off");
        QCOMPARE(grid(), QStringList({"Deal 50%_off||"}));
        // Lower case finds the capitalised name, and the apostrophe needs no escaping.
        searchFor("o'neil");
        QCOMPARE(grid(), QStringList({"O'Neil Soap||"}));
        click("CommandReset");
        QCOMPARE(grid().size(), 3);
    }

    void importFormatsThePricesAndListsThem()
    {
        QString error;
        // Writes typed cells: numbers, numeric text, non-numeric text, a null currency, and a last
        // row that repeats the first.
        QVERIFY2(writePriceWorkbook(m_home->file("Prices.xlsx"), {"PRODUCT", "CURRENCY", "PRICE", "NOTES"},
                                    {{"Widget", "R", 12.5, "blue"},
                                     {"Gadget", "$", "12.5", QVariant()},
                                     {"Credit", "R", -3.5, QVariant()},
                                     {"Custom", QVariant(), "on request", QVariant()},
                                     {"Widget", "R", 12.5, "blue"}},
                                    &error),
                 qPrintable(error));
        open();
        m_boxes->expect(MessageBox::No);
        click("CommandImport");
        // The question names the full path of the home folder's workbook.
        QCOMPARE(MessageBox::lastText(),
                 QString("Do you want to edit or import the spreadsheet %1 ?").arg(m_home->file("Prices.xlsx")));
        QVERIFY(MessageBox::lastAskedYesNo());
        // Answering No imports nothing.
        QVERIFY(grid().isEmpty());
        m_boxes->expect(MessageBox::Yes);
        click("CommandImport");
        QCOMPARE(MessageBox::shownTexts().size(), 2);
        // 12.5, "12.5" and -3.5 all become two-decimal text, while "on request" is kept as
        // written. Five workbook rows give four products, so the repeated row was dropped.
        QCOMPARE(grid(), QStringList({"Credit|R|-3.50", "Custom||on request", "Gadget|$|12.50", "Widget|R|12.50"}));
        // Importing the same workbook again adds every product again.
        m_boxes->expect(MessageBox::Yes);
        click("CommandImport");
        // 4 + 4 = 8. Repeats within one workbook collapse, but rows already stored are not matched
        // against.
        QCOMPARE(stored("SELECT count(*) FROM TABLE13"), QStringList{"8"});
    }

    void refusedImportSaysWhyAndAddsNothing()
    {
        QString error;
        // Heads the price column COST, so the required PRICE heading is missing.
        QVERIFY(writePriceWorkbook(m_home->file("Prices.xlsx"), {"PRODUCT", "CURRENCY", "COST", "NOTES"},
                                   {{"Widget", "R", 1.0, QVariant()}}, &error));
        open();
        m_boxes->expect(MessageBox::Yes);
        click("CommandImport");
        QVERIFY2(MessageBox::lastText().startsWith("There was an error importing the price list."),
                 qPrintable(MessageBox::lastText()));
        QVERIFY2(MessageBox::lastText().contains("no column headed \"PRICE\""), qPrintable(MessageBox::lastText()));
        // A refused import leaves TABLE13 empty.
        QCOMPARE(stored(), QStringList());
    }

    void deleteThisRecordAsksFirst()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01) VALUES ('Alpha'), ('Beta')"));
        open();
        // Row 1 is the second product in the listed order.
        control<QTableView>("DBGrid1")->selectRow(1);
        m_boxes->expect(MessageBox::No);
        clickInDeleteDialog("CommandThis");
        QCOMPARE(MessageBox::lastText(), QString("Are you sure toy want to delete Beta?"));
        QVERIFY(MessageBox::lastAskedYesNo());
        // Answering No keeps both rows.
        QCOMPARE(stored(), QStringList({"Alpha", "Beta"}));
        m_boxes->expect(MessageBox::Yes);
        clickInDeleteDialog("CommandThis");
        QCOMPARE(stored(), QStringList({"Alpha"}));
        QCOMPARE(grid(), QStringList({"Alpha||"}));
    }

    void deleteAllAfterASearchThenResetRemovesOnlyTheFoundRows()
    {
        QVERIFY(shared().exec(
            "INSERT INTO TABLE13 (TEXT01) VALUES ('Red pen'), ('Blue pen'), ('Red ink'), ('Paper'), ('Stapler')"));
        open();
        // Matches the two "pen" products out of five.
        searchFor("pen");
        QCOMPARE(grid().size(), 2);
        m_boxes->expect(MessageBox::No);
        clickInDeleteDialog("CommandAll");
        QCOMPARE(MessageBox::lastText(), QString("Are you sure toy want to delete all records on the price list?"));
        QVERIFY(MessageBox::lastAskedYesNo());
        // Answering No deletes none of the five.
        QCOMPARE(stored().size(), 5);
        m_boxes->expect(MessageBox::Yes);
        clickInDeleteDialog("CommandAll");
        // After Reset the grid lists every remaining row. Only the two found rows are gone.
        click("CommandReset");
        QCOMPARE(stored(), QStringList({"Paper", "Red ink", "Stapler"}));
        QCOMPARE(grid(), QStringList({"Paper||", "Red ink||", "Stapler||"}));
    }

    void documentIsAttachedViewedOrSaidMissing()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01) VALUES ('Widget')"));
        open();
        // The document buttons stay hidden until the product has a document.
        QVERIFY(!control("CommandView")->isVisible());
        QVERIFY(!control("Image1")->isVisible());
        const QString text = m_home->file("spec.txt");
        QVERIFY(TestHome::writeFile(text, "Widget, 40 mm"));
        // The scripted dialog returns this path to the next file dialog the screen opens.
        FileDialog::setNextFileName(text);
        click("CommandAdd");
        // The attached path is written into TEXT04.
        QCOMPARE(control<QLineEdit>("TEXT04")->text(), text);
        QVERIFY(control("CommandView")->isVisible());
        click("CommandView");
        // A text document is shown in the screen's own FormWeb viewer, titled with the product.
        QWidget* viewer = screen()->findChild<QWidget*>("FormWeb");
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QString("Widget"));
        QCOMPARE(control<QPlainTextEdit>(viewer, "TextView")->toPlainText(), QString("Widget, 40 mm"));
        viewer->close();
        click("CommandReset");
        // Reset relists from the table, proving the path was stored.
        QCOMPARE(stored("SELECT TEXT04 FROM TABLE13"), QStringList{text});

        // Other types go to the desktop.
        const QString sheet = m_home->file("spec.xlsx");
        QVERIFY(TestHome::writeFile(sheet, "PK"));
        // Changes the row behind the screen's back, so the following Reset rereads it.
        QVERIFY(shared().exec("UPDATE TABLE13 SET TEXT04 = ?", {sheet}));
        click("CommandReset");
        click("CommandView");
        // The spreadsheet goes to the recording desktop as a local file URL, not to the viewer.
        QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(sheet)});

        QVERIFY(QFile::remove(sheet));
        click("CommandView");
        // Once the file is deleted, the stored path is reported missing.
        QCOMPARE(MessageBox::lastText(), QString("The document %1 cannot be found.").arg(sheet));
    }

    void viewWithoutADocumentOffersToAttachOne()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01) VALUES ('Widget')"));
        open();
        // The document buttons are hidden; View is still reached by its key.
        m_boxes->expect(MessageBox::No);
        // QAbstractButton::click works on a hidden button, where a mouse click would not.
        screen()->findChild<QPushButton*>("CommandView")->click();
        QCOMPARE(MessageBox::lastText(),
                 QString("There are no documents attached to Widget. Do you want to attach a document?"));
        const QString picture = m_home->file("widget.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        m_boxes->expect(MessageBox::Yes);
        // The Yes answer and the file name are both queued before the click that uses them.
        FileDialog::setNextFileName(picture);
        screen()->findChild<QPushButton*>("CommandView")->click();
        QCOMPARE(control<QLineEdit>("TEXT04")->text(), picture);
        QVERIFY(control("CommandView")->isVisible());
        click("CommandView");
        QWidget* viewer = screen()->findChild<QWidget*>("FormWeb");
        QVERIFY(viewer && viewer->isVisible());
        // An image opens in the viewer's image label at its own 8 by 8 size.
        QCOMPARE(control<QLabel>(viewer, "ImageView")->pixmap().size(), QSize(8, 8));
    }

    void excelWritesEveryProductWithTwoDecimalPrices()
    {
        // The product "3.10" looks like a number and the price "on request" is not one; both test
        // how each cell is typed.
        QVERIFY(shared().exec("INSERT INTO TABLE13 (TEXT01, TEXT03, TEXT02, MEMO01) VALUES ('widget', 'R', '12.50', "
                              "'blue'), ('Anvil', '$', 'on request', NULL), ('3.10', 'R', '-3.50', 'x')"));
        open();
        click("CommandExcel");
        // No box may appear; if one does, its text is printed.
        QVERIFY2(MessageBox::shownTexts().isEmpty(), qPrintable(MessageBox::lastText()));
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString path = m_desktop.opened.first().toLocalFile();
        // The report name ends in six digits, the first of them not zero.
        QVERIFY2(QRegularExpression(R"(/Temp/Tavrel Report [1-9]\d{5}\.xlsx$)").match(path).hasMatch(),
                 qPrintable(path));
        SheetXml xml;
        QString error;
        QVERIFY2(xml.load(path, &error), qPrintable(error));
        QCOMPARE(QStringList({xml.text("A1"), xml.text("B1"), xml.text("C1"), xml.text("D1")}),
                 QStringList({"PRODUCT", "CURRENCY", "PRICE", "NOTES"}));
        QVERIFY(xml.isBold("A1"));
        // The filter covers the heading row and the three products.
        QCOMPARE(xml.filterRef, QString("A1:D4"));
        // Sorted without regard to case: "3.10", then "Anvil", then "widget".
        QCOMPARE(QStringList({xml.text("A2"), xml.text("A3"), xml.text("A4")}),
                 QStringList({"3.10", "Anvil", "widget"}));
        // A product is written as text even when it looks numeric.
        QVERIFY(xml.isText("A2"));
        // The price text "-3.50" goes in as the number -3.5, shown with the "0.00" format.
        QVERIFY(xml.isNumber("C2"));
        QCOMPARE(xml.text("C2").toDouble(), -3.5);
        QCOMPARE(xml.numberFormat("C2"), QString("0.00"));
        QVERIFY(xml.isText("C3"));
        QCOMPARE(xml.text("C3"), QString("on request"));
        // Column widths are in spreadsheet character units and are compared within a small
        // tolerance.
        QVERIFY2(qAbs(xml.width(1) - 25.71) < 0.01, qPrintable(QString::number(xml.width(1))));
        QVERIFY2(qAbs(xml.width(2) - 11.57) < 0.02, qPrintable(QString::number(xml.width(2))));
    }

    void failedExportIsShown()
    {
        open();
        // Temp cannot be made: a file stands in its place.
        QDir(m_home->file("Temp")).removeRecursively();
        QVERIFY(TestHome::writeFile(m_home->file("Temp"), "not a folder"));
        click("CommandExcel");
        // A single box reports the failure, and nothing reaches the desktop.
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY(m_desktop.opened.isEmpty());
    }
};

QTEST_MAIN(TestFormPriceList)
#include "tst_formpricelist.moc"
