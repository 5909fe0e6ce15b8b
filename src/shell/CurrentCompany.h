#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QWidget;

namespace tavrel {

class RecordSet;

// The company the company screen has current, as every other screen sees
// it. The company screen implements this and names itself once at start-up
// (provideBy); the screens of one company, the reminder, the call-report
// wizard and the overdue list reach the company only through here, never by
// writing its columns themselves.
class CurrentCompany
{
public:
    // The note under the company's name about its next appointment. The
    // company screen keeps the texts and colours them.
    enum class AppointmentNote
    {
        None,      // no note
        Made,      // an appointment was made with a contact
        Scheduled, // the reminder will schedule one on a date
    };

    virtual ~CurrentCompany() = default;

    // The loaded screen that provides the current company, or nullptr.
    static CurrentCompany* loaded();
    // loaded() while it is still the company screen given (a screen that
    // kept a pointer to it sees nothing once it was unloaded or replaced).
    static CurrentCompany* loadedAs(const QWidget* screen);
    // Names the screen (its registry name) that provides the company.
    static void provideBy(const QString& screenName);

    // The company screen itself: others take its place and size.
    virtual QWidget* screen() = 0;
    // The current company's key (0 for none or a new row not stored yet)
    // and name (empty for none).
    virtual qint64 key() const = 0;
    virtual QString name() const = 0;
    virtual bool hasCurrent() const = 0;
    // A column of the current company as last read or edited.
    virtual QVariant value(const QString& column) const = 0;

    // Stores a new company not stored yet, so that it has its key; *key is
    // 0 without a company.
    virtual bool storedKey(qint64* key, QString* error) = 0;
    // Stores whatever edit of the current company is pending.
    virtual bool storePending(QString* error) = 0;
    // The note about the next appointment; stored with the company at its
    // next move like an edit of the screen's own.
    virtual bool setAppointmentNote(AppointmentNote note, const QDate& date, QString* error) = 0;
    // The company was visited on the date: its last visit moves there and the
    // appointment note is done with.
    virtual bool setVisited(const QDate& date, QString* error) = 0;
    // Reads the list again after a change made to many companies at once,
    // staying on the company it was on.
    virtual bool reread(QString* error) = 0;

    // What the company picker of other screens shows and moves: the list
    // (read only), its model for a combo box, and a move to a company by key
    // (false when the screen refused to leave its company).
    virtual const RecordSet* list() const = 0;
    virtual QAbstractItemModel* listModel() const = 0;
    virtual bool pickCompany(qint64 key) = 0;
    // The position in the list of the first company whose name starts with
    // the text, any capitals; -1 for none.
    virtual int findName(const QString& prefix) = 0;
};

} // namespace tavrel
