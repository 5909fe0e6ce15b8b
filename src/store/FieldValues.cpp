/*
 * Converts field values by column kind in three directions: from the form read from the file into
 * the form the record set hands out (fromStored), from a screen's value into the form to be stored
 * (normalised), and between values when comparing them (isEmpty, same). normalised reports a value
 * that does not fit its kind through error and returns null. isEmpty and same treat null, invalid
 * and empty text as one value, so null and "" compare equal.
 */
#include "store/FieldValues.h"

#include "store/DateText.h"

#include <QDate>
#include <QDateTime>

namespace tavrel::fieldvalue {

QVariant fromStored(ColumnKind kind, const QVariant& stored)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (kind) {
    case ColumnKind::Date:
        // Only dates kept as text are parsed, through DateText's stored form; a date held in any
        // other type is returned unchanged.
        if (stored.typeId() == QMetaType::QString) {
            const QDate date = DateText::fromStored(stored.toString());
            // Text that is not a date is handed back as it is, never lost.
            return date.isValid() ? QVariant(date) : stored;
        }
        return stored;
    case ColumnKind::Text:
    case ColumnKind::Memo:
        // Byte arrays are kept as they are; anything else becomes text, so a stored integer 42 in
        // a text column comes back as "42".
        return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toString());
    case ColumnKind::Number:
    case ColumnKind::Counter:
        return stored;
    }
    return stored;
}

// Every refusal sets *error, so error must not be null for a value that can fail; empty input
// returns null without touching error, which lets callers tell an empty field from a refused one
// only by error.
QVariant normalised(ColumnKind kind, const QVariant& value, QString* error)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (kind) {
    case ColumnKind::Date: {
        // An invalid QDate is treated as an empty field, not refused.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        // A QDateTime keeps only its date; the time of day is dropped.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        // Typed text is read in display form, unlike text read from the file in fromStored.
        const QDate date = DateText::fromDisplay(text);
        if (!date.isValid()) {
            *error = QStringLiteral("\"%1\" is not a date.").arg(text);
            return {};
        }
        return date;
    }
    case ColumnKind::Number:
    case ColumnKind::Counter: {
        // A check box's state becomes 1 or 0.
        if (value.typeId() == QMetaType::Bool)
            return qint64(value.toBool() ? 1 : 0);
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            // The round trip through qint64 drops any fraction: 2.0 gives 2 and passes, while 2.5
            // gives 2, differs from 2.5 and is refused.
            if (d != static_cast<double>(static_cast<qint64>(d))) {
                *error = QStringLiteral("%1 is not a whole number.").arg(d);
                return {};
            }
            return static_cast<qint64>(d);
        }
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        // Only whole decimal text converts: "12" gives 12, while "1.5" or "12a" is refused.
        const qint64 n = text.toLongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("\"%1\" is not a whole number.").arg(text);
            return {};
        }
        return n;
    }
    case ColumnKind::Text:
    case ColumnKind::Memo:
        // A date given to a text column is stored in display form.
        if (value.typeId() == QMetaType::QDate)
            return DateText::toDisplay(value.toDate());
        return value.toString();
    }
    // Reached only for a kind outside the enum; the value passes unchanged.
    return value;
}

bool isEmpty(const QVariant& v)
{
    // Text of spaces only is not empty here.
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool same(const QVariant& a, const QVariant& b)
{
    // Two empty values match (null equals ""), and an empty value never matches a non-empty one;
    // otherwise QVariant equality decides.
    if (isEmpty(a) || isEmpty(b))
        return isEmpty(a) && isEmpty(b);
    return a == b;
}

} // namespace tavrel::fieldvalue
