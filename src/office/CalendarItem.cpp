/*
 * Builds one task or appointment and turns it into iCalendar text with libical, then writes it as
 * a file under the home folder, or also opens it with the desktop. A task keeps only a due day; an
 * appointment keeps a start, taken from the clock when it is made, and a length in minutes. toIcs
 * gives each call a new UID and time stamp, save names each file by time and a random suffix, and
 * display calls save before opening the path it returns.
 */
#include "office/CalendarItem.h"

#include "office/Desktop.h"
#include "store/AtomicFile.h"
#include "store/Clock.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QTimeZone>
#include <QUuid>

#include <libical/ical.h>

namespace tavrel {

namespace {

// Builds a date-only value (is_date set), so DUE carries a day with no time or zone.
icaltimetype dateOnly(const QDate& d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    t.is_date = 1;
    return t;
}

icaltimetype utcTime(const QDateTime& moment)
{
    // The moment is converted to UTC and tagged with libical's UTC zone. Seconds are kept and any
    // milliseconds are dropped.
    const QDateTime utc = moment.toUTC();
    icaltimetype t = icaltime_null_time();
    t.year = utc.date().year();
    t.month = utc.date().month();
    t.day = utc.date().day();
    t.hour = utc.time().hour();
    t.minute = utc.time().minute();
    t.second = utc.time().second();
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

} // namespace

CalendarItem CalendarItem::task(const QString& summary, const QDate& due)
{
    CalendarItem item;
    item.m_kind = Kind::Task;
    item.m_summary = summary;
    item.m_due = due;
    return item;
}

CalendarItem CalendarItem::appointment(const QString& summary, int minutes)
{
    CalendarItem item;
    item.m_kind = Kind::Appointment;
    item.m_summary = summary;
    item.m_minutes = minutes;
    const QDateTime now = Clock::now();
    // The start is the next full hour in the clock's own time zone: at 14:37, or at 14:00 exactly,
    // it is 15:00. addSecs carries a start at 23:xx over into the next day.
    item.m_start = QDateTime(now.date(), QTime(now.time().hour(), 0), now.timeZone()).addSecs(3600);
    return item;
}

QByteArray CalendarItem::toIcs() const
{
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Tavrel//Tavrel 7.2.0//EN"));
    icalcomponent* item = icalcomponent_new(m_kind == Kind::Task ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    // A new random UID is made on every call, so saving the same item twice gives the calendar two
    // separate items.
    const QByteArray uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@tavrel";
    icalcomponent_add_property(item, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(item, icalproperty_new_dtstamp(utcTime(Clock::now())));
    icalcomponent_add_property(item, icalproperty_new_summary(m_summary.toUtf8().constData()));
    if (m_kind == Kind::Task) {
        icalcomponent_add_property(item, icalproperty_new_due(dateOnly(m_due)));
    } else {
        icalcomponent_add_property(item, icalproperty_new_dtstart(utcTime(m_start)));
        // The duration is given in seconds, so 90 minutes become 5400.
        icalcomponent_add_property(item, icalproperty_new_duration(icaldurationtype_from_int(m_minutes * 60)));
    }
    icalcomponent_add_component(calendar, item);
    // The _r variant returns a buffer the caller owns, hence the free. The item belongs to the
    // calendar once added, so only the calendar is freed.
    char* text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray out(text);
    free(text);
    icalcomponent_free(calendar);
    return out;
}

bool CalendarItem::save(QString* path, QString* error) const
{
    const QString folder =
        HomeFolder::filePath(m_kind == Kind::Task ? QStringLiteral("Mail/Tasks") : QStringLiteral("Mail/Calendar"));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The file name is a local time stamp, a blank and the first eight hex digits of a new UUID,
    // so two items saved within the same second still get different names.
    const QString file = QDir(folder).filePath(QStringLiteral("%1 %2.ics")
                                                   .arg(Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                                        QUuid::createUuid().toString(QUuid::Id128).left(8)));
    QString reason;
    // On failure, the reason from AtomicFile is reported together with the folder's name.
    if (!AtomicFile::write(file, toIcs(), &reason)) {
        *error = QStringLiteral("The calendar item could not be written to %1: %2")
                     .arg(QDir::toNativeSeparators(folder), reason);
        return false;
    }
    // path may be null when the caller does not need the file name, but error must be valid
    // whenever false can be returned.
    if (path)
        *path = file;
    return true;
}

bool CalendarItem::display(QString* error) const
{
    QString path;
    // display always saves first and opens the file just written; save's error is passed through
    // unchanged.
    if (!save(&path, error))
        return false;
    QString reason;
    if (!Desktop::openFile(path, &reason)) {
        *error = reason.isEmpty() ? QStringLiteral("The calendar application could not be started.") : reason;
        return false;
    }
    return true;
}

} // namespace tavrel
