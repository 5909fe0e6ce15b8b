// The attachments screen as a user drives it on the company screen's current
// company: files picked, described, opened and deleted, with the stored rows,
// the files on disk and what would have gone to the desktop checked after.
#include "ScreenDriver.h"
#include "StoredRows.h"
#include "attachments/AttachmentsModule.h"
#include "attachments/FormAttachments.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "office/Desktop.h"
#include "shell/BackgroundTask.h"
#include "shell/DocumentViewer.h"
#include "shell/FileDialog.h"
#include "shell/MessageBox.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

// Drives the attachments screen as a user would, from the company screen's F7 key, with the clock
// fixed at m_today. While m_handOff holds it, m_desktop records what the program hands to the
// desktop. Tests compare the list shown, the rows in TABLE05, the files on disk and
// m_desktop.opened.
class TestFormAttachments : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;
    // The date a newly picked file is stored and shown with.
    const QDate m_today{2026, 12, 13};
    RecordingDesktop m_desktop;
    std::optional<ScopedDesktopHandOff> m_handOff;

    // Looked up by name on every call, so it follows the screen through being closed and opened
    // again.
    FormAttachments* screen() { return ScreenRegistry::instance().screenAs<FormAttachments>("FormAttachments"); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }
    QWidget* drivenScreen() override { return screen(); }
    Database& shared() { return *Databases::shared(); }

    // max(AUTONUMBER) gives the key of the newest company. A failed insert only warns, and the key
    // returned is then that of an older company.
    qint64 addCompany(const QString& name)
    {
        if (!shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20) VALUES (?, 'Company')", {name}))
            qWarning("%s", qPrintable(shared().lastError()));
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }
    // TABLE05 holds the company key, the path, the date and the description, in that column order.
    void attach(qint64 company, const QString& path, const QString& date, const QString& description = {})
    {
        QVERIFY(shared().exec("INSERT INTO TABLE05 (NUMBER01, TEXT01, DATE01, MEMO01) VALUES (?, ?, ?, ?)",
                              {company, path, date, description}));
    }
    // A file in the test's home folder; its path as stored.
    QString file(const QString& name, const QByteArray& content = "Quotation")
    {
        // The file lies in the session's home folder; a failed write only warns and the path is
        // still returned.
        const QString path = m_home->file(name);
        if (!TestHome::writeFile(path, content))
            qWarning("%s cannot be written", qPrintable(path));
        return path;
    }
    QString pdf(const QString& name)
    {
        const QString path = m_home->file(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, "Drawing 4711");
        // Ending the painter finishes the file before the path is used.
        painter.end();
        return path;
    }
    // Opens the companies screen, presses F7 in its picker to open the attachments of the current
    // company, and waits for the checks on the files so the warning is settled before a test
    // looks.
    void open()
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F7);
        QVERIFY(ScreenRegistry::instance().isVisible("FormAttachments"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        QVERIFY(activate(screen()));
        answerFileLooks();
    }
    // The looks for the files, answered as the disk answers them.
    void answerFileLooks()
    {
        // Waits again while any task is still running, so tasks started while the last wait ran
        // are finished too.
        while (BackgroundTask::running() > 0)
            BackgroundTask::waitForAll();
    }
    // The text of column 0 for each row, in the order shown.
    QStringList listed()
    {
        QStringList paths;
        QAbstractItemModel* model = control<QListView>("DBList1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            paths << model->index(row, 0).data().toString();
        return paths;
    }
    // rowid order is insertion order. storedRows joins a row's fields with '|', as the expected
    // strings show, with an empty description left as an empty last field.
    QStringList stored(const QString& sql = "SELECT NUMBER01, TEXT01, DATE01, MEMO01 FROM TABLE05 ORDER BY rowid")
    {
        return storedRows(shared(), sql);
    }
    QRect rowRect(int row)
    {
        auto* list = control<QListView>("DBList1");
        return list->visualRect(list->model()->index(row, 0));
    }
    // Clicks the centre of the row and then waits for the check on its file; doubleClickRow does
    // not wait.
    void clickRow(int row)
    {
        auto* list = control<QListView>("DBList1");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(row).center());
        answerFileLooks();
    }
    void doubleClickRow(int row)
    {
        auto* list = control<QListView>("DBList1");
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowRect(row).center());
    }
    bool warningShown() { return control("LabelWarning")->isVisible(); }
    // The mouse resting on a control, as the screen hears of it.
    QString hintOver(const char* name)
    {
        QWidget* w = control(name);
        const QPoint at = w->rect().center();
        QMouseEvent move(QEvent::MouseMove, QPointF(w->mapTo(screen(), at)), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(screen(), &move);
        // Long words in a hint may break anywhere: the label marks where.
        return control("FrameHelp")->isVisible() ? control<QLabel>("LabelHelp")->text().remove(QChar(0x200B))
                                                 : QString();
    }

private slots:
    void init()
    {
        startSession();
        // The clock is set before the screens are registered, so they see the fixed day from the
        // start.
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        m_handOff.emplace(&m_desktop);
        // Cleared in each init so one test's opened addresses do not count in the next.
        m_desktop.opened.clear();
        FileDialog::clearScript();
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerAttachmentScreens();
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }
    void cleanup()
    {
        // Undone in reverse order of init.
        endSession();
        FileDialog::clearScript();
        m_handOff.reset();
        m_clock.reset();
    }

    void attachmentsOfTheCompanyNewestFirst()
    {
        const qint64 acme = addCompany("Acme");
        const qint64 other = addCompany("Other");
        const QString old = file("old offer.txt"), first = file("first.txt"), second = file("second.txt");
        attach(acme, old, "2026-01-05", "Old offer");
        attach(acme, first, "2026-12-13");
        attach(acme, second, "2026-12-13");
        // Other's attachment is the newest of all and must still not appear.
        attach(other, file("not ours.txt"), "2026-12-20");
        open();
        // The tester checks the model's consistency for as long as the test runs.
        QAbstractItemModelTester tester(control<QListView>("DBList1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen()->windowTitle(), QString("Attachments - Acme"));
        // Two of one day both listed, the one attached last first.
        QCOMPARE(listed(), QStringList({second, first, old}));
        // The first row is shown on open, and its path cannot be edited.
        QCOMPARE(control<QLineEdit>("TEXT01")->text(), second);
        QVERIFY(control<QLineEdit>("TEXT01")->isReadOnly());
        QCOMPARE(control<QLineEdit>("DATE01")->text(), DateText::toDisplay(m_today));
        // The company key field stays hidden.
        QVERIFY(!control("NUMBER01")->isVisible());
        QVERIFY(!warningShown());
        clickRow(2);
        QCOMPARE(control<QLineEdit>("TEXT01")->text(), old);
        QCOMPARE(control<QPlainTextEdit>("MEMO01")->toPlainText(), QString("Old offer"));
        QCOMPARE(control<QLineEdit>("DATE01")->text(), DateText::toDisplay({2026, 1, 5}));
    }

    void aCompanyWithoutAttachmentsShowsNone()
    {
        addCompany("Acme");
        open();
        QCOMPARE(listed(), QStringList());
        QVERIFY(!warningShown());
        // With no rows there is nothing to delete, but adding stays open.
        QVERIFY(!control("CommandDelete")->isEnabled());
        QVERIFY(control("CommandNew")->isEnabled());
        // Enter on the empty list says there is nothing to open.
        QTest::keyClick(control("DBList1"), Qt::Key_Return);
        QCOMPARE(MessageBox::shownTexts(), QStringList{"There are no attachments to choose from"});
        QVERIFY(m_desktop.opened.isEmpty());
    }

    void newThenCancelAddsNoRow()
    {
        const qint64 acme = addCompany("Acme");
        const QString kept = file("kept.txt");
        attach(acme, kept, "2026-12-01");
        open();
        // An empty name stands for a cancelled file dialog.
        FileDialog::setNextFileName(QString());
        click("CommandNew");
        // No row is added by cancelling, and closing the screen adds none either.
        QCOMPARE(stored(), QStringList{QString("%1|%2|2026-12-01|").arg(acme).arg(kept)});
        QCOMPARE(listed(), QStringList{kept});
        QVERIFY(!control("FrameSelect")->isVisible());
        QVERIFY(control("CommandNew")->isEnabled());
        screen()->close();
        settle();
        QCOMPARE(stored(), QStringList{QString("%1|%2|2026-12-01|").arg(acme).arg(kept)});
    }

    void pickedFilesAreAddedWithTodayAndDescribed()
    {
        const qint64 acme = addCompany("Acme");
        open();
        const QString offer = file("offer.txt"), drawing = file("drawing.txt");
        FileDialog::setNextFileName(offer);
        click("CommandNew");
        // The picked file is stored at once with today's date and an empty description.
        QCOMPARE(stored(), QStringList{QString("%1|%2|2026-12-13|").arg(acme).arg(offer)});
        QCOMPARE(listed(), QStringList{offer});
        QCOMPARE(control<QLineEdit>("TEXT01")->text(), offer);
        QCOMPARE(control<QLineEdit>("DATE01")->text(), DateText::toDisplay(m_today));
        // Focus goes to the description, and its hint names the picked path.
        QCOMPARE(QApplication::focusWidget(), control("MEMO01"));
        QCOMPARE(hintOver("MEMO01"), QString("Enter a discription for %1.").arg(offer));
        typeInto("MEMO01", "Offer for 40 pumps");

        // A second file the same day: both listed, the newer first.
        FileDialog::setNextFileName(drawing);
        click("CommandNew");
        QCOMPARE(listed(), QStringList({drawing, offer}));
        QCOMPARE(QApplication::focusWidget(), control("MEMO01"));
        typeInto("MEMO01", "Pump drawing");
        screen()->close();
        settle();
        // Both typed descriptions have reached TABLE05 once the screen has closed.
        QCOMPARE(stored(), QStringList({QString("%1|%2|2026-12-13|Offer for 40 pumps").arg(acme).arg(offer),
                                        QString("%1|%2|2026-12-13|Pump drawing").arg(acme).arg(drawing)}));
    }

    void deleteRemovesTheRowAndLeavesTheFile()
    {
        const qint64 acme = addCompany("Acme");
        const qint64 other = addCompany("Other");
        const QString offer = file("offer.txt"), drawing = file("drawing.txt");
        attach(acme, offer, "2026-12-01");
        attach(acme, drawing, "2026-11-01");
        attach(other, drawing, "2026-11-01");
        open();
        clickRow(1);
        QCOMPARE(control<QLineEdit>("TEXT01")->text(), drawing);
        // The delete asks nothing.
        click("CommandDelete");
        QCOMPARE(MessageBox::shownTexts(), QStringList());
        // Only Acme's row for the drawing goes; Other's row with the same path stays.
        QCOMPARE(stored("SELECT NUMBER01, TEXT01 FROM TABLE05 ORDER BY rowid"),
                 QStringList({QString("%1|%2").arg(acme).arg(offer), QString("%1|%2").arg(other).arg(drawing)}));
        QCOMPARE(listed(), QStringList{offer});
        // Deleting touches no file on disk.
        QVERIFY(QFile::exists(drawing));
        QVERIFY(QFile::exists(offer));
    }

    // A description being typed goes with its attachment.
    void deletingWhileDescribingLeavesNothingPending()
    {
        const qint64 acme = addCompany("Acme");
        const QString offer = file("offer.txt"), drawing = file("drawing.txt"), plan = file("plan.txt");
        attach(acme, offer, "2026-12-01", "Offer");
        attach(acme, plan, "2026-11-01", "Plan");
        open();
        FileDialog::setNextFileName(drawing);
        click("CommandNew");
        typeInto("MEMO01", "Pump drawing");
        // Deletes the new drawing row while its description is still being typed.
        click("CommandDelete");
        QCOMPARE(listed(), QStringList({offer, plan}));
        // The next row shown is the offer, with its own description and not the text that was
        // typed.
        QCOMPARE(control<QPlainTextEdit>("MEMO01")->toPlainText(), QString("Offer"));
        clickRow(1);
        QCOMPARE(control<QPlainTextEdit>("MEMO01")->toPlainText(), QString("Plan"));
        screen()->close();
        settle();
        QCOMPARE(MessageBox::shownTexts(), QStringList());
        // After the close no drawing row was written back and no message came.
        QCOMPARE(stored(), QStringList({QString("%1|%2|2026-12-01|Offer").arg(acme).arg(offer),
                                        QString("%1|%2|2026-11-01|Plan").arg(acme).arg(plan)}));
        QVERIFY(QFile::exists(drawing));
    }

    void aFileNoLongerThereShowsTheWarning()
    {
        const qint64 acme = addCompany("Acme");
        const QString offer = file("offer.txt"), drawing = file("drawing.txt");
        attach(acme, offer, "2026-12-01");
        attach(acme, drawing, "2026-11-01");
        open();
        QVERIFY(!warningShown());
        // Renaming makes the stored path point at nothing.
        QVERIFY(QFile::rename(drawing, drawing + ".old"));
        clickRow(1);
        QVERIFY(warningShown());
        QCOMPARE(control<QLabel>("LabelWarning")->text(),
                 QString("IT APPEARS THAT THE PATH TO YOUR ATTACHMENT DOES NOT EXIST !"));
        clickRow(0);
        QVERIFY(!warningShown());
        // The row chosen last decides: the answer for a row left before it
        // came is dropped.
        auto* list = control<QListView>("DBList1");
        // Two clicks with no wait between them, so the check for row 1 may answer after row 0 has
        // been chosen.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(1).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(0).center());
        BackgroundTask::waitForAll();
        QVERIFY(!warningShown());
        answerFileLooks();
        QVERIFY(!warningShown());
        // Opened on it again, the screen warns at once.
        screen()->close();
        settle();
        // The offer is row 0, the one shown first, so the warning must appear without a click.
        QVERIFY(QFile::rename(offer, offer + ".old"));
        open();
        QVERIFY(warningShown());
    }

    void openingShowsHandsOnOrRefuses_data()
    {
        // Each row makes a file of a kind, or stores a path as it is, then double-clicks the
        // attachment and checks the viewer, the address handed on, the message and the warning.
        QTest::addColumn<QString>("name");     // made in the home folder; empty: stored stands as it is
        QTest::addColumn<QString>("kind");     // pdf, docx, program, launcher
        QTest::addColumn<QString>("stored");   // stored instead of the file's path
        QTest::addColumn<QString>("viewer");   // the viewer's page, when shown inside
        QTest::addColumn<QString>("handedOn"); // the address handed on; "file" for the file itself
        QTest::addColumn<QString>("message");  // %1 is the path
        QTest::addColumn<bool>("warning");

        const QString program =
            "%1 is a program or a desktop launcher. Tavrel opens documents only and does not start programs.";
        QTest::newRow("pdf shown inside") << "drawing.pdf"
                                          << "pdf"
                                          << ""
                                          << "PdfView"
                                          << ""
                                          << "" << false;
        QTest::newRow("word document to the desktop") << "offer.docx"
                                                      << "docx"
                                                      << ""
                                                      << ""
                                                      << "file"
                                                      << "" << false;
        QTest::newRow("odd characters reach the desktop as they are") << "Offer #2? 100% für Müller.docx"
                                                                      << "docx"
                                                                      << ""
                                                                      << ""
                                                                      << "file"
                                                                      << "" << false;
        // A .docx name with a program's content, so the refusal goes by the content and not by the
        // name.
        QTest::newRow("executable refused") << "setup.docx"
                                            << "program"
                                            << ""
                                            << ""
                                            << "" << program << false;
        QTest::newRow("launcher refused") << "start.desktop"
                                          << "launcher"
                                          << ""
                                          << ""
                                          << "" << program << false;
        QTest::newRow("missing file named") << ""
                                            << ""
                                            << "MISSING"
                                            << ""
                                            << ""
                                            << "The document %1 cannot be found." << true;
        // A drive path is stored as it is and named in the message, with the warning shown.
        QTest::newRow("windows drive named")
            << ""
            << ""
            << "C:\\x"
            << ""
            << ""
            << "The document %1 is on a Windows drive (C:), which this computer does not have. Attach the file "
               "again from where it lies on this computer."
            << true;
        // A share path goes to the desktop as an smb address with forward slashes.
        QTest::newRow("network share over smb") << ""
                                                << ""
                                                << "\\\\server\\share\\a.pdf"
                                                << ""
                                                << "smb://server/share/a.pdf"
                                                << "" << false;
    }

    void openingShowsHandsOnOrRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, viewer);
        QFETCH(QString, handedOn);
        QFETCH(QString, message);
        QFETCH(bool, warning);
        // MISSING gives a path in the home folder that is never written; any kind then replaces
        // the path with a file actually made.
        QString path = stored == "MISSING" ? m_home->file("gone.pdf") : stored;
        if (kind == "pdf")
            path = pdf(name);
        else if (kind == "docx")
            path = file(name, QByteArray("PK\x03\x04", 4));
        else if (kind == "program")
            path = file(name, QByteArray("\x7f"
                                         "ELF\x02\x01\x01",
                                         7));
        else if (kind == "launcher")
            path = file(name, "[Desktop Entry]\nType=Application\nExec=xterm\n");
        const qint64 acme = addCompany("Acme");
        attach(acme, path, "2026-12-01");
        open();
        QCOMPARE(warningShown(), warning);
        doubleClickRow(0);

        // The inner viewer is a child window of the screen named FormWeb, titled with the path.
        QWidget* window = screen()->findChild<QWidget*>("FormWeb");
        if (viewer.isEmpty()) {
            QCOMPARE(window, nullptr);
        } else {
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->windowTitle(), path);
            QVERIFY(window->findChild<QWidget*>(viewer));
        }
        // No address, the file's own local URL, or the address from the row.
        const QList<QUrl> expected = handedOn.isEmpty()   ? QList<QUrl>()
                                     : handedOn == "file" ? QList<QUrl>{QUrl::fromLocalFile(path)}
                                                          : QList<QUrl>{QUrl(handedOn)};
        QCOMPARE(m_desktop.opened, expected);
        if (handedOn == "file")
            QCOMPARE(m_desktop.opened.first().toLocalFile(), path);
        // Messages name the stored path in place of %1.
        QCOMPARE(MessageBox::shownTexts(), message.isEmpty() ? QStringList() : QStringList{message.arg(path)});
    }

    void hintsNameTheCompany()
    {
        addCompany("Acme");
        open();
        QCOMPARE(hintOver("CommandNew"), QString("Add a new attachment to Acme."));
        QCOMPARE(hintOver("CommandDelete"), QString("Deletes the attachment."));
        QCOMPARE(hintOver("CommandHelp"), QString("Tavrel Help"));
        QCOMPARE(hintOver("CommandExit"), QString("Exit and close the program."));
        QCOMPARE(hintOver("DBComboSelect"),
                 QString("Start typing the name of the company until the correct name is displayed. You can also use "
                         "the 'arrow' keys on your keyboard to navigate."));
        // The list carries no hint.
        QCOMPARE(hintOver("DBList1"), QString());
        QCOMPARE(control<QLabel>("LabelList")->text(), QString("Select Attachment..."));
        QCOMPARE(control<QLabel>("Label1")->text(), QString("Select a Company..."));
        QCOMPARE(control<QGroupBox>("FrameSelect")->title(), QString("Select File"));
    }

    // The clock shows seconds, so it ticks once a second, and only while the
    // screen shows.
    void theClockTicksEverySecondWhileShown()
    {
        addCompany("Acme");
        open();
        // The timer is found by name; it runs once a second while the screen shows.
        auto* timer = screen()->findChild<QTimer*>("TimerLoad");
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QCOMPARE(control<QLabel>("LabelDateandTime")->text(), ScreenClock::text(QDateTime(m_today, QTime(9, 30))));
        m_clock->set(QDateTime(m_today, QTime(9, 31, 5)));
        // Emits timeout at once instead of waiting a second.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        // The label shows the display date and the time to the second.
        QCOMPARE(control<QLabel>("LabelDateandTime")->text(), DateText::toDisplay(m_today) + " 09:31:05");
        screen()->hide();
        // Hiding the screen stops the timer, and showing it starts it again.
        QVERIFY(!timer->isActive());
        screen()->show();
        QVERIFY(timer->isActive());
    }
};

QTEST_MAIN(TestFormAttachments)
#include "tst_formattachments.moc"
