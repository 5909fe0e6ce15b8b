/*
 * Reads and writes the user's settings held in User.db. Each of two RecordSets holds one settings
 * table, which is expected to have one current row. load refreshes both and fails if either has no
 * row. write loads on demand and then stores a single column at once. Getters return empty values
 * while no row is current. The spelling language and added words live in a separate table that is
 * created on first use, and the sales chart's column lives in a one-row table that is replaced on
 * each set.
 */
#include "store/UserSettings.h"

#include "store/Database.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QSqlQuery>

namespace tavrel {

// Both record sets and the spelling and chart statements use the same database.
UserSettings::UserSettings(Database* user)
    : m_display(std::make_unique<RecordSet>(user)), m_personal(std::make_unique<RecordSet>(user)), m_user(user)
{
    m_display->setRecordSource(UserDisplayColumns::Table);
    m_personal->setRecordSource(UserPersonalColumns::Table);
}

UserSettings::~UserSettings() = default;

bool UserSettings::load()
{
    // Display first, then personal; the first failure stops loading and leaves its error in
    // m_lastError.
    for (RecordSet* row : {m_display.get(), m_personal.get()}) {
        if (!row->refresh()) {
            m_lastError = row->lastError();
            return false;
        }
        // A refresh that finds no row is a failure too, since every setter needs a row to update.
        if (!row->hasCurrent()) {
            m_lastError = QStringLiteral("The settings row of %1 is missing in User.db.").arg(row->recordSource());
            return false;
        }
    }
    return true;
}

QString UserSettings::text(RecordSet* row, const QString& column) const
{
    // Empty rather than an error, so getters called before load return empty text.
    return row->hasCurrent() ? row->value(column).toString() : QString();
}

bool UserSettings::write(RecordSet* row, const QString& column, const QString& value)
{
    // The first write loads both rows if this one was never opened; later writes reuse them.
    if (!row->isOpen() && !load())
        return false;
    if (!row->hasCurrent()) {
        m_lastError = QStringLiteral("The settings row of %1 is missing in User.db.").arg(row->recordSource());
        return false;
    }
    // storePending writes the changed column at once, so each setter is stored on its own.
    if (!row->setValue(column, value) || !row->storePending()) {
        m_lastError = row->lastError();
        return false;
    }
    return true;
}

QString UserSettings::whoseCompanies() const
{
    return text(m_personal.get(), UserPersonalColumns::WhoseCompanies);
}

bool UserSettings::setWhoseCompanies(const QString& whose)
{
    return write(m_personal.get(), UserPersonalColumns::WhoseCompanies, whose);
}

// The display settings in the order of their field numbers.
static QLatin1StringView displayColumn(int field)
{
    namespace D = UserDisplayColumns;
    // Field numbers start at 1, so field 1 is index 0; there are optionalFields entries.
    static constexpr QLatin1StringView columns[UserSettings::optionalFields] = {
        D::ShowVisitFrequency, D::ShowCategory, D::ShowAccountNumber, D::ShowBranch,
        D::ShowDivision,       D::ShowRegion,   D::ShowSalesManager};
    // No range check here: fieldShown and setFieldShown check 1 to optionalFields first.
    return columns[field - 1];
}

QString UserSettings::fieldShown(int field) const
{
    // Out of range gives an empty string and sets no error, unlike setFieldShown.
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
    // Stored as "1" or "0", the text fieldShown returns.
    return write(m_display.get(), displayColumn(field), shown ? QStringLiteral("1") : QStringLiteral("0"));
}

bool UserSettings::isSettled() const
{
    // Only the exact text "1" counts as settled; empty or anything else does not.
    return text(m_personal.get(), UserPersonalColumns::LocationSettled) == QLatin1String("1");
}

bool UserSettings::setSettled()
{
    return write(m_personal.get(), UserPersonalColumns::LocationSettled, QStringLiteral("1"));
}

QString UserSettings::masterPath() const
{
    return text(m_personal.get(), UserPersonalColumns::MasterPath);
}

bool UserSettings::setMasterPath(const QString& path)
{
    return write(m_personal.get(), UserPersonalColumns::MasterPath, path);
}

QDate UserSettings::lastSynchronised() const
{
    // Read back as a QDate; an unloaded row gives a null date.
    return m_display->hasCurrent() ? m_display->value(UserDisplayColumns::LastSynchronised).toDate() : QDate();
}

bool UserSettings::setLastSynchronised(const QDate& day)
{
    return write(m_display.get(), UserDisplayColumns::LastSynchronised, DateText::toStored(day));
}

QString UserSettings::signature() const
{
    return text(m_personal.get(), UserPersonalColumns::Signature);
}

bool UserSettings::setSignature(const QString& signature)
{
    return write(m_personal.get(), UserPersonalColumns::Signature, signature);
}

// A statement on the spelling table: %1 the table, %2 the row's kind, %3 its value.
static QString spellingSql(const char* sql)
{
    // The three names fill %1, %2 and %3 in one pass.
    return QString::fromLatin1(sql).arg(SpellingColumns::Table, SpellingColumns::Kind, SpellingColumns::Value);
}

bool UserSettings::ensureSpellingTable()
{
    // The kind says what a row is ("LANGUAGE" or "WORD"), the value holds it.
    if (m_user->exec(spellingSql("CREATE TABLE IF NOT EXISTS %1 (%2 VARCHAR(255), %3 VARCHAR(255))")))
        return true;
    m_lastError = m_user->lastError();
    return false;
}

QString UserSettings::spellingLanguage()
{
    if (!ensureSpellingTable())
        return {};
    // With no LANGUAGE row the value is empty.
    return m_user->scalar(spellingSql("SELECT %3 FROM %1 WHERE %2 = 'LANGUAGE'")).toString();
}

bool UserSettings::setSpellingLanguage(const QString& language)
{
    if (!ensureSpellingTable())
        return false;
    // Deleting first keeps at most one LANGUAGE row.
    if (m_user->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'LANGUAGE'")
                         .arg(SpellingColumns::Table, SpellingColumns::Kind)) &&
        m_user->exec(spellingSql("INSERT INTO %1 (%2, %3) VALUES ('LANGUAGE', ?)"), {language}))
        return true;
    m_lastError = m_user->lastError();
    return false;
}

