#include "store/RecordSet.h"

#include <QCoreApplication>
#include <QSet>
#include <QSignalBlocker>

// Every record set of the program, for what concerns them all: storing their
// edits when the program ends, and letting go of a database.
namespace tavrel {

namespace {

QSet<RecordSet*>& openRecordSets()
{
    static QSet<RecordSet*> sets;
    return sets;
}

void storeAtProgramEnd()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(), [] {
        // Nobody is left to ask at this point; the log keeps what was lost.
        QString error;
        if (!RecordSet::storeAllPending(&error))
            qWarning("Changes not stored at the end: %s", qPrintable(error));
    });
}

} // namespace

RecordSet::RecordSet(Database* db, QObject* parent) : QObject(parent), m_db(db)
{
    openRecordSets().insert(this);
    storeAtProgramEnd();
}

RecordSet::~RecordSet()
{
    // Its owner is being destroyed with it: the screen's controls and the
    // handlers that follow the record set may be gone already, so closing
    // tells no one.
    const QSignalBlocker quiet(this);
    if (!close())
        qWarning("Changes not stored when a list was let go: %s", qPrintable(m_lastError));
    openRecordSets().remove(this);
}

bool RecordSet::storeAllPending(QString* error)
{
    return storeAllPendingOn(nullptr, error);
}

bool RecordSet::storeAllPendingOn(const Database* db, QString* error)
{
    return storePendingWhere([db](const RecordSet* rs) { return !db || rs->m_db == db; }, error);
}

bool RecordSet::storePendingIn(const QObject* owner, QString* error)
{
    return storePendingWhere(
        [owner](const RecordSet* rs) {
            for (const QObject* o = rs; o; o = o->parent())
                if (o == owner)
                    return true;
            return false;
        },
        error);
}

bool RecordSet::storePendingWhere(const std::function<bool(const RecordSet*)>& chosen, QString* error)
{
    bool ok = true;
    for (RecordSet* rs : openRecordSets()) {
        if (!chosen(rs) || rs->storePending())
            continue;
        ok = false;
        if (error && !error->contains(rs->lastError()))
            *error += (error->isEmpty() ? QString() : QStringLiteral("\n")) + rs->lastError();
    }
    return ok;
}

QList<RecordSet*> RecordSet::openOn(const Database* db)
{
    QList<RecordSet*> open;
    for (RecordSet* rs : openRecordSets())
        if (rs->m_db == db && rs->m_open)
            open << rs;
    return open;
}

void RecordSet::detachAllFrom(const Database* db)
{
    for (RecordSet* rs : openRecordSets())
        if (rs->m_db == db)
            rs->detach();
}

void RecordSet::detach()
{
    // Whatever could be stored was stored before; what is left cannot be.
    if (m_open) {
        emit aboutToReset();
        m_open = false;
        m_isNew = false;
        m_pending.clear();
        m_rowIds.clear();
        m_eagerRows.clear();
        m_cache.clear();
        m_current.clear();
        m_position = -1;
        emit rowsReset();
        emit currentChanged();
    }
    m_fetch = SqliteStatement();
    m_db = nullptr;
}

} // namespace tavrel
