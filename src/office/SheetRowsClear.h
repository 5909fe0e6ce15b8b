#pragma once

#include <QString>

namespace tavrel {

// Empties the rows below a sheet's heading row of an .xlsx workbook in place,
// as a spreadsheet's "clear contents" does: their cells keep their styles but
// lose their values and formulas. Everything else of the package stays as it
// is: the other sheets, the heading row and its formatting, column widths,
// filters, names and styles. The workbook is written beside itself and
// renamed into place, so a failure leaves it as it was. The calculation chain
// is dropped (it may name the cleared formulas); the spreadsheet program
// rebuilds it.
class SheetRowsClear
{
public:
    [[nodiscard]] static bool clearBelow(const QString& path, const QString& sheetName, int headingRow, QString* error);
};

} // namespace tavrel
