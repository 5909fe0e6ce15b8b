#include "store/TextSearchIndex.h"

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

} // namespace

TextSearchIndex::Target TextSearchIndex::Target::callReports()
{
    return {QStringLiteral("TABLE08_SEARCH"), CallReportColumns::Table, CallReportColumns::Body,
            QStringLiteral("plaintext(%1)")};
}

TextSearchIndex::Target TextSearchIndex::Target::contactKeywords()
{
    return {QStringLiteral("TABLE03_KEYWORDS"), ContactColumns::Table, ContactColumns::Keywords, QStringLiteral("%1")};
}

QString TextSearchIndex::batchIds() const
{
    return QStringLiteral("SELECT id FROM %1_PENDING ORDER BY id LIMIT ?").arg(m_target.name);
}

// Catching up only writes new pieces of the index; merging them, which costs
// more than the writing, is left to the idle upkeep. The engine still merges
// at once when a level holds too many pieces, so a search never meets an
// index in hundreds of pieces even if the program is never idle.
QString TextSearchIndex::noMergeWhileWriting() const
{
    return QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('automerge', 0)").arg(m_target.name);
}

QString TextSearchIndex::indexedText(const QString& column) const
{
    return m_target.text.arg(column);
}

namespace {

} // namespace

bool TextSearchIndex::fail(QString* error)
{
    if (error)
        *error = m_db.lastError();
    return false;
}

int TextSearchIndex::storedVersion()
{
    if (!m_db.tableExists(m_target.name + QStringLiteral("_STATE")))
        return 0;
    return m_db.scalar(QStringLiteral("SELECT version FROM %1_STATE").arg(m_target.name)).toInt();
}

bool TextSearchIndex::hasAllParts()
{
    const QVariant triggers =
        m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?, ?)"),
                    {m_target.name + QStringLiteral("_INSERT"), m_target.name + QStringLiteral("_UPDATE"),
                     m_target.name + QStringLiteral("_DELETE")});
    return triggers.toInt() == 3 && m_db.tableExists(m_target.name) &&
           m_db.tableExists(m_target.name + QStringLiteral("_PENDING"));
}

bool TextSearchIndex::isInstalled()
{
    return storedVersion() == kVersion && hasAllParts();
}

bool TextSearchIndex::drop(QString* error)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(error);
    for (const char* sql : {
             "DROP TRIGGER IF EXISTS %1_INSERT",
             "DROP TRIGGER IF EXISTS %1_UPDATE",
             "DROP TRIGGER IF EXISTS %1_DELETE",
             "DROP TABLE IF EXISTS %1",
             "DROP TABLE IF EXISTS %1_PENDING",
             "DROP TABLE IF EXISTS %1_STATE",
         })
        if (!m_db.exec(QString::fromLatin1(sql).arg(m_target.name)))
            return fail(error);
    return transaction.commit() || fail(error);
}

bool TextSearchIndex::install(QString* error)
{
    if (isInstalled())
        return mergeLeftToUpkeep(error);
    if (!drop(error))
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(error);
    // The index keeps its own tables beside the indexed table; the triggers
    // note every row whose text changed.
    const QString& name = m_target.name;
    const QString& table = m_target.table;
    const QStringList statements = {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(body, tokenize = 'trigram', detail = 'none')").arg(name),
        QStringLiteral("CREATE TABLE %1_PENDING (id INTEGER PRIMARY KEY)").arg(name),
        QStringLiteral("CREATE TABLE %1_STATE (version INTEGER)").arg(name),
        QStringLiteral("CREATE TRIGGER %1_INSERT AFTER INSERT ON %2 BEGIN "
                       "INSERT OR IGNORE INTO %1_PENDING (id) VALUES (NEW.rowid); END")
            .arg(name, table),
        QStringLiteral("CREATE TRIGGER %1_UPDATE AFTER UPDATE ON %2 "
                       "WHEN OLD.%3 IS NOT NEW.%3 OR OLD.rowid IS NOT NEW.rowid BEGIN "
                       "INSERT OR IGNORE INTO %1_PENDING (id) VALUES (OLD.rowid); "
                       "INSERT OR IGNORE INTO %1_PENDING (id) VALUES (NEW.rowid); END")
            .arg(name, table, m_target.column),
        QStringLiteral("CREATE TRIGGER %1_DELETE AFTER DELETE ON %2 BEGIN "
                       "INSERT OR IGNORE INTO %1_PENDING (id) VALUES (OLD.rowid); END")
            .arg(name, table),
        QStringLiteral("INSERT INTO %1_PENDING (id) SELECT rowid FROM %2").arg(name, table),
    };
    for (const QString& sql : statements)
        if (!m_db.exec(sql))
            return fail(error);
    if (!m_db.exec(noMergeWhileWriting()))
        return fail(error);
    if (!m_db.exec(QStringLiteral("INSERT INTO %1_STATE (version) VALUES (?)").arg(name), {kVersion}))
        return fail(error);
    return transaction.commit() || fail(error);
}

