/*
 * Counts and deletes the rows of four activity tables dated before a given day, one phase per
 * table in the order of the Phase enum. purge first calls count to get the totals that progress
 * reports against. Then, for each phase, it prepares one DELETE and runs it again and again, each
 * run in its own write transaction, until a run removes fewer rows than a batch. The deleted
 * counts grow only after a commit, so on an early return they hold exactly what was committed.
 */
#include "store/OldRecordPurge.h"

#include "store/Database.h"
#include "store/DateText.h"
#include "store/SqliteStatement.h"
#include "store/TableColumns.h"
#include "store/Transaction.h"

#include <sqlite3.h>

namespace tavrel {

namespace {

// Dates are stored as ISO text, which compares as dates do; a row without
// a date compares as nothing and is kept.
QString olderThan()
{
    // count and purge share this condition, so their numbers agree; ?1 is the stored form of the
    // day, and ?2 (used only by purge) is the batch size.
    return QStringLiteral("%1 < ?1 AND %1 <> ''").arg(FiledColumns::Date);
}

} // namespace

QString OldRecordPurge::tableOf(Phase phase)
{
    // ActionSteps and the PhaseCount sentinel both fall through to the project steps table, so
    // every enum value yields a table name.
    switch (phase) {
    case CallReports:
        return CallReportColumns::Table;
    case Correspondence:
        return CorrespondenceColumns::Table;
    case Projects:
        return ProjectColumns::Table;
    case ActionSteps:
    case PhaseCount:
        break;
    }
    return ProjectStepColumns::Table;
}

bool OldRecordPurge::count(Database& db, const QDate& before, Counts* counts, QString* error)
{
    // The read transaction makes the four counts come from one view of the file rather than four.
    Transaction snapshot(db, Transaction::Mode::Read);
    for (int phase = 0; phase < PhaseCount; ++phase) {
        const QVariant n =
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(tableOf(Phase(phase)), olderThan()),
                      {DateText::toStored(before)});
        // An invalid QVariant marks a failed query; counts written for earlier phases stay in
        // *counts.
        if (!n.isValid()) {
            *error = db.lastError();
            return false;
        }
        (*counts)[phase] = n.toLongLong();
    }
    return true;
}

bool OldRecordPurge::purge(Database& db, const QDate& before, const Progress& progress, Counts* deleted, QString* error,
                           int batchRows)
{
    Counts total{};
    // The totals only feed progress; rows that become old after this count can push the deleted
    // count past them, hence the std::max below.
    if (!count(db, before, &total, error))
        return false;
    deleted->fill(0);
    const QString limit = DateText::toStored(before);
    for (int p = 0; p < PhaseCount; ++p) {
        const Phase phase = Phase(p);
        // The oldest rows first, found through the date's index.
        SqliteStatement batch(db.handle(),
                              QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 LIMIT ?2)")
                                  .arg(tableOf(phase), olderThan()));
        if (!batch.isValid()) {
            *error = batch.error();
            return false;
        }
        // Reporting 0 before the first batch shows the phase even when it has nothing to delete.
        if (progress)
            progress(phase, 0, total[p]);
        for (;;) {
            Transaction transaction(db);
            if (!transaction.isActive()) {
                *error = db.lastError();
                return false;
            }
            if (!batch.bindAll({limit, batchRows}) || !batch.run()) {
                *error = batch.error();
                return false;
            }
            // sqlite3_changes gives the rows removed by the last statement on the connection, so
            // it is read before anything else runs.
            const int rows = sqlite3_changes(db.handle());
            // Resetting lets the same prepared DELETE run again for the next batch.
            batch.reset();
            if (!transaction.commit()) {
                *error = db.lastError();
                return false;
            }
            (*deleted)[p] += rows;
            if (progress && rows > 0)
                progress(phase, (*deleted)[p], std::max(total[p], (*deleted)[p]));
            // A short batch means nothing older is left: 3200 rows with batches of 1500 run as
            // 1500, 1500, 200; exactly 3000 need a third run that deletes 0.
            if (rows < batchRows)
                break;
        }
    }
    return true;
}

} // namespace tavrel
