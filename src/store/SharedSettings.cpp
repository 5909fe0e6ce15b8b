/*
 * Reads and writes the administrator password hash in the settings row of TABLE02 through one
 * RecordSet. The row is refreshed before each question and closed after it. A failure leaves its
 * message for lastError.
 */
#include "store/SharedSettings.h"

#include "store/TableColumns.h"

#include "store/RecordSet.h"

namespace tavrel {

SharedSettings::SharedSettings(Database* shared) : m_row(std::make_unique<RecordSet>(shared))
{
    m_row->setRecordSource(PasswordColumns::Table);
}

SharedSettings::~SharedSettings() = default;

bool SharedSettings::read()
{
    if (!m_row->refresh()) {
        m_lastError = m_row->lastError();
        return false;
    }
    // A refresh that succeeds on an empty table is still a failure here.
    if (!m_row->hasCurrent()) {
        m_lastError = QStringLiteral("The settings row of TAVREL.db is missing.");
        return false;
    }
    return true;
}

bool SharedSettings::passwordHash(QString* hash)
{
    if (!read())
        return false;
    *hash = m_row->value(PasswordColumns::Password).toString();
    // Nothing stays open on the shared file between questions.
    if (!m_row->close()) {
        m_lastError = m_row->lastError();
        return false;
    }
    return true;
}

bool SharedSettings::setPasswordHash(const QString& hash)
{
    if (!read())
        return false;
    // If setValue fails, close is never called.
    if (!m_row->setValue(PasswordColumns::Password, hash) || !m_row->close()) {
        m_lastError = m_row->lastError();
        return false;
    }
    return true;
}

} // namespace tavrel
