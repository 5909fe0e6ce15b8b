#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tavrel {

class RecordSet;

// The table format in which lists travel to the spreadsheet: a heading row
// with the column names, then one line per row, cells separated by tabs.
// A tab or line end inside a value becomes a blank, so a cell never spills
// into the next one.
class ClipboardTable
{
public:
    QStringList headings;
    QList<QStringList> rows;

    static ClipboardTable fromRecordSet(const RecordSet& records);
    // The given rows of a grid (all rows when none are given), every column.
    static ClipboardTable fromModel(const QAbstractItemModel& model, const QList<int>& rows = {});
    static ClipboardTable parse(const QString& text);

    QString toText() const;

    // Reads the text one line at a time without keeping the rows: the first
    // call gets the headings. Stops early when the callback returns false.
    static void forEachLine(QStringView text, const std::function<bool(const QList<QStringView>&)>& line);

    // What a cell holds when it reaches a spreadsheet: a number (qint64 or
    // double), a date (QDate), or text. Digits with a leading zero (a
    // telephone number) and long digit strings (account numbers) stay text.
    static QVariant typedCell(QStringView text);

    // The same decision without building a QVariant, for long tables.
    enum class CellKind
    {
        Empty,
        Integer,
        Real,
        Date,
        Text
    };
    static CellKind kindOf(QStringView text, double* number, QDate* date);
};

} // namespace tavrel
