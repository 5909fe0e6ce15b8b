#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// How the workbook reader types the raw values of a sheet's cells.
namespace tavrel::sheetcells {

// What a cell style's number format shows of a serial number.
enum class Shown
{
    Number,
    Date,
    Time
};

// The kind of an .xlsx cell style from its number format (a built-in id,
// or the format code of a custom one).
Shown shownAs(int id, const QString& code);

// A serial day number (days since 1899-12-30, the time of day as fraction):
// a date when it falls on midnight, a date and time otherwise; a time alone
// for a time format below one day.
QVariant fromSerial(double serial, Shown shown);

// "2026-03-04", "2026-03-04T09:30:15" or "2026-03-04 09:30:15": a date, or a
// date and time when the time of day is not midnight.
QVariant fromIsoText(const QString& text);

// qint64 for a whole number, double otherwise.
QVariant wholeOrFraction(double number);

// The column index (from 0) of a cell reference such as "AB12".
int columnOf(QStringView reference);

} // namespace tavrel::sheetcells
