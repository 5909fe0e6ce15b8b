#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavrel::bench {

// The least work of logging a call into a generated log: every package entry
// but the sheet copied as its compressed bytes, the sheet's XML rewritten as
// bytes with every row and cell moved down by one and the call put first,
// written beside the file, flushed to disk and renamed into place. It knows
// the generated log's layout (one sheet, no formulas, no areas besides the
// used range, the date and time styled in column A), so it does none of the
// reading a workbook of unknown shape needs. Empty on success, else what failed.
QString insertFirstRowRaw(const QString& path, const QByteArray& sheetPart, double serial, const QList<QString>& texts);

// Whether two packages hold the same entries in the same order, each with the
// same content: XML parts compared as XML (elements, attributes, text), so
// that the way the XML was written does not count. Empty when they do, else
// the first difference.
QString samePackages(const QString& a, const QString& b);

} // namespace tavrel::bench
