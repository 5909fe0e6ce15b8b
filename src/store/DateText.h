#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tavrel {

// Dates are stored as ISO text (YYYY-MM-DD) so that they sort and compare as
// dates, and are shown in the system's short date format with a four-digit year.
class DateText
{
public:
    static QString toStored(const QDate& date);
    static QDate fromStored(const QString& text);
    static QString shortFormat();
    static QString toDisplay(const QDate& date);
    // Accepts the short date format and ISO, both with a four-digit year; an
    // invalid date when neither fits.
    static QDate fromDisplay(const QString& text);
    // A date as people write it into a sheet: as fromDisplay reads it, with
    // or without the leading zeros of the short format, or in the long
    // format of the system locale with or without the day of the week and
    // with the month's name whole or shortened ("5 April 2026", "5 Apr
    // 2026"); a time of day may follow ("14:30", "14:30:15", "2:30 PM").
    // Midnight when no time is written; invalid when none of them reads the
    // text or the year has fewer than four digits.
    static QDateTime fromWritten(const QString& text);
};

} // namespace tavrel