QStringList UserSettings::addedWords()
{
    QStringList words;
    QSqlQuery query(m_user->connection());
    // On failure the list comes back empty and m_lastError says why.
    if (!ensureSpellingTable() ||
        !m_user->prepare(query, spellingSql("SELECT %3 FROM %1 WHERE %2 = 'WORD' ORDER BY %3")) || !query.exec()) {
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
    // The word is bound twice: once as the value and once for the existence check, so a word
    // already added, compared case-sensitively, is not stored again.
    if (m_user->exec(spellingSql("INSERT INTO %1 (%2, %3) SELECT 'WORD', ? WHERE NOT EXISTS "
                                 "(SELECT 1 FROM %1 WHERE %2 = 'WORD' AND %3 = ?)"),
                     {word, word}))
        return true;
    m_lastError = m_user->lastError();
    return false;
}

QString UserSettings::salesWorkbook() const
{
    return text(m_personal.get(), UserPersonalColumns::SalesWorkbook);
}

bool UserSettings::setSalesWorkbook(const QString& path)
{
    return write(m_personal.get(), UserPersonalColumns::SalesWorkbook, path);
}

QString UserSettings::salesDateColumn() const
{
    return text(m_personal.get(), UserPersonalColumns::SalesDateColumn);
}

bool UserSettings::setSalesDateColumn(const QString& column)
{
    return write(m_personal.get(), UserPersonalColumns::SalesDateColumn, column);
}

QString UserSettings::salesAccountColumn() const
{
    return text(m_personal.get(), UserPersonalColumns::SalesAccountColumn);
}

bool UserSettings::setSalesAccountColumn(const QString& column)
{
    return write(m_personal.get(), UserPersonalColumns::SalesAccountColumn, column);
}

QString UserSettings::salesSheet() const
{
    return text(m_personal.get(), UserPersonalColumns::SalesSheet);
}

bool UserSettings::setSalesSheet(const QString& sheet)
{
    return write(m_personal.get(), UserPersonalColumns::SalesSheet, sheet);
}

// A statement on the sales chart's table: %1 the table, %2 the charted column.
static QString chartSql(const char* sql)
{
    return QString::fromLatin1(sql).arg(SalesChartColumns::Table, SalesChartColumns::ChartedColumn);
}

QString UserSettings::salesChartColumn()
{
    // The personal record set's database, the same User.db the spelling table uses.
    Database* db = m_personal->database();
    // A missing table means no chart column has been chosen; it is not created here.
    if (!db || !db->tableExists(SalesChartColumns::Table))
        return {};
    return db->scalar(chartSql("SELECT %2 FROM %1 LIMIT 1")).toString();
}

bool UserSettings::setSalesChartColumn(const QString& column)
{
    Database* db = m_personal->database();
    // Create, clear and insert, so the table holds exactly the newest column.
    if (!db || !db->exec(chartSql("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT)")) ||
        !db->exec(QStringLiteral("DELETE FROM %1").arg(SalesChartColumns::Table)) ||
        !db->exec(chartSql("INSERT INTO %1 (%2) VALUES (?)"), {column})) {
        // A null database leaves no lastError to report, hence the fixed message.
        m_lastError = db ? db->lastError() : QStringLiteral("User.db is not open.");
        return false;
    }
    return true;
}

} // namespace tavrel
