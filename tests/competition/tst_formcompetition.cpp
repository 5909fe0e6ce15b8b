// The competitor products screen as a user drives it from the main menu:
// typing, searching, saving, deleting, and the import of the home folder's
// workbook, with the table and the workbook checked afterwards.
#include "ScreenDriver.h"
#include "SheetXml.h"
#include "competition/CompetitionModule.h"
#include "competition/CompetitionTexts.h"
#include "competition/CompetitorProducts.h"
#include "competition/FormCompetition.h"
#include "office/Desktop.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookWriter.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/RecordSet.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Qt Test fixture for the competitor products screen. Each private slot is one test case that Qt
// runs between init() and cleanup(). The inherited control(), click() and typeInto() helpers are
// called with the object names of the screen's children, and drivenScreen() is overridden to
// return this screen.
class TestFormCompetition : public QObject, ScreenDriver
{
    Q_OBJECT

    RecordingDesktop m_desktop;
    // Emplaced in init() and reset in cleanup(), so desktop hand-off goes to m_desktop only while
    // a test runs. m_desktop records each URL it is asked to open in opened, and reports its
    // failure text when that is set.
    std::optional<ScopedDesktopHandOff> m_handOff;

    // Looked up by name on every call rather than cached, so each test sees the instance
    // registered in its own session.
    FormCompetition* screen() { return ScreenRegistry::instance().screenAs<FormCompetition>("FormCompetition"); }
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }
    // Source of the import, kept in the test home folder. Tests write, copy, lock or make it
    // read-only before they import it.
    QString workbook() const { return m_home->file("Competition.xlsx"); }

    void open()
    {
        // The screen is started through the same registry entry the menu uses. The test then waits
        // until the window is exposed and active, because the QTest key and mouse events that
        // follow go to the active window.
        QVERIFY(ScreenRegistry::instance().run("ShowCompetition"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        screen()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen()));
    }
    QStringList grid()
    {
        QStringList lines;
        // Only the first three model columns are read, in display order, one "a|b|c" line per row.
        // A row stored with TEXT01 = product, TEXT02 = competitor and TEXT03 = equivalent shows as
        // "competitor|product|equivalent".
        QAbstractItemModel* model = control<QTableView>("DBGrid1")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join('|');
        }
        return lines;
    }
    // The default query reads rows in insertion order (rowid) and joins each row's cells with '|',
    // a NULL giving an empty cell. TEXT04 is the display text the screen builds on save,
    // "<product> From: <competitor>".
    QStringList stored(const QString& sql = "SELECT TEXT01, TEXT02, TEXT03, TEXT04 FROM TABLE11 ORDER BY rowid")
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
    // SHA-256 of the whole file, or an empty array if it cannot be opened. Comparing the digests
    // before and after shows the workbook's bytes were left alone.
    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    // Builds tab-separated text with CRLF line ends: the heading row from
    // CompetitorProducts::headings(), then one line per row. For example, one three-cell row gives
    // two lines. The text goes to a sheet named COMPETITION. On failure the writer's error is
    // logged and false is returned, so the caller's QVERIFY fails.
    bool writeWorkbook(const QList<QStringList>& rows)
    {
        QString text = CompetitorProducts::headings().join('\t') + "\r\n";
        for (const QStringList& row : rows)
            text += row.join('\t') + "\r\n";
        SheetLayout layout;
        layout.sheetName = "COMPETITION";
        QString error;
        const bool ok = WorkbookWriter::writeTable(workbook(), text, layout, "COMPETITION", &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
    // The first click only opens the Frame1 confirmation panel, which hides the entry fields and
    // names the workbook. The second click confirms the import and restores the fields. Callers
    // check the messages and the table afterwards.
    void runImport()
    {
        click("CommandImport");
        QVERIFY(control("Frame1")->isVisible());
        QVERIFY(!control("TextProduct")->isVisible());
        QCOMPARE(control<QLabel>("LabelImport")->text(), CompetitionTexts::importChoice(workbook()));
        click("CommandImport2");
        QVERIFY(!control("Frame1")->isVisible());
        QVERIFY(control("TextProduct")->isVisible());
    }

private slots:
    // A fresh session is started before the hand-off and registrations. opened is cleared because
    // m_desktop is a member that lives across all test cases. The shell and competition screens
    // are registered so that run("ShowCompetition") can find them.
    void init()
    {
        startSession();
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        StartUp::registerShellScreens();
        registerCompetitionScreens();
    }
    // Undoes init() in reverse order: the session ends while the desktop hand-off is still in
    // place.
    void cleanup()
    {
        endSession();
        m_handOff.reset();
    }

    // One row is inserted directly and one is typed, so the grid and the table can be checked
    // together. The model tester checks the grid model's contract for as long as the test runs.
    void typedProductsAreListedByCompetitorWithDisplayTextsAfterSave()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT03) VALUES ('Zed', 'Acme', 'Ours Z')"));
        open();
        QAbstractItemModelTester tester(control<QTableView>("DBGrid1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(control<QTableView>("DBGrid1")->model()->headerData(1, Qt::Horizontal).toString(),
                 QString("Competitor's Product"));
        click("CommandNew");
        typeInto("TextCompetitor", "Brillo Ltd");
        typeInto("TextProduct", "Shine 2000");
        typeInto("TextEquivalent", "Floor Care");
        // TextNotes is a plain text edit, not a line edit, so it is focused and typed into
        // directly. Its text lands in MEMO01.
        control<QPlainTextEdit>("TextNotes")->setFocus();
        QTest::keyClicks(control("TextNotes"), "cheaper");
        click("CommandSave");
        // The grid orders by competitor (TEXT02), so the inserted row's competitor sorts first.
        // stored() orders by rowid, and TEXT04 is filled on save for both rows.
        QCOMPARE(grid(), QStringList({"Acme|Zed|Ours Z", "Brillo Ltd|Shine 2000|Floor Care"}));
        QCOMPARE(stored(), QStringList({"Zed|Acme|Ours Z|Zed From: Acme",
                                        "Shine 2000|Brillo Ltd|Floor Care|Shine 2000 From: Brillo Ltd"}));
        QCOMPARE(stored("SELECT MEMO01 FROM TABLE11 WHERE TEXT01 = 'Shine 2000'"), QStringList{"cheaper"});
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // "%" and "_" are SQL LIKE wildcards. If the search used them as patterns, "50%_off" would
    // also match "Deal 50 percent off", yet only the literal row must appear. The lowercase
    // "o'neil" must find the capitalised name, and its quote must not break the query.
    void searchFindsTheTextLiterallyAndResetListsAll()
    {
        for (const char* p : {"Deal 50%_off", "Deal 50 percent off", "O'Neil Soap"})
            QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02) VALUES (?, 'R')", {QString(p)}));
        open();
        auto* search = control<QLineEdit>("TextSearch");
        QCOMPARE(search->text(), QString("Search For..."));
        // The field first shows the "Search For..." prompt as text, and a click empties it before
        // typing.
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(search->text(), QString());
        QTest::keyClicks(search, "50%_off");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(grid(), QStringList({"R|Deal 50%_off|"}));
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, "o'neil");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(grid(), QStringList({"R|O'Neil Soap|"}));
        click("CommandReset");
        QCOMPARE(grid().size(), 3);
    }

    void deleteAsksAndRemovesTheCurrentProduct()
    {
        // The grid orders by competitor, A before B, so selectRow(1) makes the second product
        // current.
        QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02) VALUES ('Alpha', 'A'), ('Beta', 'B')"));
        open();
        control<QTableView>("DBGrid1")->selectRow(1);
        // The first delete is answered No, so the prompt must name the current product and both
        // rows must stay. The second delete is answered Yes.
        m_boxes->expect(MessageBox::No);
        click("CommandDelete");
        QCOMPARE(MessageBox::lastText(), QString("Are you sure toy want to delete Beta?"));
        QCOMPARE(stored("SELECT TEXT01 FROM TABLE11 ORDER BY TEXT01"), QStringList({"Alpha", "Beta"}));
        m_boxes->expect(MessageBox::Yes);
        click("CommandDelete");
        QCOMPARE(stored("SELECT TEXT01 FROM TABLE11"), QStringList({"Alpha"}));
        QCOMPARE(grid(), QStringList({"A|Alpha|"}));
    }

    void importStoresTheRowsThenEmptiesTheWorkbook()
    {
        // The third row repeats the first, yet only two rows end up stored: a repeat inside one
        // workbook is added once.
        QVERIFY(writeWorkbook({{"Shine 2000", "Brillo Ltd", "Floor Care"},
                               {"Seife Extra", "Müller AG", "Hand Soap 500"},
                               {"Shine 2000", "Brillo Ltd", "Floor Care"}}));
        open();
        runImport();
        QCOMPARE(MessageBox::shownTexts(), QStringList{CompetitionTexts::imported(workbook())});
        QCOMPARE(stored(), QStringList({"Shine 2000|Brillo Ltd|Floor Care|Shine 2000 From: Brillo Ltd",
                                        "Seife Extra|Müller AG|Hand Soap 500|Seife Extra From: Müller AG"}));
        QCOMPARE(grid(), QStringList({"Brillo Ltd|Shine 2000|Floor Care", "Müller AG|Seife Extra|Hand Soap 500"}));
        SheetTable table;
        QString error;
        // After a successful import the workbook is rewritten with the heading row only, so the
        // same rows are not imported twice.
        QVERIFY2(WorkbookReader::readTable(workbook(), "COMPETITION", CompetitorProducts::headings(), &table, &error),
                 qPrintable(error));
        QCOMPARE(table.headings, CompetitorProducts::headings());
        QVERIFY(table.rows.isEmpty());

        // Filled again with the same rows, the next import adds them again.
        QVERIFY(writeWorkbook({{"Shine 2000", "Brillo Ltd", "Floor Care"}}));
        runImport();
        QCOMPARE(stored("SELECT count(*) FROM TABLE11 WHERE TEXT01 = 'Shine 2000'"), QStringList{"2"});
    }

    // No rows are written here. The workbook is imported as the session leaves it, and the test
    // expects the success message, nothing stored, and identical bytes, so a workbook with nothing
    // to import is not rewritten.
    void headingRowOnlyAddsNothingAndSucceeds()
    {
        open();
        const QByteArray before = digest(workbook());
        runImport();
        QCOMPARE(MessageBox::shownTexts(), QStringList{CompetitionTexts::imported(workbook())});
        QVERIFY(stored().isEmpty());
        QCOMPARE(digest(workbook()), before);
    }

    void errorCellRefusesWithRowAndColumnAndChangesNothing()
    {
        QFile::remove(workbook());
        QVERIFY(QFile::copy(TestHome::dataFile("competition_error.xlsx"), workbook()));
        // Owner read/write is set on the copy so the refusal cannot come from a read-only file.
        // The digest taken next then proves the failed import wrote nothing.
        QFile::setPermissions(workbook(), QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = digest(workbook());
        open();
        runImport();
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{CompetitionTexts::importFailed(
                     workbook(), "Row 17, column EQUIVALENT: the cell holds the spreadsheet error #N/A")});
        // Besides the cell's position, the message also names the workbook format that is
        // expected.
        QVERIFY(MessageBox::lastText().contains("MS-Excel Workbook (.xlsx) format"));
        // The real cause comes right after the headline.
        QCOMPARE(MessageBox::lastText().split('\n').value(1),
                 QString("Row 17, column EQUIVALENT: the cell holds the spreadsheet error #N/A"));
        QVERIFY(stored().isEmpty());
        QCOMPARE(digest(workbook()), before);
    }

    void readOnlyWorkbookIsImportedAndSaidNotEmptied()
    {
        QVERIFY(writeWorkbook({{"Shine 2000", "Brillo Ltd", "Floor Care"}}));
        // With only read permission the import still stores the row. The single message starts
        // with the success line and adds a read-only note, and the bytes stay unchanged because
        // the workbook could not be emptied.
        QVERIFY(QFile::setPermissions(workbook(), QFile::ReadOwner | QFile::ReadUser));
        const QByteArray before = digest(workbook());
        open();
        runImport();
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY2(MessageBox::lastText().startsWith("Competitor's information has been imported successfully.\n"),
                 qPrintable(MessageBox::lastText()));
        QVERIFY2(MessageBox::lastText().contains("is read-only"), qPrintable(MessageBox::lastText()));
        QCOMPARE(stored().size(), 1);
        QCOMPARE(digest(workbook()), before);
        // Write permission is restored so that later code in this session can rewrite or remove
        // the file.
        QFile::setPermissions(workbook(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void workbookOpenElsewhereIsNotImported()
    {
        QVERIFY(writeWorkbook({{"Shine 2000", "Brillo Ltd", "Floor Care"}}));
        // A lock file beside the workbook, named after it, makes the screen treat the workbook as
        // open in another program. Nothing is read or stored, and the bytes stay the same.
        QVERIFY(TestHome::writeFile(m_home->file(".~lock.Competition.xlsx#"), "someone"));
        const QByteArray before = digest(workbook());
        open();
        runImport();
        QCOMPARE(MessageBox::shownTexts(), QStringList{CompetitionTexts::workbookOpenElsewhere(workbook())});
        QVERIFY(stored().isEmpty());
        QCOMPARE(digest(workbook()), before);
    }

    void excelWritesEveryProductOrderedByProductAndOpensIt()
    {
        QVERIFY(shared().exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT03) VALUES ('shine 2000', 'Brillo Ltd', "
                              "'Floor Care'), ('Alpha', 'Zeta AG', NULL), ('3.10', 'Numbers Inc', 'x')"));
        open();
        // A product typed but not saved yet goes in as well.
        click("CommandNew");
        typeInto("TextProduct", "Beta");
        click("CommandExcel");
        QVERIFY2(MessageBox::shownTexts().isEmpty(), qPrintable(MessageBox::lastText()));
        // The report is handed to the desktop exactly once, and its local path is what gets
        // checked.
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString path = m_desktop.opened.first().toLocalFile();
        // The report goes to a Temp folder, with a name ending in a six-digit number that does not
        // start with 0.
        QVERIFY2(QRegularExpression(R"(/Temp/Tavrel Report [1-9]\d{5}\.xlsx$)").match(path).hasMatch(),
                 qPrintable(path));
        SheetTable table;
        QString error;
        QVERIFY2(WorkbookReader::readTable(path, "Sheet1", {"COMPETITOR'S PRODUCT", "SUPPLIER", "EQUIVALENT"}, &table,
                                           &error),
                 qPrintable(error));
        QCOMPARE(table.headings, QStringList({"COMPETITOR'S PRODUCT", "SUPPLIER", "EQUIVALENT"}));
        QStringList lines;
        for (const QVariantList& row : table.rows)
            lines << QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()}.join('|');
        // A product that looks like a number stays text.
        QCOMPARE(table.rows.first().first().typeId(), QMetaType::QString);
        // Four products are expected: three stored and one typed but unsaved, sorted by product.
        // The NULL equivalent and the typed row's empty fields come out as empty cells.
        QCOMPARE(lines,
                 QStringList({"3.10|Numbers Inc|x", "Alpha|Zeta AG|", "Beta||", "shine 2000|Brillo Ltd|Floor Care"}));
        SheetXml xml;
        QVERIFY2(xml.load(path, &error), qPrintable(error));
        // The filter spans the heading row plus four data rows over three columns, so it ends at
        // C5.
        QCOMPARE(xml.filterRef, QString("A1:C5"));
        // The file adds the cell padding to the width in characters.
        for (int column = 1; column <= 3; ++column)
            QVERIFY2(qAbs(xml.width(column) - 25.71) < 0.01, qPrintable(QString::number(xml.width(column))));
        // Only the heading row's style is bold: A1 is checked against the first data cell in A2.
        QVERIFY(xml.xfBold.value(xml.cells.value("A1").style));
        QVERIFY(!xml.xfBold.value(xml.cells.value("A2").style));
    }

    void editHandsTheWorkbookToTheDesktop()
    {
        open();
        // CommandEdit is reached through the import panel. It hands the workbook's own path to the
        // desktop and closes the panel.
        click("CommandImport");
        click("CommandEdit");
        QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(workbook())});
        QVERIFY(!control("Frame1")->isVisible());
        // With a failure text set, the desktop refuses, and the screen shows that text unchanged
        // as its message.
        m_desktop.failure = "No application opens spreadsheets.";
        click("CommandImport");
        click("CommandEdit");
        QCOMPARE(MessageBox::lastText(), QString("No application opens spreadsheets."));
    }
};

QTEST_MAIN(TestFormCompetition)
#include "tst_formcompetition.moc"
