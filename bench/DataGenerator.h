#pragma once

#include <QString>

namespace tavrel {

// Fills a home folder with repeatable, realistic data: the same seed and
// scale always give the same rows. A new folder becomes a settled
// single-user home (TAVREL.db, and User.db with the location settled).
class DataGenerator
{
public:
    struct Options
    {
        QString home;
        int companies = 1000;
        quint32 seed = 1;
        // Contacts in all, spread evenly over the companies; -1 gives each
        // company from none to four.
        qint64 contacts = -1;
    };

    struct Counts
    {
        int companies = 0;
        qint64 contacts = 0;
        int callReports = 0;
        int letters = 0;
        int projects = 0;
        int actionSteps = 0;
        int competitorRows = 0;
    };

    static bool fill(const Options& options, Counts* counts, QString* error);
    // Files count more call reports among the home's companies, dated over
    // the last ten years.
    static bool addCallReports(const QString& home, int count, quint32 seed, QString* error);

    // A home folder with the given number of companies, made once per process
    // in a temporary folder (benchmarks); ends the process on failure.
    static QString temporaryHome(int companies, quint32 seed, qint64 contacts = -1);
};

} // namespace tavrel
