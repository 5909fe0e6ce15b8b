/*
 * Types the raw values of .xlsx cells. shownAs sorts a style's number format into Number, Date or
 * Time, and fromSerial uses that result to turn a serial day number into a QDate, QTime or
 * QDateTime. fromIsoText reads dates held as text. wholeOrFraction and columnOf stand on their
 * own.
 */
#include "office/SheetCells.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace tavrel::sheetcells {

namespace {
constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;
}

Shown shownAs(int id, const QString& code)
{
    // Built-in ids are decided by the id alone, before the format code is looked at.
    if ((id >= 14 && id <= 17) || id == 22)
        return Shown::Date;
    if ((id >= 18 && id <= 21) || id == 45 || id == 47)
        return Shown::Time;
    if (code.isEmpty())
        return Shown::Number;
    // Elapsed hours or minutes ([h]:mm) are durations, kept as numbers.
    static const QRegularExpression elapsed(QStringLiteral("\\[(h+|m+|s+)\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (code.contains(elapsed))
        return Shown::Number;
    // Day, month or year parts outside quotes, brackets and escapes.
    static const QRegularExpression literals(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    QString bare = code;
    // Quoted text, bracketed parts and escaped characters are removed first, so a letter d inside
    // a quoted word does not make the format a date.
    bare.remove(literals);
    // A lone m may be a month or a minute, so only mmm or longer counts as a date part. "mm:ss" is
    // found as Time through the s, and "yyyy-mm-dd" as Date.
    static const QRegularExpression dateParts(QStringLiteral("[dDyY]|m{3,}"));
    static const QRegularExpression timeParts(QStringLiteral("[hHsS]"));
    if (bare.contains(dateParts))
        return Shown::Date;
    if (bare.contains(timeParts))
        return Shown::Time;
    return Shown::Number;
}

QVariant fromSerial(double serial, Shown shown)
{
    // For 45000.5: days is 45000 and rest is 43200000, which is 12:00. For -0.25, rest starts
    // negative and is moved to 18:00 on day -1, which is 1899-12-29.
    const qint64 ms = qRound64(serial * kMsPerDay);
    qint64 days = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
    // A Time format gives a QTime alone only below one day; a serial of 1.5 with a Time format
    // still gives a QDateTime.
    if (shown == Shown::Time && days == 0)
        return time;
    const QDate date = QDate(1899, 12, 30).addDays(days);
    if (rest == 0)
        return date;
    return QDateTime(date, time);
}

QVariant fromIsoText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Ten characters or fewer are read as a date only, and give an invalid QDate if they are not
    // one.
    if (trimmed.size() <= 10)
        return QDate::fromString(trimmed, Qt::ISODate);
    QDateTime when = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        return QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (when.time() == QTime(0, 0))
        return when.date();
    // Rebuilding from the date and time alone drops any offset given in the text, and the result
    // is in local time.
    return QDateTime(when.date(), when.time());
}

QVariant wholeOrFraction(double number)
{
    // The size first: a number past the range of qint64 cannot be converted to one.
    if (qAbs(number) < 1e15 && number == static_cast<double>(static_cast<qint64>(number)))
        return static_cast<qint64>(number);
    return number;
}

int columnOf(QStringView reference)
{
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        // For "AB12": A gives 1, then B gives 1*26+2 = 28, and the function returns 27. A
        // reference with no leading letter gives -1.
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
        // Far past the last column (XFD): no need to count further, nor to overflow.
        if (column > (1 << 20))
            return 1 << 20;
    }
    return column - 1;
}

} // namespace tavrel::sheetcells
