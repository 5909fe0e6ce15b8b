/*
 * Compacts a database file while holding it through an exclusive connection, after a quick check
 * and a byte copy to the backup path. Compaction::run takes one of two routes. releaseFreePages is
 * used when Automatic is asked and the file already has incremental auto-vacuum; it frees pages in
 * one exclusive transaction and restores from the backup if the check then fails. rewrite writes a
 * VACUUM INTO copy to an AtomicFile scratch path, attaches it as compacted, checks it and its row
 * numbers, and then commits it over the original. Every failure after the open discards the
 * connection but keeps the message set in the shared error string.
 */
#include "store/DatabaseCompaction.h"

#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "store/ReplicationFiles.h"
#include "store/SqliteStatement.h"
#include "store/SyncCrashPoint.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

namespace tavrel {

namespace {

constexpr int kIncrementalAutoVacuum = 2;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString quickCheck(Database& db, const QString& schema = QStringLiteral("main"))
{
    // With a limit of 1 the answer is "ok" or the first problem found. An invalid answer means the
    // query itself failed; the connection's error is returned instead, which never reads "ok".
    const QVariant answer = db.scalar(QStringLiteral("PRAGMA %1.quick_check(1)").arg(schema));
    return answer.isValid() ? answer.toString() : db.lastError();
}

QString quoteName(const QString& name)
{
    // Doubles each inner quote, so a table named a"b becomes "a""b" and stays one identifier
    // inside the SQL text.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The rewritten copy must hold every row under the row number it had: the
// synchronisation bookkeeping finds rows by that number, and a rewrite may
// number the rows of a table without a key column anew.
bool sameRowNumbers(Database& db, QString* why)
{
    QSqlQuery tables(db.connection());
    // Internal sqlite_ tables, virtual tables and WITHOUT ROWID tables are left out, as the
    // comparison below works on ordinary rowid tables.
    if (!db.prepare(tables, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT "
                                           "LIKE 'sqlite\\_%' ESCAPE '\\' AND sql NOT LIKE 'CREATE VIRTUAL%' AND "
                                           "sql NOT LIKE '%WITHOUT ROWID%' ORDER BY name"))) {
        *why = db.lastError();
        return false;
    }
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // All names are read and the statement finished before the counting queries run on the same
    // connection.
    tables.finish();
    for (const QString& name : std::as_const(names)) {
        const QString t = quoteName(name);
        const QVariant before = db.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(t));
        const QVariant after = db.scalar(QStringLiteral("SELECT count(*) FROM compacted.%1").arg(t));
        const QVariant missing =
            db.scalar(QStringLiteral("SELECT count(*) FROM main.%1 a WHERE NOT EXISTS (SELECT 1 FROM compacted.%1 b "
                                     "WHERE b.rowid = a.rowid)")
                          .arg(t));
        if (!before.isValid() || !after.isValid() || !missing.isValid()) {
            *why = db.lastError();
            return false;
        }
        // For example, 10 rows before and 10 after, with one row moved from rowid 7 to 11, gives
        // missing 1 and fails. Equal counts with missing 0 mean every old rowid is found in the
        // copy.
        if (before.toLongLong() != after.toLongLong() || missing.toLongLong() != 0) {
            *why = QStringLiteral("the rows of %1 were numbered anew").arg(name);
            return false;
        }
    }
    return true;
}

class Compaction
{
public:
    // The path is made absolute once, so the comparison with the backup path and the AtomicFile
    // target both use the full name.
    Compaction(const QString& path, const QString& backupPath, DatabaseCompaction::Result* result, QString* error)
        : m_path(QFileInfo(path).absoluteFilePath()), m_backup(backupPath), m_result(result), m_error(error)
    {
    }

    bool run(DatabaseCompaction::Method method)
    {
        if (!QFileInfo(m_path).isFile())
            return fail(QStringLiteral("The database %1 does not exist.").arg(native(m_path)));
        // Absolute paths are compared, so a relative backup path naming the same file is refused
        // before the copy would write over the database itself.
        if (QFileInfo(m_path).absoluteFilePath() == QFileInfo(m_backup).absoluteFilePath())
            return fail(QStringLiteral("The backup cannot replace the database itself."));
        // Scratch files of a compaction that was killed are of no use.
        replicationfiles::removeStaleReplacements(m_path);
        m_result->bytesBefore = QFileInfo(m_path).size();
        // Nobody else may read or write the file until it is done.
        if (!m_db.open(m_path, Database::OpenMode::Exclusive))
            return fail(m_db.lastError());
        // The check runs before anything is written. A failure only sets damaged and returns,
        // leaving the file untouched.
        const QString check = quickCheck(m_db);
        if (check != QLatin1String("ok")) {
            m_result->damaged = true;
            return fail(QStringLiteral("The database %1 failed its check (%2) and was left as it was.")
                            .arg(native(m_path), check));
        }
        // Nobody can write the file while this connection holds it, so its
        // bytes are the database as it stands.
        if (!QDir().mkpath(QFileInfo(m_backup).absolutePath()))
            return closeAndFail(
                QStringLiteral("The folder %1 cannot be made.").arg(native(QFileInfo(m_backup).absolutePath())));
        if (!AtomicFile::copy(m_path, m_backup, m_error))
            return closeAndFail();
        syncCrashPoint("compact:backup");
        // Rewrite always takes the rewrite route. Automatic works in place only when auto_vacuum
        // reports 2, and falls back to the rewrite otherwise.
        const bool inPlace = method == DatabaseCompaction::Method::Automatic &&
                             m_db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt() == kIncrementalAutoVacuum;
        const bool done = inPlace ? releaseFreePages() : rewrite();
        if (!done)
            return closeAndFail();
        if (!m_db.close())
            return fail(m_db.lastError());
        // bytesAfter is read only once the connection has closed.
        m_result->rewritten = !inPlace;
        m_result->bytesAfter = QFileInfo(m_path).size();
        return true;
    }

private:
    bool fail(const QString& text)
    {
        *m_error = text;
        return false;
    }

