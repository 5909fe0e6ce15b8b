#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <functional>

namespace tavrel {

class Database;

// Deletion of the activities dated before a day: call reports, letters,
// faxes and e-mails, projects, and action steps, each judged by its own
// date only. A row dated on the day itself stays, and so does a row without
// a date. The rows go in batches, each its own transaction, so the screen
// can show progress and the other users of the file are held up only
// briefly; a failure stops at the batch that failed, with what was deleted
// before it deleted.
class OldRecordPurge
{
public:
    enum Phase
    {
        CallReports,
        Correspondence,
        Projects,
        ActionSteps,
        PhaseCount
    };
    using Counts = std::array<qint64, PhaseCount>;

    static QString tableOf(Phase phase);

    // How many rows of each kind are dated before the day.
    [[nodiscard]] static bool count(Database& db, const QDate& before, Counts* counts, QString* error);

    // Called after each batch with the phase, the rows of it deleted so far
    // and the rows it had to delete.
    using Progress = std::function<void(Phase phase, qint64 done, qint64 total)>;
    static constexpr int kBatchRows = 1500;

    [[nodiscard]] static bool purge(Database& db, const QDate& before, const Progress& progress, Counts* deleted,
                                    QString* error, int batchRows = kBatchRows);
};

} // namespace tavrel
