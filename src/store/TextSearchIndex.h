#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

namespace tavrel {

class Database;

// A trigram index over one text column of a table (the plain text of every
// call report, the keywords of every contact), so a phrase found in few rows
// is found without reading them all. It is derived data kept beside the
// table and never synchronised: the database's own triggers (plain SQL, so
// synchronisation, tavrel-admin and the sqlite3 shell keep working) only
// note which rows changed, and the program brings the index up to date
// before a search and in idle batches. A missing or stale index is rebuilt.
// Results are always exactly those of reading every row's text: the index
// only narrows the candidates.
class TextSearchIndex
{
public:
    // What is indexed: the index's own name (its tables and triggers are
    // named after it), the table and column, and the text searched, with %1
    // for the column ("plaintext(%1)" for formatted text).
    struct Target
    {
        QString name;
        QString table;
        QString column;
        QString text;

        static Target callReports();
        static Target contactKeywords();
    };

    explicit TextSearchIndex(Database& db, Target target = Target::callReports())
        : m_db(db), m_target(std::move(target))
    {
    }

    // Phrases shorter than a trigram cannot use the index.
    static bool canUse(const QString& phrase) { return phrase.toUcs4().size() >= 3; }

    // Creates the index and its triggers when missing or made by another
    // version (every report is then noted as changed). False with *error.
    [[nodiscard]] bool install(QString* error);
    bool isInstalled();
    // Indexes at most limit noted reports (all when limit < 0) in one
    // transaction. The number still noted afterwards, -1 on failure.
    int catchUp(int limit, QString* error);
    int pendingCount();
    // Brings the index fully up to date in batches, reporting progress from
    // 0 to 100; rebuilds it when its row count disagrees with the reports.
    [[nodiscard]] bool bringUpToDate(QString* error, const std::function<void(int)>& progress = {});
    // Drops the index, its notes and its triggers.
    [[nodiscard]] bool drop(QString* error);

    enum class Upkeep
    {
        Done,
        MoreLeft,
        Failed
    };
    // One short step of keeping an installed index tidy while the program is
    // idle: noted reports first, a batch at a time, then merging the pieces
    // that catching up leaves behind. It never waits for another program's
    // lock (that fails the step) and never starts inside a transaction.
    Upkeep upkeepStep(QString* error);

    // The WHERE condition (with its values) for rows containing the phrase:
    // candidates from the index, confirmed on the text. Columns are named
    // with their table, so that it serves in a join too.
    static QString condition(const Target& target = Target::callReports());
    static QVariantList parameters(const QString& phrase);

    static constexpr int kVersion = 1;
    static constexpr int kBatch = 5000;
    static constexpr int kUpkeepRows = 250;
    static constexpr int kUpkeepPages = 100;

private:
    bool fail(QString* error);
    int storedVersion();
    bool hasAllParts();
    [[nodiscard]] bool mergeLeftToUpkeep(QString* error);
    QString batchIds() const;
    QString noMergeWhileWriting() const;
    QString indexedText(const QString& column) const;

    Database& m_db;
    Target m_target;
};

} // namespace tavrel
