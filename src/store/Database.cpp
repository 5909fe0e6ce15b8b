/*
 * Wraps one Qt SQLite connection kept under a unique connection name. It opens only existing files
 * unless create() is used, and gives each new raw handle the Unicode LIKE, the plain-text function
 * and the statement cache. exec, scalar and prepare run statements through that connection and
 * turn engine errors into readable text via describe. close makes the statement cache forget the
 * handle, counts statements still prepared on it, and removes the Qt connection whatever happens;
 * discard does the same but keeps the earlier error.
 */
#include "store/Database.h"

#include "store/PlainText.h"
#include "store/StatementCache.h"
#include "store/Transaction.h"
#include "store/UnicodeLike.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace tavrel {

namespace {
// Qt keys connections by name, so each open takes a fresh number from this atomic counter.
QAtomicInt connectionCounter;
// Read only when a connection opens, so changing it leaves open connections as they are.
int g_busyTimeout = 3000;

QString engineText(const QSqlError& error)
{
    QString text = error.driverText();
    const QString database = error.databaseText();
    // The database text is appended only when it differs, so one message is not shown twice.
    if (!database.isEmpty() && database != text)
        text = text.isEmpty() ? database : text + QStringLiteral(": ") + database;
    return text.isEmpty() ? error.text() : text;
}
} // namespace

Database::Database() = default;

Database::~Database()
{
    // A destructor cannot return the failure, so it is only logged.
    if (!close())
        qWarning("%s", qPrintable(m_lastError));
}

void Database::setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

int Database::busyTimeout()
{
    return g_busyTimeout;
}

bool Database::open(const QString& path, OpenMode mode)
{
    return openConnection(path, true, mode);
}

bool Database::create(const QString& path)
{
    if (QFileInfo::exists(path)) {
        m_lastError = QStringLiteral("The file %1 already exists.").arg(path);
        return false;
    }
    return openConnection(path, false, OpenMode::Shared);
}

bool Database::openConnection(const QString& path, bool mustExist, OpenMode mode)
{
    // A file opened before is let go first; one the engine would not let go
    // is a leak of that file's, not a reason to refuse this one.
    if (!close())
        qWarning("%s", qPrintable(m_lastError));
    // Kept absolute, so path() and messages do not depend on the working directory.
    m_path = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(m_path);
    if (mustExist && !info.exists()) {
        m_lastError = QStringLiteral("The database file %1 does not exist.").arg(m_path);
        return false;
    }
    if (mustExist && !info.isFile()) {
        m_lastError = QStringLiteral("%1 is not a database file.").arg(m_path);
        return false;
    }
    m_connectionName = QStringLiteral("tavrel-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    bool opened = false;
    {
        // This QSqlDatabase copy lives only in the block. It must be gone before discard removes
        // the connection, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeout));
        opened = db.open();
        if (!opened)
            m_lastError = describe(engineText(db.lastError()));
    }
    if (!opened) {
        discard();
        return false;
    }
    // These need the raw handle, so they come only after a successful open.
    registerUnicodeLike(handle());
    registerPlainText(handle());
    StatementCache::remember(handle());
    if (mode == OpenMode::Exclusive) {
        // Holds the write lock from now until the file is closed, so no other
        // program can read or write it meanwhile.
        const bool locked = exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) && [this] {
            Transaction lock(*this, Transaction::Mode::Exclusive);
            return lock.commit();
        }();
        if (!locked) {
            discard();
            return false;
        }
    }
    // Reading the catalogue proves the file is a database and is not locked.
    if (!scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).isValid()) {
        discard();
        return false;
    }
    return true;
}

