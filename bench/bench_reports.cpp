// The reports at full size: companies 100,000 x 19, contacts 1,000,000 x 10,
// active projects 300,000 steps, competitor activities 200,000 rows, each
// written by the report runner against its floor in the same run: the bare
// sqlite3_step of the same SQL with raw libxlsxwriter writing the same typed
// cells and formats in constant-memory mode. Also the contacts report's peak
// memory at 100,000 and at 1,000,000 rows (each in a process of its own), and
// one call logged into a telephone log of 50,000 rows against the package
// copied raw with only the sheet's XML rewritten.
#include "DataGenerator.h"
#include "Must.h"
#include "PeakMemory.h"
#include "RawRowInsert.h"
#include "office/WorkbookStream.h"
#include "office/WorkbookWriter.h"
#include "reports/ReportCatalog.h"
#include "reports/ReportRunner.h"
#include "reports/TelephoneLog.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"
#include "store/SqliteStatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>

using namespace tavrel;

namespace {

constexpr int kCompanies = 100000;
constexpr qint64 kContacts = 1000000;
constexpr int kActiveSteps = 300000;
constexpr int kCompetitorRows = 200000;
constexpr int kLogRows = 50000;

QString outputFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Every company active, and more active project steps and competitor rows
// made from the generated ones until the sizes are reached.
Database& prepared()
{
    static bool made = false;
    if (!made) {
        HomeFolder::setCurrent(DataGenerator::temporaryHome(kCompanies, 11, kContacts));
        Database& db = *Databases::shared();
        must(db.exec(QStringLiteral("UPDATE TABLE01 SET TEXT20 = 'Company' WHERE TEXT20 IS NOT 'Company'")));
        const QString activeSteps =
            QStringLiteral("SELECT count(*) FROM TABLE07 JOIN TABLE06 ON TABLE06.AUTONUMBER = TABLE07.NUMBER01 "
                           "WHERE TABLE06.TEXT03 = 'Active Project'");
        for (int round = 1; db.scalar(activeSteps).toInt() < kActiveSteps; ++round)
            must(db.exec(
                QStringLiteral("INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) "
                               "SELECT TABLE07.NUMBER01, TABLE07.NUMBER02, date(TABLE07.DATE01, ?), "
                               "TABLE07.MEMO01 FROM TABLE07 JOIN TABLE06 ON TABLE06.AUTONUMBER = TABLE07.NUMBER01 "
                               "WHERE TABLE06.TEXT03 = 'Active Project' LIMIT ?"),
                {QStringLiteral("-%1 days").arg(round), kActiveSteps - db.scalar(activeSteps).toInt()}));
        while (db.scalar(QStringLiteral("SELECT count(*) FROM TABLE10")).toInt() < kCompetitorRows)
            must(db.exec(
                QStringLiteral("INSERT INTO TABLE10 (NUMBER01, TEXT02, TEXT03, NUMBER02, TEXT04, DATE01) "
                               "SELECT NUMBER01, TEXT02, TEXT03, NUMBER02 + 1, TEXT04, DATE01 FROM TABLE10 LIMIT ?"),
                {kCompetitorRows - db.scalar(QStringLiteral("SELECT count(*) FROM TABLE10")).toInt()}));
        made = true;
    }
    return *Databases::shared();
}

ReportDescription describe(int report)
{
    switch (report) {
    case 0:
        return ReportCatalog::companies();
    case 1:
        return ReportCatalog::contacts();
    case 2:
        return ReportCatalog::activeProjects();
    default:
        return ReportCatalog::competitorActivities();
    }
}

bool sortsInMemory(Database& db, const ReportDescription& report)
{
    SqliteStatement plan(db.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + report.sql);
    must(plan.bindAll(report.params));
    while (plan.next())
        if (plan.value(3).toString().contains(QLatin1String("TEMP B-TREE")))
            return true;
    return false;
}

// The floor: the same query stepped through the C API, the same typed
// cells and formats written through libxlsxwriter, nothing else.
qint64 rawReport(sqlite3* db, const ReportDescription& report, const QString& path)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = report.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    QList<QByteArray> params;
    for (int i = 0; i < report.params.size(); ++i) {
        params << report.params.at(i).toString().toUtf8();
        sqlite3_bind_text(st, i + 1, params.last().constData(), -1, SQLITE_STATIC);
    }
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    // Scratch files in the same folder as the runner's.
    QByteArray tmpdir = QFile::encodeName(outputFolder());
    options.tmpdir = tmpdir.data();
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    const QByteArray font = report.fontName.toUtf8();
    const QByteArray defaultDate = WorkbookWriter::defaultDateFormat().toUtf8();
    lxw_format* bold = workbook_add_format(book);
    format_set_font_name(bold, font.constData());
    format_set_font_size(bold, report.fontSize);
    format_set_bold(bold);
    const int columns = static_cast<int>(report.columns.size());
    // One format per distinct look, as a careful caller of the library makes them.
    std::vector<lxw_format*> formats(columns);
    QHash<QString, lxw_format*> looks;
    for (int c = 0; c < columns; ++c) {
        const ReportColumn& column = report.columns.at(c);
        const QByteArray numberFormat =
            column.kind == ReportKind::Date
                ? (column.numberFormat.isEmpty() ? defaultDate : column.numberFormat.toUtf8())
                : QByteArray();
        const QString key = QString::fromUtf8(numberFormat) + QLatin1Char('|') + QString::number(column.wrap);
        lxw_format* f = looks.value(key);
        if (!f) {
            f = workbook_add_format(book);
            format_set_font_name(f, font.constData());
            format_set_font_size(f, report.fontSize);
            if (!numberFormat.isEmpty())
                format_set_num_format(f, numberFormat.constData());
            if (column.wrap)
                format_set_text_wrap(f);
            looks.insert(key, f);
        }
        formats[c] = f;
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), column.heading.toUtf8().constData(), bold);
    }
    lxw_row_t row = 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(st, c);
            if (type == SQLITE_NULL)
                continue;
            const ReportKind kind = report.columns.at(c).kind;
            if (kind == ReportKind::Number && type != SQLITE_TEXT) {
                worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c), sqlite3_column_double(st, c), formats[c]);
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (kind == ReportKind::Date && sqlite3_column_bytes(st, c) == 10) {
                lxw_datetime when = {std::atoi(text), std::atoi(text + 5), std::atoi(text + 8), 0, 0, 0};
                worksheet_write_datetime(sheet, row, static_cast<lxw_col_t>(c), &when, formats[c]);
                continue;
            }
            worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), text, formats[c]);
        }
        ++row;
    }
    sqlite3_finalize(st);
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 20, nullptr);
    worksheet_autofilter(sheet, 0, 0, row - 1, static_cast<lxw_col_t>(columns - 1));
    worksheet_freeze_panes(sheet, 1, 0);
    workbook_close(book);
    return row - 1;
}

