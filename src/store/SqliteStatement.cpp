/*
 * Wraps one SQLite prepared statement. The constructor prepares the SQL, the bind methods attach
 * QVariant or text values to 1-based placeholders, and next() steps row by row or run() steps to
 * the end. The column methods read the current row. A failure is kept as text in m_error, taken
 * from the connection's last message, so a false return is read together with error(). A statement
 * that failed to prepare has a null handle, and the bind, step and reset calls then return early;
 * the handle is finalised only by the destructor or by move assignment.
 */
#include "store/SqliteStatement.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <utility>

namespace tavrel {

// With no connection nothing is prepared and the error is set directly, since sqlite3_errmsg needs
// a handle to read from.
SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    if (!db) {
        m_error = QStringLiteral("The database is not open.");
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // The message is read before finalising, and m_stmt is then nulled so isValid() reports
        // the failure.
        setErrorFromHandle();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The source is left with null handles, so its destructor finalises nothing and the statement
// keeps a single owner.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_error(std::move(other.m_error)), m_texts(std::move(other.m_texts))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held before is finalised first, so assigning over a live statement does
        // not leak its handle.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_error = std::move(other.m_error);
        m_texts = std::move(other.m_texts);
    }
    return *this;
}

void SqliteStatement::setErrorFromHandle()
{
    m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("The database is not open.");
}

bool SqliteStatement::bindAll(const QVariantList& values)
{
    if (!m_stmt)
        return false;
    // Resetting first is needed because a statement mid-step refuses new bindings. Clearing makes
    // placeholders beyond the list bind NULL rather than keep earlier values: three values on a
    // five-placeholder statement leave placeholders 4 and 5 NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // Stops at the first value that fails, returning false with error() set; the values before it
    // stay bound.
    for (int i = 0; i < values.size(); ++i)
        if (!bind(i + 1, values.at(i)))
            return false;
    return true;
}

bool SqliteStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return false;
    int rc = SQLITE_OK;
    // A null variant of a known type and an invalid variant both bind SQL NULL.
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Each listed integer kind, and bool as 0 or 1, binds as a 64-bit integer.
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDate:
            // A date binds as ISO yyyy-MM-dd text. The temporary UTF-8 lives to the end of the
            // call, and SQLITE_TRANSIENT makes the engine copy it.
            rc = sqlite3_bind_text(m_stmt, index, value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Every other type, QString included, binds as its toString() text in UTF-8 with an
        // explicit byte length, so embedded zero bytes are kept.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        setErrorFromHandle();
        return false;
    }
    return true;
}

bool SqliteStatement::bindText(int index, const QString& text)
{
    if (!m_stmt)
        return false;
    // A statement mid-step refuses any binding, and the engine still reads
    // the room the text had: it is left as it is.
    if (index < 1 || index > sqlite3_bind_parameter_count(m_stmt) || sqlite3_stmt_busy(m_stmt))
        return bind(index, text); // reports the engine's own error
    // The buffer list grows to the placeholder number: binding index 3 with one slot resizes the
    // list to three and uses slot 2.
    if (m_texts.size() < static_cast<size_t>(index))
        m_texts.resize(static_cast<size_t>(index));
    QByteArray& utf8 = m_texts[static_cast<size_t>(index - 1)];
    // Ids, names and stamps are ASCII: copied as they are into room already
    // there; anything else is converted.
    const qsizetype length = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // Resizing to the character count reuses the buffer's earlier capacity, and for ASCII text one
    // byte per character is exactly its UTF-8.
    utf8.resize(length);
    char* out = utf8.data();
    qsizetype i = 0;
    while (i < length && in[i] < 0x80) {
        out[i] = static_cast<char>(in[i]);
        ++i;
    }
    // The loop stops at the first character of 0x80 or more. For "Aé" it copies A, stops at i = 1,
    // and the whole text is then converted instead.
    if (i < length)
        utf8 = text.toUtf8();
    // As bind() does, a null text binds an empty one, never NULL.
    if (sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC) != SQLITE_OK) {
        setErrorFromHandle();
        // The room has changed under the text bound before.
        sqlite3_bind_null(m_stmt, index);
        return false;
    }
    return true;
}

bool SqliteStatement::bindText(int index, const QVariant& value)
{
    if (value.isValid() && !value.isNull() && value.typeId() == QMetaType::QString)
        return bindText(index, *static_cast<const QString*>(value.constData()));
    return bind(index, value);
}

bool SqliteStatement::next()
{
    if (!m_stmt)
        return false;
    // SQLITE_DONE clears error(), so after false an empty error() means the rows ran out and a
    // non-empty one means a failure.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        m_error.clear();
    } else {
        setErrorFromHandle();
    }
    return false;
}

bool SqliteStatement::run()
{
    if (!m_stmt)
        return false;
    int rc;
    // Rows are stepped through and discarded. Both outcomes reset the statement, so it can run
    // again and holds no read lock.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        setErrorFromHandle();
        sqlite3_reset(m_stmt);
        return false;
    }
    m_error.clear();
    sqlite3_reset(m_stmt);
    return true;
}

void SqliteStatement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void SqliteStatement::clearBindings()
{
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

// These column methods do not check the handle and need a prepared statement; value(), int64() and
// isNull() also need a row made ready by next().
QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString SqliteStatement::columnDeclaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QString SqliteStatement::columnOriginTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, column));
}

QString SqliteStatement::columnOriginName(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
}

QVariant SqliteStatement::value(int column) const
{
    // The cell's stored type picks the QVariant, so an integer comes back as qint64 whatever the
    // column's declared type.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    case SQLITE_NULL:
        return QVariant();
    // The remaining case is text, converted from UTF-8 using its byte length.
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                          sqlite3_column_bytes(m_stmt, column)));
    }
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool SqliteStatement::isNull(int column) const
{
    // Tests the stored type, so an empty text or a zero is not null.
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace tavrel
