#pragma once

#include <QString>
#include <QVariantList>

namespace tavrel {

// Puts a new first row into a sheet of an .xlsx workbook in place, as a
// spreadsheet's "insert row" does, keeping everything else of the file: the
// package is copied entry by entry beside itself, every entry the insert does
// not change as its compressed bytes, and renamed into place, so a failure
// leaves the workbook as it was.
//
// What moves down by one row: the sheet's rows and cells, the references of
// formulas (on that sheet, and wherever another sheet, a chart, a pivot cache
// or a defined name names it), shared and array formula ranges, merged cells,
// the filter, conditional formats, validations, hyperlinks, page breaks, the
// sheet's tables, notes and drawings. The calculation chain is dropped and
// the workbook recalculates when it is next opened.
class SheetRowInsert
{
public:
    // The sheet the workbook opens with (its active tab) gets cells as its
    // new row 1, from column A: a QDateTime is shown as a date and time, a
    // number as a number, anything else as text (an empty text leaves its
    // cell empty). The new cells take the cell styles of the row they push
    // down; the date and time takes a date-time style of the workbook's, one
    // being added when there is none. Refused, with the file untouched, when
    // the sheet's last row (1,048,576) is in use.
    [[nodiscard]] static bool insertFirstRow(const QString& path, const QVariantList& cells, QString* error);
};

} // namespace tavrel
