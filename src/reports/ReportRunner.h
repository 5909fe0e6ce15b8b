#pragma once

#include "reports/ReportDescription.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace tavrel {

class Database;

// Runs a report's query and streams its typed rows straight into a workbook
// (or a printed page): no grid, no clipboard, no table kept in memory. Every
// failure comes back as a text the screen shows: a query the engine refuses
// gives the engine's own description, a file that cannot be written says so.
class ReportRunner
{
public:
    // Called after each stage (query ready, rows written, workbook saved) to
    // move a progress bar.
    using Progress = std::function<void()>;
    // One typed row: null, QString, qint64, double, QDate or QDateTime, in
    // the order of the written columns.
    using RowVisitor = std::function<bool(const QVariantList& cells)>;

    // The database a description reads (TAVREL.db or User.db); nullptr with a reason.
    static Database* databaseFor(const ReportDescription& report, QString* error);

    // Writes the workbook at path; *rows gets the number of data rows.
    static bool write(const ReportDescription& report, Database& db, const QString& path, QString* error,
                      qint64* rows = nullptr, const Progress& progress = {});

    // write() on a connection of its own to the database file at dbPath,
    // for a worker thread.
    static bool writeFromFile(const ReportDescription& report, const QString& dbPath, const QString& path,
                              QString* error, const Progress& progress = {});
    // Hands a written report to the desktop; the error names the file.
    static bool handOff(const QString& path, QString* error);

    // Writes the report under a new name in the home folder's Temp/
    // ("Tavrel Report 123456.xlsx") and hands it to the desktop. *path gets
    // the file's name, also when only the hand-off failed.
    static bool run(const ReportDescription& report, QString* path, QString* error, const Progress& progress = {});

    // The headings of the written columns and their rows, typed as the
    // workbook gets them; the visitor stops the run by returning false.
    static bool forEachRow(const ReportDescription& report, Database& db, QStringList* headings, const RowVisitor& row,
                           QString* error);

    // "The report could not be made: " + the engine's description.
    static QString queryError(const QString& engineText);
};

} // namespace tavrel
