// The telephone log: each call a new first row of BCTelephone.xlsx, read back.
#include "TestHome.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookStream.h"
#include "reports/TelephoneLog.h"
#include "store/HomeFolder.h"

#include <QProcess>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// The whole file, or an empty array when it cannot be opened; used to show a refused call leaves
// the log byte for byte unchanged.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test starts from an empty home, so the log does not exist until a test writes it.
class TestTelephoneLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Fills rows with each row's values and numbers with row numbers counted from 1, leaving out
    // rows with nothing in them; on failure it logs the reason and returns false.
    bool readLog(const QString& sheet, QList<QVariantList>* rows, QList<int>* numbers)
    {
        WorkbookReader reader;
        QString error;
        if (!reader.open(TelephoneLog::path(), &error) || !reader.readRows(sheet, rows, numbers, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }

    // Two calls a day apart; the second's leading-zero number and leading-space name check that
    // text is kept exactly as given.
    const TelephoneCall m_first{QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30)), "0113 496 0000", "John Doe",
                                "Acme Ltd"};
    const TelephoneCall m_second{QDateTime(QDate(2026, 3, 5), QTime(16, 2, 7)), "07700900123", " Roe", "Birch Foods"};

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>(TestHome::Content::Empty);
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        HomeFolder::setCurrent(m_home->path());
    }
    void cleanup() { m_home.reset(); }

    void missingLogIsMadeWithTheCall()
    {
        QVERIFY(!QFile::exists(TelephoneLog::path()));
        QString error;
        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        QList<QVariantList> rows;
        QList<int> numbers;
        QVERIFY(readLog("Sheet1", &rows, &numbers));
        // The new call is the only row, row 1.
        QCOMPARE(numbers, QList<int>{1});
        QCOMPARE(rows.first(), (QVariantList{m_first.when, m_first.number, m_first.name, m_first.company}));
    }

    // The newest call is row 1; the first keeps its time of day, and the
    // numbers stay text.
    void twoCallsKeepTheFirstCallsTime()
    {
        QString error;
        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        QVERIFY2(TelephoneLog::log(m_second, &error), qPrintable(error));
        QList<QVariantList> rows;
        QList<int> numbers;
        QVERIFY(readLog("Sheet1", &rows, &numbers));
        QCOMPARE(numbers, (QList<int>{1, 2}));
        // Newest first; the QDateTime comparison shows both times survive to the second.
        QCOMPARE(rows.at(0), (QVariantList{m_second.when, m_second.number, m_second.name, m_second.company}));
        QCOMPARE(rows.at(1), (QVariantList{m_first.when, m_first.number, m_first.name, m_first.company}));
        // The number reads back as a string, not a number.
        QCOMPARE(rows.at(0).at(1).typeId(), QMetaType::QString);
    }

    // What the user put into the workbook (a heading row, a gap, a second
    // sheet) is still there, one row further down on the log's sheet.
    void theUsersRowsAndSheetsStay()
    {
        WorkbookStream out;
        QString error;
        // Builds a user workbook before any call; stream rows count from 0, so the headings land
        // in row 1 and setRow(2) puts 42 in row 3, leaving row 2 empty.
        QVERIFY(out.open(TelephoneLog::path(), "log", &error, false));
        QVERIFY(out.addSheet("Calls", "Calibri", 11, {}, &error));
        out.writeText(0, QStringLiteral("WHEN"));
        out.writeText(1, QStringLiteral("NUMBER"));
        out.setRow(2);
        out.writeNumber(0, 42);
        QVERIFY(out.addSheet("Notes", "Calibri", 11, {}, &error));
        out.writeText(0, QStringLiteral("keep me"));
        out.nextRow();
        out.writeDate(1, QDate(2026, 1, 2));
        QVERIFY2(out.close(&error), qPrintable(error));

        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        QList<QVariantList> rows;
        QList<int> numbers;
        QVERIFY(readLog("Calls", &rows, &numbers));
        // One call moves everything on "Calls" down one: headings to row 2, the 42 to row 4, with
        // the empty row still between them.
        QCOMPARE(numbers, (QList<int>{1, 2, 4}));
        QCOMPARE(rows.at(0).at(0), QVariant(m_first.when));
        QCOMPARE(rows.at(1), (QVariantList{"WHEN", "NUMBER"}));
        // A whole number written by the user reads back as qint64.
        QCOMPARE(rows.at(2), (QVariantList{qint64(42)}));
        // The second sheet gets no call, so its rows keep their numbers.
        QVERIFY(readLog("Notes", &rows, &numbers));
        QCOMPARE(numbers, (QList<int>{1, 2}));
        QCOMPARE(rows.at(0), (QVariantList{"keep me"}));
        QCOMPARE(rows.at(1), (QVariantList{QVariant(), QDate(2026, 1, 2)}));
    }

    // A log the user formatted keeps its looks and its formulas; the
    // formulas follow the rows they sum as the calls push them down.
    void theUsersWorkbookKeepsItsLooksAndFormulas()
    {
        QProcess make;
        // openpyxl builds a styled log: bold serif headings, column C 40 wide, panes frozen below
        // row 1, a COUNTA formula in E1 and a second sheet referring to that cell.
        make.start("/usr/bin/python3", {"-c",
                                        "import sys, openpyxl\n"
                                        "from openpyxl.styles import Font\n"
                                        "wb = openpyxl.Workbook()\n"
                                        "ws = wb.active\n"
                                        "ws.title = 'Calls'\n"
                                        "ws.append(['WHEN', 'NUMBER', 'NAME', 'COMPANY', '=COUNTA(C2:C10)'])\n"
                                        "ws['A1'].font = Font(name='DejaVu Serif', bold=True)\n"
                                        "ws.column_dimensions['C'].width = 40\n"
                                        "ws.freeze_panes = 'A2'\n"
                                        "wb.create_sheet('Sums')['A1'] = '=Calls!E1&\" calls\"'\n"
                                        "wb.save(sys.argv[1])\n",
                                        TelephoneLog::path()});
        QVERIFY(make.waitForFinished(60000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());

        QString error;
        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        QVERIFY2(TelephoneLog::log(m_second, &error), qPrintable(error));
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c",
                      "import sys, openpyxl\n"
                      "wb = openpyxl.load_workbook(sys.argv[1])\n"
                      "ws = wb['Calls']\n"
                      "for r in ws.iter_rows(values_only=True): print(r)\n"
                      "print(ws['A3'].font.name, ws['A3'].font.b, ws.column_dimensions['C'].width,\n"
                      "      ws.freeze_panes, ws['A1'].is_date, wb['Sums']['A1'].value)\n",
                      TelephoneLog::path()});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // Worked example: two calls push the headings from row 1 to 3, so COUNTA(C2:C10) becomes
        // COUNTA(C4:C12) and Calls!E1 becomes Calls!E3; the heading font, width and freeze stay,
        // and A1 now holds a date.
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n'),
                 (QStringList{"(datetime.datetime(2026, 3, 5, 16, 2, 7), '07700900123', ' Roe', 'Birch Foods', None)",
                              "(datetime.datetime(2026, 3, 4, 9, 15, 30), '0113 496 0000', 'John Doe', 'Acme Ltd', "
                              "None)",
                              "('WHEN', 'NUMBER', 'NAME', 'COMPANY', '=COUNTA(C4:C12)')",
                              "DejaVu Serif True 40.0 A2 True =Calls!E3&\" calls\""}));
    }

    void aLogOpenElsewhereIsLeftAlone_data()
    {
        QTest::addColumn<QString>("lockFile");
        // LibreOffice and Excel name their lock files differently; either one beside the log must
        // stop the call.
        QTest::newRow("LibreOffice") << ".~lock.BCTelephone.xlsx#";
        QTest::newRow("Excel") << "~$BCTelephone.xlsx";
    }
    void aLogOpenElsewhereIsLeftAlone()
    {
        QFETCH(QString, lockFile);
        QString error;
        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        const QByteArray before = contentOf(TelephoneLog::path());
        // The lock file is made after the first call, so the log exists and its content is known.
        QVERIFY(TestHome::writeFile(m_home->file(lockFile), "someone,host,1;"));
        QVERIFY(!TelephoneLog::log(m_second, &error));
        QVERIFY2(error.contains("BCTelephone.xlsx is open in another program"), qPrintable(error));
        QCOMPARE(contentOf(TelephoneLog::path()), before);
        // lockFileOf gives the LibreOffice-style name in the log's folder.
        QCOMPARE(TelephoneLog::lockFileOf(TelephoneLog::path()),
                 m_home->file(QStringLiteral(".~lock.BCTelephone.xlsx#")));
    }

    void aLogMarkedReadOnlyIsLeftAlone()
    {
        QString error;
        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        const QByteArray before = contentOf(TelephoneLog::path());
        QVERIFY(QFile::setPermissions(TelephoneLog::path(), QFile::ReadOwner | QFile::ReadUser));
        QVERIFY(!TelephoneLog::log(m_second, &error));
        // Write permission comes back before any check can end the test early.
        QVERIFY(QFile::setPermissions(TelephoneLog::path(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY2(error.startsWith("BCTelephone.xlsx is read-only.") && error.contains("the call was not logged"),
                 qPrintable(error));
        QCOMPARE(contentOf(TelephoneLog::path()), before);
    }

    void aDamagedLogIsNotReplaced()
    {
        // Content that is not a workbook must be reported, not replaced with a fresh log.
        QVERIFY(TestHome::writeFile(TelephoneLog::path(), "not a workbook"));
        QString error;
        QVERIFY(!TelephoneLog::log(m_first, &error));
        QVERIFY2(error.startsWith("The call was not logged."), qPrintable(error));
        QCOMPARE(contentOf(TelephoneLog::path()), QByteArray("not a workbook"));
    }

    void openpyxlReadsTheLog()
    {
        QString error;
        QVERIFY2(TelephoneLog::log(m_first, &error), qPrintable(error));
        QVERIFY2(TelephoneLog::log(m_second, &error), qPrintable(error));
        QProcess python;
        // openpyxl reads the active sheet; each call shows as one tuple with its full date and
        // time, newest first.
        python.start("/usr/bin/python3", {"-c",
                                          "import sys, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "for r in ws.iter_rows(values_only=True): print(r)\n",
                                          TelephoneLog::path()});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QString("(datetime.datetime(2026, 3, 5, 16, 2, 7), '07700900123', ' Roe', 'Birch Foods')\n"
                         "(datetime.datetime(2026, 3, 4, 9, 15, 30), '0113 496 0000', 'John Doe', 'Acme Ltd')"));
    }
};

QTEST_MAIN(TestTelephoneLog)
#include "tst_telephonelog.moc"
