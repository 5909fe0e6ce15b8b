/*
 * Builds the fixed texts of the call-report wizard: a list of quarter-hour times, their 12-hour
 * and 24-hour spellings, and a parser that reads either spelling back. It also supplies the
 * contact methods, the heading and the starting text handed to the composer. The 12-hour form is
 * built by hand with fixed AM and PM, so the wizard's times do not follow the system locale.
 */
#include "compose/CallReportText.h"

namespace tavrel {

QStringList CallReportText::times()
{
    QStringList list;
    // Starts at 06:00 and stops at 48 entries, so the last entry is 17:45 (47 steps of 15 minutes
    // add 11 h 45 min).
    for (QTime t(6, 0); list.size() < 48; t = t.addSecs(15 * 60))
        list << twelveHour(t);
    return list;
}

QString CallReportText::twelveHour(const QTime& time)
{
    // Midnight and noon both give 0 here and are shown as 12: 00:30 reads "12:30 AM" and 12:30
    // reads "12:30 PM".
    int hour = time.hour() % 12;
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CallReportText::twentyFourHour(const QTime& time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QTime CallReportText::parse(const QString& entry)
{
    // Case and surrounding spaces are ignored, so " 2:15 pm" is read like "02:15 PM".
    const QString text = entry.trimmed().toUpper();
    const bool pm = text.endsWith(QLatin1String("PM"));
    const bool am = text.endsWith(QLatin1String("AM"));
    // The suffix is cut off before splitting, so "02:15 PM" gives the parts "02" and "15"; an
    // entry without a suffix, such as "14:15", is split as it stands.
    const QStringList parts = text.left(am || pm ? text.size() - 2 : text.size()).trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return {};
    bool okHour = false, okMinute = false;
    int hour = parts.at(0).toInt(&okHour);
    const int minute = parts.at(1).toInt(&okMinute);
    if (!okHour || !okMinute)
        return {};
    if (am || pm) {
        if (hour < 1 || hour > 12)
            return {};
        // Maps 12 AM to 0 and 12 PM to 12, because 12 % 12 is 0 and 12 is added only for PM; 2 PM
        // becomes 14.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Out-of-range 24-hour values such as 25:00 or 10:75 make an invalid QTime, which callers test
    // with isValid().
    return QTime(hour, minute);
}

QStringList CallReportText::methods()
{
    return {QStringLiteral("Correspondence"), QStringLiteral("Delivery"), meeting(), QStringLiteral("Other"),
            QStringLiteral("Telephone Call")};
}

QString CallReportText::heading(const QString& company, const QString& type, const QString& division,
                                const QString& salesPerson)
{
    return QStringLiteral("CALL REPORT\n\nCompany: ") + company + QStringLiteral("\nType of Company: ") + type +
           QStringLiteral("\nDivision: ") + division + QStringLiteral("\nSales Person: ") + salesPerson;
}

QString CallReportText::composerText(const QString& heading, const QString& preamble)
{
    if (preamble.isEmpty())
        return heading + QStringLiteral("\n\nDetails: \n");
    return heading + QStringLiteral("\n\nPreamble: \n") + preamble + QStringLiteral("\n\nDetails: \n");
}

} // namespace tavrel