    bool closeAndFail(const QString& text)
    {
        *m_error = text;
        return closeAndFail();
    }

    // The message is copied before the connection is discarded and written back afterwards, so the
    // text set by the failing step is the one returned.
    bool closeAndFail()
    {
        const QString kept = *m_error;
        m_db.discard();
        *m_error = kept;
        return false;
    }

    bool releaseFreePages()
    {
        // Nothing to give back leaves the file as it is.
        if (m_db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong() == 0)
            return true;
        {
            Transaction transaction(m_db, Transaction::Mode::Exclusive);
            // The engine frees one page per step.
            SqliteStatement vacuum(m_db.handle(), QStringLiteral("PRAGMA incremental_vacuum"));
            // A transaction that did not become active fails like a failed vacuum. The statement's
            // own error is preferred when it has one.
            if (!transaction.isActive() || !vacuum.run())
                return fail(vacuum.error().isEmpty() ? m_db.lastError() : vacuum.error());
            // The statement is released before commit, as an unfinalised statement on the
            // connection can keep the commit from going through.
            vacuum = SqliteStatement();
            if (!transaction.commit())
                return fail(m_db.lastError());
        }
        syncCrashPoint("compact:vacuumed");
        const QString check = quickCheck(m_db);
        if (check == QLatin1String("ok"))
            return true;
        // The file was whole before: it gets back what the backup holds.
        QString restoreError;
        // The backup was copied byte for byte before the vacuum, so restoring it brings back the
        // content as it was. Both outcomes return failure; the message tells whether the restore
        // worked.
        if (!DatabaseBackup::restoreInto(m_db, m_backup, &restoreError))
            return fail(QStringLiteral("The database %1 failed its check after compaction (%2) and could not be "
                                       "restored (%3). The file as it was is kept as %4.")
                            .arg(native(m_path), check, restoreError, native(m_backup)));
        return fail(QStringLiteral("The database %1 failed its check after compaction (%2); it was restored from %3.")
                        .arg(native(m_path), check, native(m_backup)));
    }

    bool rewrite()
    {
        // Until commit the original file keeps its name and content, so every early return below
        // leaves it as it was.
        AtomicFile out(m_path);
        if (!out.open(m_error))
            return false;
        // The new file keeps its free pages apart from now on, so the next
        // compaction can work in place.
        if (!m_db.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL")) ||
            !m_db.exec(QStringLiteral("VACUUM INTO ?"), {out.temporaryPath()}))
            return fail(m_db.lastError());
        syncCrashPoint("compact:vacuumed");
        // Attaching the scratch file lets the one connection check it and compare its rowids with
        // main in plain SQL.
        if (!m_db.exec(QStringLiteral("ATTACH DATABASE ? AS compacted"), {out.temporaryPath()}))
            return fail(m_db.lastError());
        QString why;
        const QString check = quickCheck(m_db, QStringLiteral("compacted"));
        // A failed check puts its message into why and skips the row comparison. Otherwise why is
        // filled only if sameRowNumbers finds a difference.
        const bool whole = check == QLatin1String("ok") ? sameRowNumbers(m_db, &why) : (why = check, false);
        // Detaching is tried on both outcomes. Its own failure is reported only when the copy was
        // whole, so the message of a failed check is not replaced.
        if (!m_db.exec(QStringLiteral("DETACH DATABASE compacted")) && whole)
            return fail(m_db.lastError());
        if (!whole)
            return fail(QStringLiteral("The compacted copy of %1 did not check out (%2); the database was left as "
                                       "it was.")
                            .arg(native(m_path), why));
        syncCrashPoint("compact:checked");
        // The engine's lock on the old file is let go only once the new one
        // is in its place.
        if (!out.commit(m_error))
            return false;
        syncCrashPoint("compact:replaced");
        return true;
    }

    QString m_path;
    QString m_backup;
    DatabaseCompaction::Result* m_result;
    QString* m_error;
    Database m_db;
};

} // namespace

bool DatabaseCompaction::compact(const QString& path, const QString& backupPath, Method method, Result* result,
                                 QString* error)
{
    Result ignored;
    QString ignoredError;
    // Null result or error pointers are replaced by locals, so Compaction writes through them
    // without checking.
    return Compaction(path, backupPath, result ? result : &ignored, error ? error : &ignoredError).run(method);
}

qint64 DatabaseCompaction::reclaimableBytes(const QString& path)
{
    // Every failure gives -1, so the caller can tell an unreadable file from one with nothing to
    // reclaim (0).
    if (!QFileInfo(path).isFile())
        return -1;
    Database db;
    if (!db.open(path))
        return -1;
    const QVariant pages = db.scalar(QStringLiteral("PRAGMA freelist_count"));
    const QVariant size = db.scalar(QStringLiteral("PRAGMA page_size"));
    if (!pages.isValid() || !size.isValid())
        return -1;
    // For example, 250 free pages of 4096 bytes give 1024000 bytes.
    return pages.toLongLong() * size.toLongLong();
}

} // namespace tavrel
