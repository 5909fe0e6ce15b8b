// Row references moved as a spreadsheet moves them when rows are inserted.
#include "office/RowShift.h"

#include <QtTest>

using namespace tavrel;

// Checks RowShift at three levels after rows are inserted on one named sheet: single row numbers,
// formula text and area lists.
class TestRowShift : public QObject
{
    Q_OBJECT

private slots:
    // One row inserted at the top of the sheet "sheet".
    void formulas_data()
    {
        // sheet names the sheet that gets the new rows; onSheet says whether the formula itself
        // lives on that sheet, so unqualified references move only when it is true.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("onSheet");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("expected");
        const QString log = QStringLiteral("Log");
        // With one row inserted at row 1, every row from 1 down moves by one, so A1 becomes A2
        // whether it is relative, absolute or mixed.
        QTest::newRow("relative") << log << true << "A1"
                                  << "A2";
        QTest::newRow("absolute") << log << true << "$A$1"
                                  << "$A$2";
        QTest::newRow("mixed") << log << true << "A$1+$B2"
                               << "A$2+$B3";
        QTest::newRow("range") << log << true << "SUM(B2:B10)"
                               << "SUM(B3:B11)";
        QTest::newRow("absolute range") << log << true << "SUM($A$1:$B$2)"
                                        << "SUM($A$2:$B$3)";
        // Whole-column references carry no row, so they come out unchanged, dollar signs included.
        QTest::newRow("whole columns") << log << true << "SUM(A:A)+SUM($B:$C)"
                                       << "SUM(A:A)+SUM($B:$C)";
        QTest::newRow("whole rows") << log << true << "SUM(1:3)+SUM($2:$2)"
                                    << "SUM(2:4)+SUM($3:$3)";
        // The reference qualified with another sheet stays, while the unqualified A1 beside it
        // moves because the formula lives on Log.
        QTest::newRow("other sheet untouched") << log << true << "Sheet2!A1+A1"
                                               << "Sheet2!A1+A2";
        QTest::newRow("other sheet's own cells") << log << false << "A1+Sheet2!B2"
                                                 << "A1+Sheet2!B2";
        // With onSheet false only references that name the sheet move; the name matches without
        // regard to case, as the lower-case log row shows.
        QTest::newRow("naming the sheet") << log << false << "Log!B2*2"
                                          << "Log!B3*2";
        QTest::newRow("naming it in lower case") << log << false << "log!B2"
                                                 << "log!B3";
        QTest::newRow("qualified range") << log << false << "SUM(Log!A1:B2,A1)"
                                         << "SUM(Log!A2:B3,A1)";
        QTest::newRow("qualified rows") << log << false << "SUM(Log!1:1)"
                                        << "SUM(Log!2:2)";
        // A quoted name is read whole: 'Log sheet' matches and moves, while 'Log' names a
        // different sheet here and stays; a quote inside a name is doubled, as in 'It''s'.
        QTest::newRow("quoted name") << "Log sheet" << false << "'Log sheet'!A1+'Log'!A1"
                                     << "'Log sheet'!A2+'Log'!A1";
        QTest::newRow("quote in name") << "It's" << false << "'It''s'!$C$7"
                                       << "'It''s'!$C$8";
        // Text in double quotes, doubled quotes included, is never read as a reference, so only
        // the A1 or B1 outside it moves.
        QTest::newRow("text constant") << log << true << "\"A1\"&A1"
                                       << "\"A1\"&A2";
        QTest::newRow("quotes in text") << log << true << "\"say \"\"B1\"\" \"&B1"
                                        << "\"say \"\"B1\"\" \"&B2";
        // Digits inside function names such as LOG10 and ATAN2 are not rows; only the arguments
        // move.
        QTest::newRow("function with digits") << log << true << "LOG10(A1)+ATAN2(B1,C1)"
                                              << "LOG10(A2)+ATAN2(B2,C2)";
        QTest::newRow("future function") << log << true << "_xlfn.XLOOKUP(A1,B:B,C:C)"
                                         << "_xlfn.XLOOKUP(A2,B:B,C:C)";
        // XFE lies past the last column XFD, and YEAR2019 is no cell either, so both are kept as
        // names.
        QTest::newRow("name past the last column") << log << true << "XFE1+YEAR2019*A1"
                                                   << "XFE1+YEAR2019*A2";
        QTest::newRow("name like R1C1") << log << true << "R1C1+Rate"
                                        << "R1C1+Rate";
        QTest::newRow("number") << log << true << "1.5E+10+A1*2"
                                << "1.5E+10+A2*2";
        // Inside the table's brackets [A1] is a column name and stays; A3 outside them moves to
        // A4.
        QTest::newRow("table reference") << log << true << "Table1[[#This Row],[A1]]*A3"
                                         << "Table1[[#This Row],[A1]]*A4";
        // A reference into an external workbook and a three-dimensional span across sheets stay as
        // written, even though both name Log.
        QTest::newRow("other workbook") << log << false << "[1]Log!A1+Log!A1"
                                        << "[1]Log!A1+Log!A2";
        QTest::newRow("three-dimensional") << log << false << "SUM(First:Log!A1)"
                                           << "SUM(First:Log!A1)";
        QTest::newRow("error constant") << log << true << "IF(#REF!,A1,#N/A)"
                                        << "IF(#REF!,A2,#N/A)";
        QTest::newRow("intersection") << log << true << "A1:C1 B1:B3"
                                      << "A2:C2 B2:B4";
        // A single cell on row 1048576 would be pushed off the sheet and becomes #REF!; a sheet
        // prefix in front of it is kept.
        QTest::newRow("last row") << log << true << "XFD1048576+1"
                                  << "#REF!+1";
        QTest::newRow("last row named") << log << false << "Log!A1048576"
                                        << "Log!#REF!";
        // A range that ends on the last row keeps that end and grows; a range lying wholly on the
        // last row becomes #REF!.
        QTest::newRow("range to the last row") << log << true << "SUM(A1:XFD1048576)"
                                               << "SUM(A2:XFD1048576)";
        QTest::newRow("range at the last row") << log << true << "SUM(A1048576:B1048576)"
                                               << "SUM(#REF!)";
        // Row 1048577 is beyond the sheet, so the text is a name and stays untouched.
        QTest::newRow("past the sheet is a name") << log << true << "A1048577"
                                                  << "A1048577";
    }
    // Runs each row above through RowShift for the given sheet, with one row inserted at row 1.
    void formulas()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, onSheet);
        QFETCH(QString, formula);
        QFETCH(QString, expected);
        QCOMPARE(RowShift(sheet, 1, 1).formula(formula, onSheet), expected);
    }

    // Areas of the sheet itself (merged cells, filters, formats) stop at its last row.
    void areas_data()
    {
        // areas is a space-separated list of cells and ranges, in the form sheet parts store them.
        QTest::addColumn<QString>("areas");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cell") << "C3"
                              << "C4";
        QTest::newRow("list") << "A1:B2 D5"
                              << "A2:B3 D6";
        // Unlike in a formula, an area on the last row does not turn into #REF! but stays on that
        // row.
        QTest::newRow("last row") << "B1048576"
                                  << "B1048576";
        QTest::newRow("to the last row") << "A1:A1048576"
                                         << "A2:A1048576";
    }
    void areas()
    {
        QFETCH(QString, areas);
        QFETCH(QString, expected);
        QCOMPARE(RowShift(QStringLiteral("Log"), 1, 1).areas(areas), expected);
    }

    // Rows above the insertion stay; rows pushed past the last one are gone.
    void rows()
    {
        // Two rows are inserted at row 5: rows 1 to 4 keep their numbers, and row 5 becomes 7.
        const RowShift shift(QStringLiteral("Log"), 5, 2);
        QCOMPARE(shift.row(4), 4);
        QCOMPARE(shift.row(5), 7);
        // maxRow - 2 plus 2 lands exactly on maxRow; maxRow - 1 would land past it, so row() gives
        // 0 for a row that no longer exists.
        QCOMPARE(shift.row(RowShift::maxRow - 2), RowShift::maxRow);
        QCOMPARE(shift.row(RowShift::maxRow - 1), 0);
        // A range that starts above the insertion and ends at it grows: A4:A5 becomes A4:A7.
        QCOMPARE(shift.formula(u"SUM(A4:A5)", true), QStringLiteral("SUM(A4:A7)"));
    }
};

QTEST_GUILESS_MAIN(TestRowShift)
#include "tst_rowshift.moc"
