// The lists of call reports at 250,000 reports, each against its floor in
// the same run: the search over all reports (through the search index)
// against the bare C API stepping the index's candidates for the phrase, by
// how many reports hold it (and, for comparison, reading every report's plain
// text as searching did before the index); all reports newest first and a 60-day range against the bare
// keyset query on the date index; one company's list against the bare
// lookup by key; building the index against an FTS5 build from a ready
// plain-text table; catching up after 5,000 changed reports. Where two routes
// give rows, they are checked to be the same rows in the same order first.
#include "DataGenerator.h"
#include "Must.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/TextSearchIndex.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace tavrel;

namespace {

constexpr int kReports = 250000;

QString likeOf(const QString& phrase)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : phrase) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

Database& database()
{
    static Database* db = [] {
        const QString home = DataGenerator::temporaryHome(2000, 11);
        auto* opened = new Database;
        if (!opened->open(home + QStringLiteral("/TAVREL.db")))
            qFatal("%s", qPrintable(opened->lastError()));
        const int have = opened->scalar(QStringLiteral("SELECT count(*) FROM TABLE08")).toInt();
        if (have < kReports) {
            must(opened->close());
            QString error;
            if (!DataGenerator::addCallReports(home, kReports - have, 11, &error))
                qFatal("%s", qPrintable(error));
            must(opened->open(home + QStringLiteral("/TAVREL.db")));
        }
        // One company with three reports among all the others.
        if (!opened->scalar(QStringLiteral("SELECT 1 FROM TABLE01 WHERE TEXT01 = 'Lone Pine Traders'")).isValid()) {
            must(opened->exec(
                QStringLiteral("INSERT INTO TABLE01 (TEXT01, TEXT20) VALUES ('Lone Pine Traders', 'Company')")));
            const qint64 key = opened->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            for (const char* date : {"2025-01-10", "2025-06-02", "2026-03-15"})
                must(opened->exec(QStringLiteral("INSERT INTO TABLE08 (NUMBER01, TEXT01, DATE01, MEMO01) VALUES (?, "
                                                 "'Lone Pine Traders', ?, '<p>Visit</p>')"),
                                  {key, QString::fromLatin1(date)}));
        }
        for (const char* sql : {"CREATE INDEX IF NOT EXISTS TABLE08_NAME ON TABLE08 (TEXT01 COLLATE NOCASE)",
                                "CREATE INDEX IF NOT EXISTS TABLE08_DATE ON TABLE08 (DATE01)", "ANALYZE"})
            must(opened->exec(QString::fromLatin1(sql)));
        TextSearchIndex index(*opened);
        QString error;
        if (!index.bringUpToDate(&error))
            qFatal("%s", qPrintable(error));
        return opened;
    }();
    return *db;
}

std::vector<qint64> ids(const QString& sql, const QVariantList& params)
{
    std::vector<qint64> out;
    QSqlQuery q(database().connection());
    q.setForwardOnly(true);
    if (!database().prepare(q, sql, params) || !q.exec())
        qFatal("%s", qPrintable(database().lastError()));
    while (q.next())
        out.push_back(q.value(0).toLongLong());
    return out;
}

// The phrases of each class: a product code no report has, one a handful
// have, a rare word, a middling word and a common one; the share of reports holding it is
// reported with each result.
QString phraseOf(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("QZ-0000");
    case 1:
        return QStringLiteral("PX-4321");
    case 2:
        return QStringLiteral("mirth");
    case 3:
        return QStringLiteral("tremor");
    default:
        return QStringLiteral("customer");
    }
}

const QString kIndexed = QStringLiteral("SELECT * FROM TABLE08 WHERE %1 ORDER BY DATE01 DESC");
const QString kScan =
    QStringLiteral("SELECT * FROM TABLE08 WHERE plaintext(MEMO01) LIKE ? ESCAPE '\\' ORDER BY DATE01 DESC");

void openList(RecordSet& rs, const QString& sql, const QVariantList& params)
{
    rs.setRecordSource(sql, params);
    if (!rs.refresh())
        qFatal("%s", qPrintable(rs.lastError()));
}

