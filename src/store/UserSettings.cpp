#include "store/UserSettings.h"

#include "store/Database.h"
#include "store/RecordSet.h"

#include <QSqlQuery>

namespace tavrel {

UserSettings::UserSettings(Database* user)
    : m_display(std::make_unique<RecordSet>(user)), m_personal(std::make_unique<RecordSet>(user)), m_user(user)
{
    m_display->setRecordSource(QStringLiteral("TABLE01"));
    m_personal->setRecordSource(QStringLiteral("TABLE02"));
}

UserSettings::~UserSettings() = default;

bool UserSettings::load()
{
    for (RecordSet* row : {m_display.get(), m_personal.get()}) {
        if (!row->refresh()) {
            m_lastError = row->lastError();
            return false;
        }
        if (!row->hasCurrent()) {
            m_lastError = QStringLiteral("The settings row of %1 is missing in User.db.").arg(row->recordSource());
            return false;
        }
    }
    return true;
}

QString UserSettings::text(RecordSet* row, const QString& column) const
{
    return row->hasCurrent() ? row->value(column).toString() : QString();
}

bool UserSettings::write(RecordSet* row, const QString& column, const QString& value)
{
    if (!row->isOpen() && !load())
        return false;
    if (!row->hasCurrent()) {
        m_lastError = QStringLiteral("The settings row of %1 is missing in User.db.").arg(row->recordSource());
        return false;
    }
    if (!row->setValue(column, value) || !row->storePending()) {
        m_lastError = row->lastError();
        return false;
    }
    return true;
}

QString UserSettings::whoseCompanies() const
{
    return text(m_personal.get(), QStringLiteral("TEXT03"));
}

bool UserSettings::setWhoseCompanies(const QString& whose)
{
    return write(m_personal.get(), QStringLiteral("TEXT03"), whose);
}

static QString displayColumn(int field)
{
    return QStringLiteral("TEXT%1").arg(field, 2, 10, QLatin1Char('0'));
}

QString UserSettings::fieldShown(int field) const
{
    if (field < 1 || field > optionalFields)
        return {};
    return text(m_display.get(), displayColumn(field));
}

bool UserSettings::setFieldShown(int field, bool shown)
{
    if (field < 1 || field > optionalFields) {
        m_lastError = QStringLiteral("There is no optional company field %1.").arg(field);
        return false;
    }
    return write(m_display.get(), displayColumn(field), shown ? QStringLiteral("1") : QStringLiteral("0"));
}

bool UserSettings::isSettled() const
{
    return text(m_personal.get(), QStringLiteral("TEXT04")) == QLatin1String("1");
}

bool UserSettings::setSettled()
{
    return write(m_personal.get(), QStringLiteral("TEXT04"), QStringLiteral("1"));
}

QString UserSettings::masterPath() const
{
    return text(m_personal.get(), QStringLiteral("TEXT05"));
}

bool UserSettings::setMasterPath(const QString& path)
{
    return write(m_personal.get(), QStringLiteral("TEXT05"), path);
}

QString UserSettings::signature() const
{
    return text(m_personal.get(), QStringLiteral("TEXT06"));
}

bool UserSettings::setSignature(const QString& signature)
{
    return write(m_personal.get(), QStringLiteral("TEXT06"), signature);
}

bool UserSettings::ensureSpellingTable()
{
    // TEXT01 says what a row is ("LANGUAGE" or "WORD"), TEXT02 holds it.
    if (m_user->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SPELLING (TEXT01 VARCHAR(255), TEXT02 VARCHAR(255))")))
        return true;
    m_lastError = m_user->lastError();
    return false;
}

QString UserSettings::spellingLanguage()
{
    if (!ensureSpellingTable())
        return {};
    return m_user->scalar(QStringLiteral("SELECT TEXT02 FROM SPELLING WHERE TEXT01 = 'LANGUAGE'")).toString();
}

bool UserSettings::setSpellingLanguage(const QString& language)
{
    if (!ensureSpellingTable())
        return false;
    if (m_user->exec(QStringLiteral("DELETE FROM SPELLING WHERE TEXT01 = 'LANGUAGE'")) &&
        m_user->exec(QStringLiteral("INSERT INTO SPELLING (TEXT01, TEXT02) VALUES ('LANGUAGE', ?)"), {language}))
        return true;
    m_lastError = m_user->lastError();
    return false;
}

QStringList UserSettings::addedWords()
{
    QStringList words;
    QSqlQuery query(m_user->connection());
    if (!ensureSpellingTable() ||
        !m_user->prepare(query, QStringLiteral("SELECT TEXT02 FROM SPELLING WHERE TEXT01 = 'WORD' ORDER BY TEXT02")) ||
        !query.exec()) {
        m_lastError = m_user->lastError();
        return words;
    }
    while (query.next())
        words << query.value(0).toString();
    return words;
}

bool UserSettings::addWord(const QString& word)
{
    if (!ensureSpellingTable())
        return false;
    if (m_user->exec(QStringLiteral("INSERT INTO SPELLING (TEXT01, TEXT02) SELECT 'WORD', ? WHERE NOT EXISTS "
                                    "(SELECT 1 FROM SPELLING WHERE TEXT01 = 'WORD' AND TEXT02 = ?)"),
                     {word, word}))
        return true;
    m_lastError = m_user->lastError();
    return false;
}

QString UserSettings::salesWorkbook() const
{
    return text(m_personal.get(), QStringLiteral("TEXT07"));
}

bool UserSettings::setSalesWorkbook(const QString& path)
{
    return write(m_personal.get(), QStringLiteral("TEXT07"), path);
}

QString UserSettings::salesDateColumn() const
{
    return text(m_personal.get(), QStringLiteral("TEXT08"));
}

bool UserSettings::setSalesDateColumn(const QString& column)
{
    return write(m_personal.get(), QStringLiteral("TEXT08"), column);
}

QString UserSettings::salesAccountColumn() const
{
    return text(m_personal.get(), QStringLiteral("TEXT09"));
}

bool UserSettings::setSalesAccountColumn(const QString& column)
{
    return write(m_personal.get(), QStringLiteral("TEXT09"), column);
}

QString UserSettings::salesSheet() const
{
    return text(m_personal.get(), QStringLiteral("TEXT10"));
}

bool UserSettings::setSalesSheet(const QString& sheet)
{
    return write(m_personal.get(), QStringLiteral("TEXT10"), sheet);
}

QString UserSettings::salesChartColumn()
{
    Database* db = m_personal->database();
    if (!db || !db->tableExists(QStringLiteral("SALESCHART")))
        return {};
    return db->scalar(QStringLiteral("SELECT TEXT01 FROM SALESCHART LIMIT 1")).toString();
}

bool UserSettings::setSalesChartColumn(const QString& column)
{
    Database* db = m_personal->database();
    if (!db || !db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SALESCHART (TEXT01 TEXT)")) ||
        !db->exec(QStringLiteral("DELETE FROM SALESCHART")) ||
        !db->exec(QStringLiteral("INSERT INTO SALESCHART (TEXT01) VALUES (?)"), {column})) {
        m_lastError = db ? db->lastError() : QStringLiteral("User.db is not open.");
        return false;
    }
    return true;
}

} // namespace tavrel
