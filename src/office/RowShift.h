#pragma once

#include <QString>
#include <QStringView>

namespace tavrel {

// Moves row references the way a spreadsheet does when rows are inserted
// into one sheet: every reference to a row at or below the insertion point,
// relative or $-absolute, moves down; whole-column references and the
// references to other sheets stay as they are. Text in quotes, function names
// (LOG10, ATAN2), defined names, structured table references and references
// into other workbooks are never taken for cell references.
class RowShift
{
public:
    static constexpr int maxRow = 1048576;
    static constexpr int maxColumn = 16384;

    // count rows inserted before row `at` (from 1) of the sheet `sheet`.
    RowShift(const QString& sheet, int at, int count);

    QString sheet() const { return m_sheet; }

    // A row number after the insertion; 0 when it would fall off the sheet.
    int row(int number) const;

    // A formula. onSheet says whether it belongs to the shifted sheet, which
    // is where its unqualified references point. A single cell pushed off the
    // sheet becomes #REF!, as a spreadsheet shows it; a range pushed past the
    // last row ends there.
    QString formula(QStringView text, bool onSheet) const;

    // Cell areas on the shifted sheet, space-separated ("A1:B2 D5"), as the
    // ref and sqref attributes of a sheet hold them. An area pushed past the
    // last row ends there.
    QString areas(QStringView text) const;

    // Whether a name given in a formula ("Log", "'Log sheet'" unquoted) is the shifted sheet.
    bool isSheet(QStringView name) const;

private:
    QString shift(QStringView text, bool onSheet, bool clampCells) const;

    QString m_sheet;
    int m_at;
    int m_count;
};

} // namespace tavrel