int TextSearchIndex::pendingCount()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1_PENDING").arg(m_target.name)).toInt();
}

int TextSearchIndex::catchUp(int limit, QString* error)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(error);
        return -1;
    }
    const QString& name = m_target.name;
    const QString text = indexedText(m_target.column);
    const QString batch = batchIds();
    const bool empty = !m_db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)).isValid();
    const int pending = pendingCount();
    bool ok;
    if (empty && (limit < 0 || pending <= limit)) {
        // A first build reads every row once, without looking rows up.
        ok = m_db.exec(QStringLiteral("INSERT INTO %1 (rowid, body) SELECT rowid, %2 FROM %3 ORDER BY rowid")
                           .arg(name, text, m_target.table)) &&
             m_db.exec(QStringLiteral("DELETE FROM %1_PENDING").arg(name));
    } else {
        const QVariantList n = {limit < 0 ? -1 : limit};
        ok = m_db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)").arg(name, batch), n) &&
             m_db.exec(QStringLiteral("INSERT INTO %1 (rowid, body) SELECT rowid, %2 FROM %3 WHERE rowid IN (%4)")
                           .arg(name, text, m_target.table, batch),
                       n) &&
             m_db.exec(QStringLiteral("DELETE FROM %1_PENDING WHERE id IN (%2)").arg(name, batch), n);
    }
    if (!ok || !transaction.commit()) {
        fail(error);
        return -1;
    }
    return pendingCount();
}

bool TextSearchIndex::bringUpToDate(QString* error, const std::function<void(int)>& progress)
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
    const int indexed = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(m_target.name)).toInt();
    const int reports = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(m_target.table)).toInt();
    if (indexed != reports) {
        if (!drop(error) || !install(error))
            return false;
        return catchUp(-1, error) == 0;
    }
    return true;
}

bool TextSearchIndex::mergeLeftToUpkeep(QString* error)
{
    // An index made before merging moved to idle time is switched over once,
    // and kept: its contents are the same.
    const QVariant automerge =
        m_db.scalar(QStringLiteral("SELECT v FROM %1_config WHERE k = 'automerge'").arg(m_target.name));
    if (automerge.isValid() && automerge.toInt() == 0)
        return true;
    return m_db.exec(noMergeWhileWriting()) || fail(error);
}

TextSearchIndex::Upkeep TextSearchIndex::upkeepStep(QString* error)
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
    if (!m_db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('merge', ?)").arg(m_target.name),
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

QString TextSearchIndex::condition(const Target& target)
{
    return QStringLiteral("%2.rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?) AND %3 LIKE ? ESCAPE '\\'")
        .arg(target.name, target.table, target.text.arg(target.table + QLatin1Char('.') + target.column));
}

QVariantList TextSearchIndex::parameters(const QString& phrase)
{
    return {ftsTrigrams(phrase), containsPattern(phrase)};
}

} // namespace tavrel
