#pragma once

#include <QDate>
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
};

} // namespace tavrel
