#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tavrel {

// Tasks and appointments for the user's calendar, as iCalendar files.
// "Display" writes the item and opens it with the desktop's calendar
// application; "Save" only writes it.
class CalendarItem
{
public:
    enum class Kind
    {
        Task,
        Appointment
    };

    // A task (VTODO) due on a day.
    static CalendarItem task(const QString& summary, const QDate& due);
    // An appointment (VEVENT) lasting the given minutes, starting at the next
    // full hour after now: the caller gives no start, and the user moves it.
    static CalendarItem appointment(const QString& summary, int minutes);

    Kind kind() const { return m_kind; }
    QString summary() const { return m_summary; }
    QDate due() const { return m_due; }
    QDateTime start() const { return m_start; }
    int minutes() const { return m_minutes; }

    QByteArray toIcs() const;

    // Into Mail/Tasks or Mail/Calendar of the home folder; the path in *path.
    bool save(QString* path, QString* error) const;
    bool display(QString* error) const;

private:
    Kind m_kind = Kind::Task;
    QString m_summary;
    QDate m_due;
    QDateTime m_start;
    int m_minutes = 0;
};

} // namespace tavrel
