#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace tavrel {

// The texts of the call-report wizard: the times offered, the heading and
// what the composer starts with. Times read "02:15 PM" whatever the
// system's language, and "14:15" in the 24-hour form.
class CallReportText
{
public:
    // 06:00 AM to 05:45 PM in steps of 15 minutes: 48 entries.
    static QStringList times();
    static QString twelveHour(const QTime& time);
    static QString twentyFourHour(const QTime& time);
    // An entry of either form; invalid when it is neither.
    static QTime parse(const QString& entry);

    static QStringList methods();
    static QString meeting() { return QStringLiteral("Meeting"); }

    static QString heading(const QString& company, const QString& type, const QString& division,
                           const QString& salesPerson);
    // The heading, the company's preamble when it has one, and "Details: ".
    static QString composerText(const QString& heading, const QString& preamble);
};

} // namespace tavrel