// Argument 0 is the report, argument 1 the route: 0 the runner, 1 its floor.
// Each report's two routes run one after the other, under the same load.
void BM_Report(benchmark::State& state)
{
    Database& db = prepared();
    const ReportDescription report = describe(static_cast<int>(state.range(0)));
    const bool floor = state.range(1) == 1;
    if (!floor && sortsInMemory(db, report)) {
        state.SkipWithError("the report's query sorts in memory");
        return;
    }
    const QString path =
        QDir(outputFolder()).filePath(floor ? QStringLiteral("raw.xlsx") : QStringLiteral("report.xlsx"));
    qint64 rows = 0;
    for (auto _ : state) {
        if (floor) {
            rows = rawReport(db.handle(), report, path);
            continue;
        }
        QString error;
        if (!ReportRunner::write(report, db, path, &error, &rows)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel((report.title + (floor ? QStringLiteral(", floor") : QString())).toStdString());
}

// The contacts report limited to a number of rows, in a process of its own,
// so that its peak resident size is its own.
long peakKilobytes(qint64 rows)
{
    prepared();
    return bench::childPeakKilobytes(
        {QStringLiteral("--peak-rows=%1").arg(rows), QStringLiteral("--home=%1").arg(HomeFolder::current()),
         QStringLiteral("--out=%1").arg(QDir(outputFolder()).filePath(QStringLiteral("peak.xlsx")))});
}

void BM_ContactsPeakMemory(benchmark::State& state)
{
    long small = 0, large = 0;
    for (auto _ : state) {
        small = peakKilobytes(100000);
        large = peakKilobytes(kContacts);
    }
    bench::reportPeaks(state, small, large, "peak_100k_kB", "peak_1M_kB");
}

int runPeakChild(qint64 rows, const QString& home, const QString& out)
{
    HomeFolder::setCurrent(home);
    Database* db = Databases::shared();
    ReportDescription report = ReportCatalog::contacts();
    report.sql += QStringLiteral(" LIMIT ?");
    report.params << rows;
    QString error;
    if (!db || !ReportRunner::write(report, *db, out, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    bench::printOwnPeakKilobytes();
    return 0;
}

QString logTemplate()
{
    static QString path;
    if (path.isEmpty()) {
        path = QDir(outputFolder()).filePath(QStringLiteral("log-template.xlsx"));
        WorkbookStream out;
        QString error;
        must(out.open(path, QString(), &error, false));
        must(out.addSheet(QStringLiteral("Sheet1"), QStringLiteral("Calibri"), 11, {}, &error));
        for (int r = 0; r < kLogRows; ++r) {
            out.writeDateTime(0, QDateTime(QDate(2026, 1, 1).addDays(r % 300), QTime(9, r % 60, r % 60)));
            out.writeText(1, QStringLiteral("0113 496 %1").arg(r % 10000, 4, 10, QLatin1Char('0')));
            out.writeText(2, QStringLiteral("Contact %1").arg(r));
            out.writeText(3, QStringLiteral("Company %1").arg(r % 5000));
            out.nextRow();
        }
        must(out.close(&error));
    }
    return path;
}

const TelephoneCall kCall{QDateTime(QDate(2026, 12, 13), QTime(9, 30)), QStringLiteral("0113 496 0000"),
                          QStringLiteral("Anna Smith"), QStringLiteral("Acme Ltd")};

QString freshLog(const QString& name)
{
    const QString log = QDir(outputFolder()).filePath(name);
    QFile::remove(log);
    QFile::copy(logTemplate(), log);
    return log;
}

void BM_TelephoneLog(benchmark::State& state)
{
    const QString log = freshLog(QStringLiteral("BCTelephone.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!TelephoneLog::log(log, kCall, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}

// The floor: what logging the call into this log needs at least. Every
// entry of the package but the sheet is copied as its compressed bytes, the
// sheet's XML gets the row and its rows and cells moved down as bytes, and
// the file is written beside itself, flushed and renamed into place, as
// durable as the program's. Before timing, one call logged both ways must
// give packages with the same entries and the same content.
void BM_TelephoneLogFloor(benchmark::State& state)
{
    const QByteArray sheetPart = "xl/worksheets/sheet1.xml";
    const double serial =
        double(QDate(1899, 12, 30).daysTo(kCall.when.date())) + kCall.when.time().msecsSinceStartOfDay() / 86400000.0;
    const QList<QString> texts{kCall.number, kCall.name, kCall.company};
    {
        const QString byProgram = freshLog(QStringLiteral("checked-by-program.xlsx"));
        const QString raw = freshLog(QStringLiteral("checked-raw.xlsx"));
        QString error;
        if (!TelephoneLog::log(byProgram, kCall, &error) ||
            !(error = bench::insertFirstRowRaw(raw, sheetPart, serial, texts)).isEmpty() ||
            !(error = bench::samePackages(byProgram, raw)).isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the raw log and the program's differ: ") + error));
            return;
        }
    }
    const QString log = freshLog(QStringLiteral("raw-log.xlsx"));
    for (auto _ : state) {
        const QString error = bench::insertFirstRowRaw(log, sheetPart, serial, texts);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_Report)
    ->ArgNames({"report", "floor"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ContactsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TelephoneLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TelephoneLogFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 peakRows = 0;
    QString home, out;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--peak-rows=")))
            peakRows = arg.mid(12).toLongLong();
        else if (arg.startsWith(QLatin1String("--home=")))
            home = arg.mid(7);
        else if (arg.startsWith(QLatin1String("--out=")))
            out = arg.mid(6);
    }
    if (peakRows > 0)
        return runPeakChild(peakRows, home, out);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
