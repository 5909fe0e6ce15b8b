#include "store/ReportSearchIndex.h"

#include "store/Database.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"
#include "store/UnicodeLike.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace tavrel {

namespace {

// The index keeps no positions, so a phrase is asked for as all of its
// trigrams (each one FTS5 string, a quote inside doubled); the plain text
// then confirms the phrase itself.
QString ftsTrigrams(const QString& phrase)
{
    const QList<uint> chars = phrase.toUcs4();
    QStringList terms;
    for (qsizetype i = 0; i + 3 <= chars.size(); ++i) {
        QString term = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + i), 3);
        term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        term = QLatin1Char('"') + term + QLatin1Char('"');
        if (!terms.contains(term))
            terms << term;
    }
    return terms.join(QStringLiteral(" AND "));
}

const QString kBatchIds = QStringLiteral("SELECT id FROM TABLE08_SEARCH_PENDING ORDER BY id LIMIT ?");

// Catching up only writes new pieces of the index; merging them, which costs
// more than the writing, is left to the idle upkeep. The engine still merges
// at once when a level holds too many pieces, so a search never meets an
// index in hundreds of pieces even if the program is never idle.
const QString kNoMergeWhileWriting =
    QStringLiteral("INSERT INTO TABLE08_SEARCH (TABLE08_SEARCH, rank) VALUES ('automerge', 0)");

} // namespace

bool ReportSearchIndex::fail(QString* error)
{
    if (error)
        *error = m_db.lastError();
    return false;
}

int ReportSearchIndex::storedVersion()
{
    if (!m_db.tableExists(QStringLiteral("TABLE08_SEARCH_STATE")))
        return 0;
    return m_db.scalar(QStringLiteral("SELECT version FROM TABLE08_SEARCH_STATE")).toInt();
}

bool ReportSearchIndex::hasAllParts()
{
    const QVariant triggers = m_db.scalar(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'TABLE08\\_SEARCH\\_%' ESCAPE '\\'"));
    return triggers.toInt() == 3 && m_db.tableExists(QStringLiteral("TABLE08_SEARCH")) &&
           m_db.tableExists(QStringLiteral("TABLE08_SEARCH_PENDING"));
}

bool ReportSearchIndex::isInstalled()
{
    return storedVersion() == kVersion && hasAllParts();
}

bool ReportSearchIndex::drop(QString* error)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(error);
    for (const char* sql : {
             "DROP TRIGGER IF EXISTS TABLE08_SEARCH_INSERT",
             "DROP TRIGGER IF EXISTS TABLE08_SEARCH_UPDATE",
             "DROP TRIGGER IF EXISTS TABLE08_SEARCH_DELETE",
             "DROP TABLE IF EXISTS TABLE08_SEARCH",
             "DROP TABLE IF EXISTS TABLE08_SEARCH_PENDING",
             "DROP TABLE IF EXISTS TABLE08_SEARCH_STATE",
         })
        if (!m_db.exec(QString::fromLatin1(sql)))
            return fail(error);
    return transaction.commit() || fail(error);
}

bool ReportSearchIndex::install(QString* error)
{
    if (isInstalled())
        return mergeLeftToUpkeep(error);
    if (!drop(error))
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(error);
    // The index keeps its own tables beside the call reports; the triggers
    // note every report whose body changed.
    const QLatin1StringView reports = CallReportColumns::Table;
    const QStringList statements = {
        QStringLiteral("CREATE VIRTUAL TABLE TABLE08_SEARCH USING fts5(body, tokenize = 'trigram', detail = 'none')"),
        QStringLiteral("CREATE TABLE TABLE08_SEARCH_PENDING (id INTEGER PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE TABLE08_SEARCH_STATE (version INTEGER)"),
        QStringLiteral("CREATE TRIGGER TABLE08_SEARCH_INSERT AFTER INSERT ON %1 BEGIN "
                       "INSERT OR IGNORE INTO TABLE08_SEARCH_PENDING (id) VALUES (NEW.rowid); END")
            .arg(reports),
        QStringLiteral("CREATE TRIGGER TABLE08_SEARCH_UPDATE AFTER UPDATE ON %1 "
                       "WHEN OLD.%2 IS NOT NEW.%2 OR OLD.rowid IS NOT NEW.rowid BEGIN "
                       "INSERT OR IGNORE INTO TABLE08_SEARCH_PENDING (id) VALUES (OLD.rowid); "
                       "INSERT OR IGNORE INTO TABLE08_SEARCH_PENDING (id) VALUES (NEW.rowid); END")
            .arg(reports, CallReportColumns::Body),
        QStringLiteral("CREATE TRIGGER TABLE08_SEARCH_DELETE AFTER DELETE ON %1 BEGIN "
                       "INSERT OR IGNORE INTO TABLE08_SEARCH_PENDING (id) VALUES (OLD.rowid); END")
            .arg(reports),
        QStringLiteral("INSERT INTO TABLE08_SEARCH_PENDING (id) SELECT rowid FROM %1").arg(reports),
    };
    for (const QString& sql : statements)
        if (!m_db.exec(sql))
            return fail(error);
    if (!m_db.exec(kNoMergeWhileWriting))
        return fail(error);
    if (!m_db.exec(QStringLiteral("INSERT INTO TABLE08_SEARCH_STATE (version) VALUES (?)"), {kVersion}))
        return fail(error);
    return transaction.commit() || fail(error);
}

