#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace tavrel {

// What an .xls (97-2003) sheet holds that FreeXL does not give: the value
// the workbook stored with each formula when it was last calculated
// (FreeXL gives formula cells as empty), and TRUE, FALSE and error values
// (FreeXL gives all three as the numbers 1 and 0). They are read from the
// workbook's own records: the compound file's Workbook stream, its list of
// sheets, and the cell records of one sheet.
// Every size, offset and sector number in the file is a claim: each is
// checked against the file before it is used, every loop is bounded by the
// file's size, and nothing is allocated for more than the file holds, so a
// damaged or crafted file is refused rather than read past its end.
class XlsFormulaValues
{
public:
    // Reads the sheet at the given position of the workbook's sheet list
    // (from 0, as FreeXL counts them). False with the reason when the
    // workbook cannot be read so far.
    [[nodiscard]] bool read(const QString& path, int sheetIndex, QString* error);

    enum class Found
    {
        None,   // the cell holds no formula, TRUE, FALSE or error
        Value,  // *value is set, typed as WorkbookReader types cells
        Unknown // a formula whose value the workbook does not hold
    };
    // Row and column from 0.
    Found cell(int row, int column, QVariant* value) const;
    // One past the last row and column of a cell found.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

private:
    // Keyed by row << 16 | column; an invalid QVariant marks an unknown value.
    QHash<quint32, QVariant> m_cells;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace tavrel
