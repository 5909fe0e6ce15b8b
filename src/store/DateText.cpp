#include "store/DateText.h"

#include <QLocale>
#include <QRegularExpression>

namespace tavrel {

namespace {

// The formats a written date is tried in once fromDisplay has not read it.
QStringList writtenFormats()
{
    // The short format without its leading zeros ("5/4/2026"); Qt's d and M
    // take a leading zero too.
    static const QRegularExpression twoDigitDay(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression twoDigitMonth(QStringLiteral("(?<!M)MM(?!M)"));
    QString relaxed = DateText::shortFormat();
    relaxed.replace(twoDigitDay, QStringLiteral("d")).replace(twoDigitMonth, QStringLiteral("M"));
    QStringList formats{relaxed};
    const QString longFormat = QLocale::system().dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    for (const QString& format : {longFormat, QString(longFormat).remove(weekday)}) {
        formats << format;
        if (format.contains(QLatin1String("MMMM")))
            formats << QString(format).replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    }
    return formats;
}

} // namespace

QString DateText::toStored(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QDate DateText::fromStored(const QString& text)
{
    // A stored value may carry a time of day written by another program.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QString DateText::shortFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Two-digit years read back into the wrong century; always show four.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString DateText::toDisplay(const QDate& date)
{
    return date.isValid() ? QLocale::system().toString(date, shortFormat()) : QString();
}

QDate DateText::fromDisplay(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QDate date = QLocale::system().toDate(trimmed, shortFormat());
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    // A year of fewer than four digits ("1/15/27") would be read as one of
    // the first centuries: refused rather than guessed.
    if (date.isValid() && date.year() < 1000)
        return {};
    return date;
}

QDateTime DateText::fromWritten(const QString& text)
{
    QString date = text.simplified();
    QTime time(0, 0);
    static const QRegularExpression timeAtEnd(
        QStringLiteral("(?:^|[\\sT])(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?\\s*(?:([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch written = timeAtEnd.match(date);
    if (written.hasMatch()) {
        int hour = written.captured(1).toInt();
        const QString half = written.captured(4).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return {};
            hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
        }
        time = QTime(hour, written.captured(2).toInt(), written.captured(3).toInt());
        if (!time.isValid())
            return {};
        date = date.left(written.capturedStart()).trimmed();
        if (date.endsWith(QLatin1Char(',')))
            date.chop(1);
    }
    QDate day = fromDisplay(date);
    if (!day.isValid()) {
        // The system locale is read once per run, and so are its formats.
        static const QStringList formats = writtenFormats();
        const QLocale locale = QLocale::system();
        for (const QString& format : formats) {
            day = locale.toDate(date, format);
            if (day.isValid())
                break;
        }
    }
    if (!day.isValid()) {
        // ISO with fractions of a second or a time zone, taken as written.
        const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!iso.isValid())
            return {};
        day = iso.date();
        time = iso.time();
    }
    if (day.year() < 1000)
        return {};
    return QDateTime(day, time);
}

} // namespace tavrel