int ReportSearchIndex::pendingCount()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM TABLE08_SEARCH_PENDING")).toInt();
}

int ReportSearchIndex::catchUp(int limit, QString* error)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(error);
        return -1;
    }
    const bool empty = !m_db.scalar(QStringLiteral("SELECT 1 FROM TABLE08_SEARCH LIMIT 1")).isValid();
    const int pending = pendingCount();
    bool ok;
    if (empty && (limit < 0 || pending <= limit)) {
        // A first build reads every report once, without looking rows up.
        ok = m_db.exec(QStringLiteral("INSERT INTO TABLE08_SEARCH (rowid, body) SELECT rowid, plaintext(%1) FROM "
                                      "%2 ORDER BY rowid")
                           .arg(CallReportColumns::Body, CallReportColumns::Table)) &&
             m_db.exec(QStringLiteral("DELETE FROM TABLE08_SEARCH_PENDING"));
    } else {
        const QVariantList n = {limit < 0 ? -1 : limit};
        ok = m_db.exec(QStringLiteral("DELETE FROM TABLE08_SEARCH WHERE rowid IN (%1)").arg(kBatchIds), n) &&
             m_db.exec(QStringLiteral("INSERT INTO TABLE08_SEARCH (rowid, body) SELECT rowid, plaintext(%1) FROM "
                                      "%2 WHERE rowid IN (%3)")
                           .arg(CallReportColumns::Body, CallReportColumns::Table, kBatchIds),
                       n) &&
             m_db.exec(QStringLiteral("DELETE FROM TABLE08_SEARCH_PENDING WHERE id IN (%1)").arg(kBatchIds), n);
    }
    if (!ok || !transaction.commit()) {
        fail(error);
        return -1;
    }
    return pendingCount();
}

bool ReportSearchIndex::bringUpToDate(QString* error, const std::function<void(int)>& progress)
{
    if (!install(error))
        return false;
    const int total = pendingCount();
    for (int left = total; left > 0;) {
        left = catchUp(kBatch, error);
        if (left < 0)
            return false;
        if (progress && total > 0)
            progress(100 - static_cast<int>(qint64(left) * 100 / total));
    }
    // Rows changed behind the triggers' back (a copy from an older program):
    // the index starts over.
    const int indexed = m_db.scalar(QStringLiteral("SELECT count(*) FROM TABLE08_SEARCH")).toInt();
    const int reports = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(CallReportColumns::Table)).toInt();
    if (indexed != reports) {
        if (!drop(error) || !install(error))
            return false;
        return catchUp(-1, error) == 0;
    }
    return true;
}

bool ReportSearchIndex::mergeLeftToUpkeep(QString* error)
{
    // An index made before merging moved to idle time is switched over once,
    // and kept: its contents are the same.
    const QVariant automerge = m_db.scalar(QStringLiteral("SELECT v FROM TABLE08_SEARCH_config WHERE k = 'automerge'"));
    if (automerge.isValid() && automerge.toInt() == 0)
        return true;
    return m_db.exec(kNoMergeWhileWriting) || fail(error);
}

ReportSearchIndex::Upkeep ReportSearchIndex::upkeepStep(QString* error)
{
    sqlite3* handle = m_db.handle();
    // A transaction of a screen or a lock of another program: another time.
    if (!handle || !sqlite3_get_autocommit(handle) || !isInstalled())
        return Upkeep::Done;
    sqlite3_busy_timeout(handle, 0);
    const auto restoreWait = qScopeGuard([handle] { sqlite3_busy_timeout(handle, Database::busyTimeout()); });
    // Merging comes first: pieces left to pile up would at some point be
    // merged all at once, in one long step.
    const qint64 before = m_db.scalar(QStringLiteral("SELECT total_changes()")).toLongLong();
    if (!m_db.exec(QStringLiteral("INSERT INTO TABLE08_SEARCH (TABLE08_SEARCH, rank) VALUES ('merge', ?)"),
                   {kUpkeepPages})) {
        fail(error);
        return Upkeep::Failed;
    }
    // The engine merges only when a level holds enough pieces; it tells
    // whether it did by the rows it changed.
    const qint64 after = m_db.scalar(QStringLiteral("SELECT total_changes()")).toLongLong();
    if (after - before >= 2)
        return Upkeep::MoreLeft;
    if (pendingCount() == 0)
        return Upkeep::Done;
    return catchUp(kUpkeepRows, error) < 0 ? Upkeep::Failed : Upkeep::MoreLeft;
}

QString ReportSearchIndex::condition()
{
    return QStringLiteral("rowid IN (SELECT rowid FROM TABLE08_SEARCH WHERE TABLE08_SEARCH MATCH ?) "
                          "AND plaintext(%1) LIKE ? ESCAPE '\\'")
        .arg(CallReportColumns::Body);
}

QVariantList ReportSearchIndex::parameters(const QString& phrase)
{
    return {ftsTrigrams(phrase), containsPattern(phrase)};
}

} // namespace tavrel
