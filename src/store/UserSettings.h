#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace tavrel {

class Database;
class RecordSet;

// The settings of the person at this workstation, kept in User.db: which
// company fields are shown, whose companies are listed, whether the database
// location is settled, the master's path, the signature and the sales import.
// Reads see the file as it is now; each change is stored at once.
class UserSettings
{
public:
    explicit UserSettings(Database* user);
    ~UserSettings();
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    // Reads both settings rows again; false with lastError() when the file
    // cannot be read or a row is missing.
    [[nodiscard]] bool load();
    QString lastError() const { return m_lastError; }

    // Whose companies the lists show: a sales person's name, or
    // allCompanies(); empty when nobody was chosen (the companies without a
    // sales person).
    QString whoseCompanies() const;
    [[nodiscard]] bool setWhoseCompanies(const QString& whose);
    static QString allCompanies() { return QStringLiteral("All Companies"); }

    // The seven optional company fields, 1 to 7 (visit frequency, category,
    // account number, branch, division, region, sales manager): "1" shown,
    // "0" hidden, anything else as stored.
    static constexpr int optionalFields = 7;
    QString fieldShown(int field) const;
    [[nodiscard]] bool setFieldShown(int field, bool shown);

    // The database location was chosen at the first start.
    bool isSettled() const;
    [[nodiscard]] bool setSettled();

    QString masterPath() const;
    [[nodiscard]] bool setMasterPath(const QString& path);
    // The day of the last successful synchronisation; invalid before the first.
    QDate lastSynchronised() const;
    [[nodiscard]] bool setLastSynchronised(const QDate& day);
    QString signature() const;
    [[nodiscard]] bool setSignature(const QString& signature);

    // The spelling check's language ("en_GB"; empty until chosen) and the
    // words the user added to the dictionary, kept in a table of their own
    // that is made when first needed.
    QString spellingLanguage();
    [[nodiscard]] bool setSpellingLanguage(const QString& language);
    QStringList addedWords();
    [[nodiscard]] bool addWord(const QString& word);
    // The sales import: the workbook, its sheet and the headings of the date
    // and account columns.
    QString salesWorkbook() const;
    [[nodiscard]] bool setSalesWorkbook(const QString& path);
    QString salesSheet() const;
    [[nodiscard]] bool setSalesSheet(const QString& sheet);
    QString salesDateColumn() const;
    [[nodiscard]] bool setSalesDateColumn(const QString& column);
    QString salesAccountColumn() const;
    [[nodiscard]] bool setSalesAccountColumn(const QString& column);
    // The column the sales chart totals; kept in a table of its own, made
    // when it is first set, so older User.db files need nothing else.
    QString salesChartColumn();
    [[nodiscard]] bool setSalesChartColumn(const QString& column);

private:
    QString text(RecordSet* row, const QString& column) const;
    [[nodiscard]] bool ensureSpellingTable();
    [[nodiscard]] bool write(RecordSet* row, const QString& column, const QString& value);

    std::unique_ptr<RecordSet> m_display;  // TABLE01
    std::unique_ptr<RecordSet> m_personal; // TABLE02
    Database* m_user;
    QString m_lastError;
};

} // namespace tavrel