// Reports of one date may come in any order, so the sets are compared.
void checkSame(const QString& phrase)
{
    std::vector<qint64> indexed =
        ids(QStringLiteral("SELECT rowid FROM TABLE08 WHERE %1").arg(TextSearchIndex::condition()),
            TextSearchIndex::parameters(phrase));
    std::vector<qint64> scanned =
        ids(QStringLiteral("SELECT rowid FROM TABLE08 WHERE plaintext(MEMO01) LIKE ? ESCAPE '\\'"), {likeOf(phrase)});
    std::sort(indexed.begin(), indexed.end());
    std::sort(scanned.begin(), scanned.end());
    if (indexed != scanned)
        qFatal("the index and the scan differ for %s", qPrintable(phrase));
}

void BM_SearchIndexed(benchmark::State& state)
{
    const QString phrase = phraseOf(static_cast<int>(state.range(0)));
    checkSame(phrase);
    int rows = 0;
    for (auto _ : state) {
        RecordSet rs(&database());
        // What a search does first: any reports changed meanwhile are indexed.
        TextSearchIndex index(database());
        index.catchUp(-1, nullptr);
        openList(rs, kIndexed.arg(TextSearchIndex::condition()), TextSearchIndex::parameters(phrase));
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
    state.counters["percent"] = 100.0 * rows / kReports;
}

// What searching cost before the index: every report's plain text read.
void BM_SearchScan(benchmark::State& state)
{
    const QString phrase = phraseOf(static_cast<int>(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        RecordSet rs(&database());
        openList(rs, kScan, {likeOf(phrase)});
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
    state.counters["percent"] = 100.0 * rows / kReports;
}

// The floor: the bare C API asking the index for the reports holding all of
// the phrase's trigrams, confirming the phrase on the plain text the index
// already keeps (rather than deriving it again from the report), stepping
// their row ids newest first and reading the first row, as a keyed record
// set does. The index is up to date, so no catching up is due.
const char* const kIndexFloorSql =
    "SELECT TABLE08.rowid, TABLE08.DATE01 FROM TABLE08_SEARCH JOIN TABLE08 ON TABLE08.rowid = TABLE08_SEARCH.rowid "
    "WHERE TABLE08_SEARCH MATCH ?1 AND TABLE08_SEARCH.body LIKE ?2 ESCAPE '\\' ORDER BY TABLE08.DATE01 DESC";

struct Found
{
    std::vector<qint64> keys;
    QStringList dates;
};

Found searchRaw(sqlite3* h, const QByteArray& trigrams, const QByteArray& pattern, bool withDates)
{
    Found found;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, kIndexFloorSql, -1, &s, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(h));
    sqlite3_bind_text(s, 1, trigrams.constData(), static_cast<int>(trigrams.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_STATIC);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        found.keys.push_back(sqlite3_column_int64(s, 0));
        if (withDates)
            found.dates << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    }
    if (rc != SQLITE_DONE)
        qFatal("%s", sqlite3_errmsg(h));
    sqlite3_finalize(s);
    sqlite3_stmt* first = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM TABLE08 WHERE rowid = ?", -1, &first, nullptr);
    sqlite3_bind_int64(first, 1, found.keys.empty() ? 0 : found.keys.front());
    if (sqlite3_step(first) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_text(first, 5));
    sqlite3_finalize(first);
    return found;
}

void BM_SearchIndexFloor(benchmark::State& state)
{
    const QString phrase = phraseOf(static_cast<int>(state.range(0)));
    sqlite3* h = database().handle();
    const QVariantList params = TextSearchIndex::parameters(phrase);
    const QByteArray trigrams = params.at(0).toString().toUtf8();
    const QByteArray pattern = params.at(1).toString().toUtf8();
    // The same reports as the search's own query, in the same order of
    // dates (reports of one date may come in any order).
    {
        QSqlQuery q(database().connection());
        q.setForwardOnly(true);
        if (!database().prepare(q,
                                QStringLiteral("SELECT rowid, DATE01 FROM TABLE08 WHERE %1 ORDER BY DATE01 DESC")
                                    .arg(TextSearchIndex::condition()),
                                params) ||
            !q.exec())
            qFatal("%s", qPrintable(database().lastError()));
        Found bySearch;
        while (q.next()) {
            bySearch.keys.push_back(q.value(0).toLongLong());
            bySearch.dates << q.value(1).toString();
        }
        Found raw = searchRaw(h, trigrams, pattern, true);
        std::sort(bySearch.keys.begin(), bySearch.keys.end());
        std::sort(raw.keys.begin(), raw.keys.end());
        if (raw.keys != bySearch.keys || raw.dates != bySearch.dates) {
            state.SkipWithError("the bare index query and the search differ");
            return;
        }
    }
    size_t rows = 0;
    for (auto _ : state)
        rows = searchRaw(h, trigrams, pattern, false).keys.size();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["percent"] = 100.0 * static_cast<double>(rows) / kReports;
}

// All reports newest first, and the filter's 60 days.
QString rangeSql()
{
    return QStringLiteral("SELECT * FROM TABLE08 WHERE DATE01 >= ? AND DATE01 < ? ORDER BY DATE01 DESC");
}
QVariantList rangeParams()
{
    const QDate today = QDate::currentDate();
    return {DateText::toStored(today.addDays(-60)), DateText::toStored(today.addDays(1))};
}

void BM_OpenList(benchmark::State& state)
{
    const bool range = state.range(0) == 1;
    int rows = 0;
    for (auto _ : state) {
        RecordSet rs(&database());
        rs.setUpdatableTable(QStringLiteral("TABLE08"));
        openList(rs, range ? rangeSql() : QStringLiteral("SELECT * FROM TABLE08 ORDER BY DATE01 DESC"),
                 range ? rangeParams() : QVariantList{});
        benchmark::DoNotOptimize(rs.value(QStringLiteral("MEMO01")));
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
}

// The floor: the bare C API stepping the row ids of the same rows in the
// same order, and reading the first row.
void BM_OpenListFloor(benchmark::State& state)
{
    const bool range = state.range(0) == 1;
    sqlite3* h = database().handle();
    const QVariantList params = range ? rangeParams() : QVariantList{};
    const QByteArray sql = range ? "SELECT rowid FROM TABLE08 WHERE DATE01 >= ? AND DATE01 < ? ORDER BY DATE01 DESC"
                                 : "SELECT rowid FROM TABLE08 ORDER BY DATE01 DESC";
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<qint64> keys;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr);
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray v = params[i].toString().toUtf8();
            sqlite3_bind_text(s, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(s) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_stmt* first = nullptr;
        sqlite3_prepare_v2(h, "SELECT * FROM TABLE08 WHERE rowid = ?", -1, &first, nullptr);
        sqlite3_bind_int64(first, 1, keys.empty() ? 0 : keys.front());
        if (sqlite3_step(first) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(first, 5));
        sqlite3_finalize(first);
        rows = keys.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// One company with three reports among all of them, by key or filed name.
QPair<qint64, QString> smallCompany()
{
    static const QPair<qint64, QString> company = [] {
        QSqlQuery q(database().connection());
        must(database().prepare(
            q, QStringLiteral("SELECT AUTONUMBER, TEXT01 FROM TABLE01 WHERE TEXT01 = 'Lone Pine Traders'")));
        q.exec();
        q.next();
        return QPair<qint64, QString>(q.value(0).toLongLong(), q.value(1).toString());
    }();
    return company;
}

void BM_CompanyList(benchmark::State& state)
{
    const auto [key, name] = smallCompany();
    int rows = 0;
    for (auto _ : state) {
        RecordSet rs(&database());
        rs.setUpdatableTable(QStringLiteral("TABLE08"));
        openList(rs,
                 QStringLiteral("SELECT * FROM TABLE08 WHERE TEXT01 = ? COLLATE NOCASE OR NUMBER01 = ? ORDER BY "
                                "DATE01 DESC"),
                 {name, key});
        benchmark::DoNotOptimize(rs.value(QStringLiteral("MEMO01")));
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
}

void BM_CompanyListFloor(benchmark::State& state)
{
    const qint64 key = smallCompany().first;
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<qint64> keys = ids(QStringLiteral("SELECT rowid FROM TABLE08 WHERE NUMBER01 = ?"), {key});
        rows = keys.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Building the index from nothing, against FTS5 building the same kind of
// index from a table that already holds every report's plain text.
void BM_IndexBuild(benchmark::State& state)
{
    for (auto _ : state) {
        TextSearchIndex index(database());
        QString error;
        if (!index.drop(&error) || !index.bringUpToDate(&error))
            qFatal("%s", qPrintable(error));
    }
}

void BM_IndexBuildFloor(benchmark::State& state)
{
    Database& db = database();
    must(db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.plain")));
    must(db.exec(
        QStringLiteral("CREATE TEMP TABLE plain AS SELECT rowid AS id, plaintext(MEMO01) AS body FROM TABLE08")));
    for (auto _ : state) {
        must(db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.floor_index")));
        must(db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.floor_index USING fts5(body, tokenize = 'trigram', "
                                    "detail = 'none')")));
        if (!db.exec(QStringLiteral("INSERT INTO temp.floor_index (rowid, body) SELECT id, body FROM plain")))
            qFatal("%s", qPrintable(db.lastError()));
    }
    must(db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.floor_index")));
    must(db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.plain")));
}

// The program's idle upkeep, step by step until nothing is left; the longest
// step is what a user coming back might wait for.
struct UpkeepRun
{
    int steps = 0;
    qint64 longestMicroseconds = 0;
};

UpkeepRun upkeepUntilDone(TextSearchIndex& index)
{
    UpkeepRun run;
    for (;;) {
        QElapsedTimer step;
        step.start();
        const TextSearchIndex::Upkeep result = index.upkeepStep(nullptr);
        run.longestMicroseconds = qMax(run.longestMicroseconds, step.nsecsElapsed() / 1000);
        ++run.steps;
        if (result == TextSearchIndex::Upkeep::Failed)
            qFatal("the index upkeep failed");
        if (result == TextSearchIndex::Upkeep::Done)
            return run;
    }
}

void editReports(Database& db, int round)
{
    must(db.exec(QStringLiteral("UPDATE TABLE08 SET MEMO01 = MEMO01 || ? WHERE rowid % 50 = ?"),
                 {QStringLiteral(" "), round % 50}));
}

// 5,000 reports edited (by any program) and then caught up, as a search
// does first. Between searches the program was idle and tidied the index.
void BM_IndexCatchUp(benchmark::State& state)
{
    Database& db = database();
    TextSearchIndex index(db);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        upkeepUntilDone(index);
        editReports(db, round++);
        state.ResumeTiming();
        if (index.catchUp(-1, nullptr) != 0)
            qFatal("catching up failed");
    }
    state.counters["changed"] = kReports / 50;
}

// What the idle upkeep spends on the same 5,000 edits: catching them up and
// merging the pieces, in short steps.
void BM_IndexIdleUpkeep(benchmark::State& state)
{
    Database& db = database();
    TextSearchIndex index(db);
    int round = 25;
    UpkeepRun run;
    for (auto _ : state) {
        state.PauseTiming();
        upkeepUntilDone(index);
        editReports(db, round++);
        state.ResumeTiming();
        run = upkeepUntilDone(index);
    }
    state.counters["changed"] = kReports / 50;
    state.counters["steps"] = run.steps;
    state.counters["longest_step_ms"] = run.longestMicroseconds / 1000.0;
}

} // namespace

BENCHMARK(BM_SearchIndexed)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIndexFloor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchScan)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenList)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenListFloor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompanyList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompanyListFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IndexBuildFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IndexCatchUp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexIdleUpkeep)->Unit(benchmark::kMillisecond)->Iterations(3);
