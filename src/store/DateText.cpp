#include "DateText.h"

#include <QLocale>

namespace tavrel {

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

} // namespace tavrel