bool Database::close()
{
    // An empty name means nothing is open, so a second close returns true.
    if (m_connectionName.isEmpty())
        return true;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            // Qt finalises the statements of its own queries, but not those
            // prepared on the raw handle. The engine then refuses to close,
            // and Qt forgets the handle anyway, with only a note in the
            // driver's error, so that note is the one sign of the leak.
            sqlite3* raw = handle();
            StatementCache::forget(raw);
            int pending = 0;
            for (sqlite3_stmt* s = raw ? sqlite3_next_stmt(raw, nullptr) : nullptr; s; s = sqlite3_next_stmt(raw, s))
                ++pending;
            db.close();
            const QSqlError error = db.lastError();
            if (error.isValid())
                failure = QStringLiteral("The database %1 could not be closed (%2 statements still open): %3")
                              .arg(fileName())
                              .arg(pending)
                              .arg(engineText(error));
        }
    }
    // Removed and cleared even when the close failed, so this object can open another file.
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    if (failure.isEmpty())
        return true;
    m_lastError = failure;
    return false;
}

void Database::discard()
{
    // close() may overwrite m_lastError, so the failure that led here is saved and put back.
    const QString error = m_lastError;
    static_cast<void>(close());
    m_lastError = error;
}

bool Database::isOpen() const
{
    return !m_connectionName.isEmpty() && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QString Database::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3* Database::handle() const
{
    const QVariant v = connection().driver()->handle();
    // The driver hands the handle over as a QVariant. It is used only when its type name is
    // exactly sqlite3*; otherwise null is returned.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

QString Database::describe(const QString& engineText) const
{
    const QString name = QFileInfo(m_path).fileName();
    const QString lower = engineText.toLower();
    // Checked in this order, so the first keyword found picks the message: "database is locked"
    // gives the in-use text.
    if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy")))
        return QStringLiteral("The database %1 is in use by another user or program (%2).").arg(name, engineText);
    if (lower.contains(QLatin1String("disk is full")))
        return QStringLiteral("The disk holding %1 is full; nothing was changed (%2).").arg(name, engineText);
    if (lower.contains(QLatin1String("not a database")) || lower.contains(QLatin1String("malformed")))
        return QStringLiteral("The file %1 is not a Tavrel database or is damaged (%2).").arg(name, engineText);
    if (lower.contains(QLatin1String("unable to open")) || lower.contains(QLatin1String("readonly")) ||
        lower.contains(QLatin1String("read-only")))
        return QStringLiteral("The database %1 cannot be opened for writing (%2).").arg(name, engineText);
    return QStringLiteral("Database error in %1: %2").arg(name, engineText);
}

bool Database::prepare(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    if (!query.prepare(sql)) {
        m_lastError = describe(engineText(query.lastError()));
        return false;
    }
    // Values are bound by position, so params must follow the ? marks in order.
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    return true;
}

bool Database::exec(const QString& sql, const QVariantList& params)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open.");
        return false;
    }
    QSqlQuery query(connection());
    // Without values the statement runs directly, with no separate prepare.
    if (params.isEmpty()) {
        if (!query.exec(sql)) {
            m_lastError = describe(engineText(query.lastError()));
            return false;
        }
        return true;
    }
    if (!prepare(query, sql, params))
        return false;
    if (!query.exec()) {
        m_lastError = describe(engineText(query.lastError()));
        return false;
    }
    return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open.");
        return {};
    }
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!prepare(query, sql, params))
        return {};
    if (!query.exec()) {
        m_lastError = describe(engineText(query.lastError()));
        return {};
    }
    // No row is not an error in itself. lastError is cleared unless the query reported one, and
    // the result is invalid either way.
    if (!query.next()) {
        if (query.lastError().isValid())
            m_lastError = describe(engineText(query.lastError()));
        else
            m_lastError.clear();
        return {};
    }
    QVariant v = query.value(0);
    // A NULL first value comes back as an empty QString, which stays valid, so callers can tell it
    // apart from a failure.
    return v.isNull() ? QVariant(QString()) : v;
}

bool Database::tableExists(const QString& table)
{
    // NOCASE matches the table name regardless of case.
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Database::columnNames(const QString& table)
{
    QStringList names;
    QSqlQuery query(connection());
    // An empty list means either no such table or a failed query; the two are not told apart.
    if (!prepare(query, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}) || !query.exec())
        return names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace tavrel
