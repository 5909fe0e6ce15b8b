/*
 * Fills a benchmark home folder with repeatable synthetic sales data. prepareHome readies the
 * folder and its databases. fill then opens the shared database and writes everything in one
 * transaction: first the master lookup tables, but only those that are empty, then for each
 * company its row, contacts, call reports, letters, an optional project with steps and an optional
 * competitor row, and last the product and price tables, once. Every random choice comes from a
 * Picker and a ReportWords seeded from the options' seed, so the same seed, counts and word list
 * give the same rows; dates are counted back from Clock::today. addCallReports appends reports to
 * an existing home, and temporaryHome fills one folder per parameter set and reuses it.
 */
#include "DataGenerator.h"

#include "store/BlankDatabase.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"
#include "store/SqliteStatement.h"
#include "store/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <sqlite3.h>

namespace tavrel {

namespace {

// A web address from the company name: its letters and digits only, so a
// name ending in a full stop gives no doubled dot.
QString websiteOf(const QString& name)
{
    QString host;
    for (const QChar c : name.toLower())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            host += c;
    return QStringLiteral("www.%1.example").arg(host.left(20));
}

const QStringList kFirstNames = {"Anna",   "Ben",   "Carla", "David",  "Elena", "Frank", "Grace",
                                 "Hugo",   "Ines",  "Jonas", "Karin",  "Lars",  "Maria", "Nils",
                                 "Olivia", "Pedro", "Rosa",  "Sven",   "Tara",  "Umar",  "Vera",
                                 "Walter", "Yusuf", "Zoe",   "Jürgen", "Søren", "Chloé", "Siobhán"};
const QStringList kLastNames = {"Smith", "Müller",    "Garcia",   "O'Brien", "Rossi",   "Dubois",
                                "Nowak", "Jensen",    "Kowalski", "Novak",   "Schmidt", "Taylor",
                                "Brown", "Andersson", "Fischer",  "Moreau",  "Silva",   "Costa",
                                "Weber", "Lindqvist", "Ngata",    "Haddad",  "Okafor",  "Petrov"};
const QStringList kNameStarts = {"Northwind",   "Blue River", "Alder",      "Summit",   "Harbour",  "Crescent",
                                 "Ironbridge",  "Meadow",     "Silverline", "Granite",  "Oakfield", "Beacon",
                                 "Redstone",    "Willow",     "Kestrel",    "Pinnacle", "Lakeside", "Copperleaf",
                                 "Highgate",    "Westmarch",  "Evergreen",  "Falcon",   "Orchard",  "Riverside",
                                 "Stonebridge", "Brightwater"};
const QStringList kNameTrades = {"Logistics", "Foods",    "Engineering",  "Plastics",   "Hospital",
                                 "Hotels",    "Printing", "Laboratories", "Farms",      "Packaging",
                                 "Textiles",  "Builders", "Dairy",        "Pharmacy",   "Motors",
                                 "Bakery",    "Brewery",  "Cleaning",     "Paper Mill", "Steelworks"};
// The empty ending makes a name like "Alder Foods " with a trailing space, which fill trims off.
const QStringList kNameEnds = {"Ltd", "GmbH", "Inc.", "SA", "& Sons", "Group", "Co.", "AB", "plc", ""};
const QStringList kCities = {"Lyon",  "Hamburg", "Leeds",  "Porto",  "Malmö", "Gdańsk",  "Cork",    "Turin",
                             "Ghent", "Graz",    "Aarhus", "Bilbao", "Brno",  "Tampere", "Utrecht", "Zürich"};
const QStringList kStreets = {"Mill Lane",         "Harbour Road", "Station Street", "Kingsway",    "Elm Avenue",
                              "Industrial Park 4", "Quay Side",    "Market Square",  "Hauptstraße", "Rue de la Gare"};

// Each list from here to kManagers becomes one master table in fill, one row per entry.
const QStringList kBranches = {"North", "South", "East", "West", "Head Office"};
const QStringList kCategories = {"A - Key Account", "B - Regular", "C - Occasional", "D - Prospect"};
const QStringList kDivisions = {"Industrial", "Food Service", "Healthcare", "Hospitality"};
const QStringList kIndustryGroups = {"Cleaning Chemicals", "Paper Products", "Dispensers", "Laundry",
                                     "Personal Care",      "Equipment"};
const QStringList kOccupations = {"Purchasing", "Owner",   "Operations",   "Maintenance",
                                  "Finance",    "Quality", "Housekeeping", "Kitchen"};
const QStringList kProjects = {"Hand Hygiene Upgrade", "Laundry Conversion",    "Dispenser Rollout",
                               "Floor Care Trial",     "Kitchen Hygiene Audit", "Annual Contract Renewal"};
const QStringList kRegions = {"Pacific", "Atlantic", "Central", "Nordic", "Mediterranean", "Alpine"};
const QStringList kTitles = {"Mr", "Mrs", "Ms", "Dr", "Prof"};
const QStringList kTypes = {"Customer", "Prospect", "Distributor", "Supplier", "Former Customer"};
// Used both as the MT12 master values and as the names that ReportWords mixes into report
// sentences.
const QStringList kSalesPeople = {"Ann Keller", "Bob Marsh",    "Chen Wei",    "Dana O'Neill",
                                  "Erik Lund",  "Fatima Zahra", "Gustav Berg", "Hanna Nyström"};
const QStringList kManagers = {"Margaret Hale", "Tom Reyes", "Ingrid Holm"};
const QStringList kCompetitors = {"Cleanex", "HygiaPro", "Sparkle Systems", "PureForm", "Vantage Chemicals"};
// Each contact gets two of these joined by ", ". The two draws are independent, so a contact can
// get the same keyword twice.
const QStringList kKeywords = {"golf",    "newsletter",         "christmas card", "birthday in May",
                               "sailing", "trade fair contact", "prefers e-mail", "football",
                               "wine"};
// Opens every report body, and is also the body of non-e-mail letters and the memo of action
// steps.
const QStringList kMeetingNotes = {"Discussed the new dispenser range and left samples.",
                                   "Reviewed last quarter's consumption; usage is up eight per cent.",
                                   "Complaint about late delivery resolved; credit note promised.",
                                   "Presented the laundry conversion proposal to the operations team.",
                                   "Met the new purchasing manager; introduced our service levels.",
                                   "Price increase announced; customer asked for a written quotation."};

// Every draw in fill goes through one Picker in a fixed order, so adding, removing or reordering a
// draw changes every row generated after it.
class Picker
{
public:
    explicit Picker(quint32 seed) : m_random(seed) {}
    // bounded() excludes its upper limit, hence the +1: number(0, 5) yields 0 to 5 inclusive.
    int number(int from, int to) { return static_cast<int>(m_random.bounded(from, to + 1)); }
    // Draws 1 to 100, so chance(85) is true for 85 of the 100 outcomes.
    bool chance(int percent) { return number(1, 100) <= percent; }
    // Uniform index over the whole list.
    const QString& pick(const QStringList& list) { return list.at(number(0, static_cast<int>(list.size()) - 1)); }

private:
    QRandomGenerator m_random;
};

// Leaves a table that already has rows untouched, so a rerun on an existing home adds no
// duplicates. The table name is spliced into the SQL, while the values are bound. Returns false at
// the first failed insert, and the caller reads db.lastError.
bool fillMasterTable(Database& db, const QString& table, const QStringList& values)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() > 0)
        return true;
    for (const QString& v : values)
        if (!db.exec(QStringLiteral("INSERT INTO %1 (TEXT01) VALUES (?)").arg(table), {v}))
            return false;
    return true;
}

// The order matters: setCurrent must come before the HomeFolder path calls so that they resolve
// inside this home.
bool prepareHome(const QString& home, QString* error)
{
    if (!HomeFolder::prepare(home, error))
        return false;
    HomeFolder::setCurrent(home);
    if (!BlankDatabase::ensureHomeDatabases(error))
        return false;
    // The user database's settings are updated only when the shared database has just been copied
    // from the blank one, so an existing home keeps its settings.
    if (!QFileInfo::exists(HomeFolder::sharedDatabasePath())) {
        if (!QFile::copy(HomeFolder::blankDatabasePath(), HomeFolder::sharedDatabasePath())) {
            *error = QStringLiteral("TAVREL.db cannot be written.");
            return false;
        }
        Database user;
        if (!user.open(HomeFolder::userDatabasePath()) ||
            !user.exec(QStringLiteral("UPDATE TABLE02 SET TEXT04 = '1', TEXT03 = 'All Companies'"))) {
            *error = user.lastError();
            return false;
        }
    }
    return true;
}

// Heading and body are escaped, so a company name such as "Harbour Foods & Sons" cannot break the
// markup.
QString richText(const QString& heading, const QString& body)
{
    return QStringLiteral("<html><body><p><b>%1</b></p><p>%2</p></body></html>")
        .arg(heading.toHtmlEscaped(), body.toHtmlEscaped());
}

// Report text with the shape of real notes: words drawn from a vocabulary of
// some three thousand with a Zipf-like frequency (rank r about 1/r as often),
// with people's names and product codes among them.
class ReportWords
{
public:
    // The word list's path is fixed at build time. It is read one word a line, skipping empty
    // lines and lines starting with '#', and the process stops if no word is left.
    explicit ReportWords(quint32 seed) : m_random(seed)
    {
        QFile file(QStringLiteral(TAVREL_BENCH_WORDS));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty() && !line.startsWith('#'))
                    m_words << QString::fromUtf8(line);
        }
        if (m_words.isEmpty())
            qFatal("data generator: no word list at %s", TAVREL_BENCH_WORDS);
        // m_cumulative[k] is the sum of 1/r for r up to k+1. For three words it is 1, 1.5 and
        // about 1.833, so the first word gets about 55% of the draws.
        double total = 0;
        for (int rank = 1; rank <= m_words.size(); ++rank) {
            total += 1.0 / rank;
            m_cumulative.push_back(total);
        }
    }

    QString word()
    {
        // A uniform draw in [0, total) is mapped to the first rank whose running sum reaches it.
        // With the three-word sums above, a draw of 1.2 lands on the second word.
        const double at = m_random.generateDouble() * m_cumulative.back();
        const auto it = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), at);
        // The clamp keeps the index in range if lower_bound returns the end.
        return m_words.at(static_cast<int>(std::min<qsizetype>(it - m_cumulative.begin(), m_words.size() - 1)));
    }

    // A few sentences after the given opening one.
    QString body(const QString& opening)
    {
        QString text = opening;
        // Two to six sentences, each of six to seventeen tokens.
        const int sentences = static_cast<int>(m_random.bounded(2, 7));
        for (int s = 0; s < sentences; ++s) {
            QStringList sentence;
            const int length = static_cast<int>(m_random.bounded(6, 18));
            for (int w = 0; w < length; ++w) {
                // About 3% of tokens are a salesperson's name, 2% a product code such as
                // "HX-4521", and the rest vocabulary words.
                const int kind = static_cast<int>(m_random.bounded(0, 100));
                if (kind < 3)
                    sentence << kSalesPeople.at(static_cast<int>(m_random.bounded(0, int(kSalesPeople.size()))));
                else if (kind < 5)
                    sentence << QStringLiteral("%1-%2")
                                    .arg(QStringList{"PX", "HX", "DL", "KT"}.at(
                                        static_cast<int>(m_random.bounded(0, 4))))
                                    .arg(m_random.bounded(100, 10000));
                else
                    sentence << word();
            }
            QString line = sentence.join(QLatin1Char(' '));
            // line is never empty here: each sentence has at least six tokens, and none of them is
            // empty.
            line[0] = line[0].toUpper();
            text += QLatin1Char(' ') + line + QLatin1Char('.');
        }
        return text;
    }

private:
    QRandomGenerator m_random;
    QStringList m_words;
    std::vector<double> m_cumulative;
};

} // namespace

// Null error and counts are swapped for locals, so the rest of the function writes through them
// without checks.
bool DataGenerator::fill(const Options& options, Counts* counts, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    Counts local;
    if (!counts)
        counts = &local;
    if (!prepareHome(options.home, error))
        return false;

    Database db;
    if (!db.open(HomeFolder::sharedDatabasePath())) {
        *error = db.lastError();
        return false;
    }
    // The whole fill is one transaction. A cache that holds it spares the
    // engine from spilling pages on the way, and the statement journals of
    // the replication triggers stay in memory instead of a temporary file.
    if (!db.exec(QStringLiteral("PRAGMA cache_size = -1048576")) ||
        !db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"))) {
        *error = db.lastError();
        return false;
    }
    // Every failure below returns before the commit, so a failed fill is not committed.
    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = db.lastError();
        return false;
    }
    // The && chain stops at the first table that fails, and the error comes from db.lastError.
    const bool mastersFilled = fillMasterTable(db, "MT01", kBranches) && fillMasterTable(db, "MT02", kCategories) &&
                               fillMasterTable(db, "MT03", kDivisions) &&
                               fillMasterTable(db, "MT04", kIndustryGroups) &&
                               fillMasterTable(db, "MT05", kOccupations) && fillMasterTable(db, "MT06", kProjects) &&
                               fillMasterTable(db, "MT08", kRegions) && fillMasterTable(db, "MT09", kTitles) &&
                               fillMasterTable(db, "MT10", kTypes) && fillMasterTable(db, "MT12", kSalesPeople) &&
                               fillMasterTable(db, "MT13", kManagers);
    if (!mastersFilled) {
        *error = db.lastError();
        return false;
    }

    // Each statement is prepared once on the raw handle and rebound for every row.
    sqlite3* h = db.handle();
    SqliteStatement company(h, "INSERT INTO TABLE01 (TEXT01, TEXT02, TEXT03, TEXT04, TEXT05, TEXT06, TEXT07, "
                               "TEXT08, TEXT09, TEXT10, TEXT11, TEXT12, TEXT13, TEXT14, TEXT15, TEXT17, TEXT18, "
                               "TEXT19, TEXT20, TEXT21, DATE01, DATE03, NUMBER01, NUMBER02, MEMO01, MEMO02) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqliteStatement contact(h, "INSERT INTO TABLE03 (NUMBER01, TEXT01, TEXT02, TEXT03, TEXT04, TEXT05, TEXT06, "
                               "TEXT07, TEXT08, TEXT09, TEXT10, TEXT11, DATE03, MEMO01, MEMO02) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqliteStatement report(h, "INSERT INTO TABLE08 (NUMBER01, TEXT01, TEXT03, DATE01, MEMO01) VALUES (?, ?, ?, ?, ?)");
    SqliteStatement letter(h, "INSERT INTO TABLE09 (NUMBER01, TEXT01, TEXT07, DATE01, MEMO01) VALUES (?, ?, ?, ?, ?)");
    SqliteStatement project(h, "INSERT INTO TABLE06 (NUMBER01, TEXT01, TEXT02, TEXT03, TEXT04, TEXT05, TEXT06, "
                               "DATE01, DATE02) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqliteStatement step(h, "INSERT INTO TABLE07 (NUMBER01, NUMBER02, DATE01, MEMO01) VALUES (?, ?, ?, ?)");
    SqliteStatement activity(h, "INSERT INTO TABLE10 (NUMBER01, TEXT02, TEXT03, NUMBER02, TEXT04, DATE01) "
                                "VALUES (?, ?, ?, ?, ?, ?)");
    // Every statement is checked before any company is written, so a bad column list fails with
    // nothing inserted.
    for (const SqliteStatement* s : {&company, &contact, &report, &letter, &project, &step, &activity}) {
        if (!s->isValid()) {
            *error = s->error();
            return false;
        }
    }

    Picker p(options.seed);
    // The word stream gets its own seed, derived from the options' seed. This keeps it separate
    // from the Picker's sequence yet still repeatable.
    ReportWords words(options.seed ^ 0x5eedu);
    const QDate today = Clock::today();
    // Binds the values in the statement's column order and runs it. A failure records the
    // described SQLite error and returns false, which the callers pass straight up.
    auto insert = [&](SqliteStatement& s, const QVariantList& values) {
        if (!s.bindAll(values) || !s.run()) {
            *error = db.describe(s.error());
            return false;
        }
        return true;
    };

    for (int i = 0; i < options.companies; ++i) {
        const QString name =
            QStringLiteral("%1 %2 %3").arg(p.pick(kNameStarts), p.pick(kNameTrades), p.pick(kNameEnds)).trimmed();
        const bool active = p.chance(85);
        // Days between visits. 0 means no visiting schedule, and such a company is never overdue.
        const int frequency = QList<int>{0, 7, 14, 30, 60, 90}.at(p.number(0, 5));
        // 80% of companies were visited within the last 200 days. The rest get an invalid date,
        // which is stored as null.
        const QDate visited = p.chance(80) ? today.addDays(-p.number(0, 200)) : QDate();
        const int elapsed = visited.isValid() ? static_cast<int>(visited.daysTo(today)) : 0;
        // Days past the due visit, counted only for active, visited, scheduled companies. Visited
        // 45 days ago with a 30-day schedule gives 15; visited 20 days ago gives 0.
        const int overdue =
            active && visited.isValid() && frequency > 0 && elapsed > frequency ? elapsed - frequency : 0;
        const QString person = p.pick(kSalesPeople);
        const QString city = p.pick(kCities);
        const QString phone = QStringLiteral("0%1 %2").arg(p.number(10, 99)).arg(p.number(100000, 999999));
        // The order must match the company statement's column list. Index 10 is the phone number
        // with its last digit replaced by 9, and the contacts below reuse it.
        const QVariantList values = {
            name,
            QStringLiteral("AC%1").arg(100000 + i),
            QStringLiteral("P.O. Box %1").arg(p.number(1, 9999)),
            city,
            QString::number(p.number(1000, 99999)),
            QStringLiteral("%1 %2").arg(p.number(1, 250)).arg(p.pick(kStreets)),
            p.chance(20) ? QStringLiteral("Unit %1").arg(p.number(1, 40)) : QString(),
            city,
            p.pick(kRegions),
            phone,
            phone.left(phone.size() - 1) + QLatin1Char('9'),
            websiteOf(name),
            p.pick(kDivisions),
            p.pick(kBranches),
            p.pick(kCategories),
            p.pick(kTypes),
            person,
            p.pick(kManagers),
            active ? QStringLiteral("Company") : QStringLiteral("Archive"),
            p.chance(10) ? QStringLiteral("A new appointment has been made.") : QString(),
            visited.isValid() ? QVariant(visited) : QVariant(),
            today.addDays(-p.number(200, 3000)),
            frequency,
            overdue,
            p.chance(50) ? QStringLiteral("Prefers visits on Tuesday mornings. Delivery dock at the rear.") : QString(),
            QStringLiteral("%1, a customer of our %2 division in %3.").arg(name, p.pick(kDivisions).toLower(), city),
        };
        if (!insert(company, values))
            return false;
        // The company's row id is read right after its insert, before any child insert replaces
        // it. It links the contacts, reports, letters, projects and activity rows through
        // NUMBER01.
        const qint64 key = sqlite3_last_insert_rowid(h);
        ++counts->companies;

        // With a total given, company i gets floor((i+1)T/N) − floor(iT/N), so the counts add up
        // to exactly T. For T=10 and N=4 that is 2, 3, 2, 3.
        const qint64 contacts = options.contacts < 0 ? p.number(0, 4)
                                                     : (i + 1) * options.contacts / options.companies -
                                                           qint64(i) * options.contacts / options.companies;
        for (qint64 c = 0; c < contacts; ++c) {
            const QString first = p.pick(kFirstNames), last = p.pick(kLastNames);
            // The e-mail address uses the lowercased names with apostrophes removed, so O'Brien
            // becomes "obrien".
            if (!insert(contact,
                        {key, p.pick(kTitles), first, last,
                         QStringLiteral("07%1 %2").arg(p.number(100, 999)).arg(p.number(100000, 999999)),
                         QStringLiteral("%1.%2@example.com").arg(first.toLower(), QString(last).toLower().remove('\'')),
                         p.pick(kOccupations), QStringLiteral("Head of %1").arg(p.pick(kOccupations)), phone,
                         values.at(10), p.chance(30) ? p.pick(kFirstNames) : QString(), first + ' ' + last,
                         today.addDays(-p.number(0, 2000)), QString(),
                         p.pick(kKeywords) + QStringLiteral(", ") + p.pick(kKeywords)}))
                return false;
            ++counts->contacts;
        }
        const int reports = p.number(0, 3);
        for (int r = 0; r < reports; ++r) {
            const QDate d = today.addDays(-p.number(0, 700));
            if (!insert(report,
                        {key, name, person, d,
                         richText(QStringLiteral("Meeting at %1").arg(name), words.body(p.pick(kMeetingNotes)))}))
                return false;
            ++counts->callReports;
        }
        const int letters = p.number(0, 2);
        for (int l = 0; l < letters; ++l) {
            // E-mails get a plain-text body, and letters and faxes get rich text.
            const QString kind = QStringList{"LETTER", "TELEFAX", "EMAIL"}.at(p.number(0, 2));
            const QString body =
                kind == QLatin1String("EMAIL")
                    ? QStringLiteral("To: buyer@example.com\nSubject: Quotation\n\nPlease find our offer.")
                    : richText(QStringLiteral("Dear Sir or Madam,"), p.pick(kMeetingNotes));
            if (!insert(letter, {key, name, kind, today.addDays(-p.number(0, 700)), body}))
                return false;
            ++counts->letters;
        }
        // 30% of companies get a project. "Active Project" is listed twice, so it is drawn half
        // the time.
        if (p.chance(30)) {
            const QString projectName = p.pick(kProjects);
            if (!insert(project,
                        {key, p.pick(kIndustryGroups), projectName,
                         QStringList{"Active Project", "Active Project", "Completed Project", "Cancelled Project"}.at(
                             p.number(0, 3)),
                         QStringLiteral("%1: Follow up on %2.").arg(name, projectName),
                         QString::number(p.number(1, 200) * 500), QString::number(p.number(0, 10) * 10),
                         today.addDays(-p.number(30, 400)), today.addDays(p.number(-30, 90))}))
                return false;
            // The project's row id links its one to three action steps.
            const qint64 projectKey = sqlite3_last_insert_rowid(h);
            ++counts->projects;
            const int steps = p.number(1, 3);
            for (int s = 0; s < steps; ++s) {
                if (!insert(step, {projectKey, key, today.addDays(-p.number(0, 300)), p.pick(kMeetingNotes)}))
                    return false;
                ++counts->actionSteps;
            }
        }
        if (p.chance(20)) {
            const QString competitor = p.pick(kCompetitors);
            if (!insert(activity,
                        {key, p.pick(kIndustryGroups),
                         QStringLiteral("%1 %2 From: %3")
                             .arg(p.pick(kIndustryGroups))
                             .arg(p.number(100, 999))
                             .arg(competitor),
                         p.number(10, 5000), QStringLiteral("€ %1.%2").arg(p.number(1, 90)).arg(p.number(10, 99)),
                         today.addDays(-p.number(0, 365))}))
                return false;
            ++counts->competitorRows;
        }
    }

    // Products and prices are both written only when TABLE11 is empty, so an existing home keeps
    // its own.
    if (db.scalar("SELECT count(*) FROM TABLE11").toInt() == 0) {
        for (int i = 0; i < 150; ++i) {
            const QString product = QStringLiteral("%1 %2").arg(p.pick(kIndustryGroups)).arg(100 + i);
            const QString competitor = p.pick(kCompetitors);
            if (!db.exec("INSERT INTO TABLE11 (TEXT01, TEXT02, TEXT03, TEXT04) VALUES (?, ?, ?, ?)",
                         {product, competitor, QStringLiteral("Tavrel %1").arg(product),
                          product + QStringLiteral(" From: ") + competitor})) {
                *error = db.lastError();
                return false;
            }
        }
        for (int i = 0; i < 200; ++i) {
            if (!db.exec("INSERT INTO TABLE13 (TEXT01, TEXT02, TEXT03, TEXT04) VALUES (?, ?, ?, '')",
                         {QStringLiteral("%1 %2").arg(p.pick(kIndustryGroups)).arg(500 + i),
                          QString::number(p.number(100, 99999) / 100.0, 'f', 2),
                          QStringList{"EUR", "USD", "GBP"}.at(p.number(0, 2))})) {
                *error = db.lastError();
                return false;
            }
        }
    }
    if (!transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

// Unlike fill, this needs a non-null error. It loads every company's key and name first, then
// files each report against a uniformly chosen company.
bool DataGenerator::addCallReports(const QString& home, int count, quint32 seed, QString* error)
{
    HomeFolder::setCurrent(home);
    Database db;
    if (!db.open(HomeFolder::sharedDatabasePath())) {
        *error = db.lastError();
        return false;
    }
    QList<QPair<qint64, QString>> companies;
    {
        QSqlQuery q(db.connection());
        if (!db.prepare(q, QStringLiteral("SELECT AUTONUMBER, TEXT01 FROM TABLE01 ORDER BY AUTONUMBER")) || !q.exec()) {
            *error = db.lastError();
            return false;
        }
        while (q.next())
            companies.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    if (companies.isEmpty()) {
        *error = QStringLiteral("There are no companies to file reports for.");
        return false;
    }
    Transaction transaction(db);
    SqliteStatement report(db.handle(),
                           "INSERT INTO TABLE08 (NUMBER01, TEXT01, TEXT03, DATE01, MEMO01) VALUES (?, ?, ?, ?, ?)");
    Picker p(seed);
    ReportWords words(seed ^ 0x5eedu);
    const QDate today = Clock::today();
    for (int i = 0; i < count; ++i) {
        const auto& [key, name] = companies.at(p.number(0, static_cast<int>(companies.size()) - 1));
        const QVariantList values = {
            key, name, p.pick(kSalesPeople), DateText::toStored(today.addDays(-p.number(0, 3650))),
            richText(QStringLiteral("Meeting at %1").arg(name), words.body(p.pick(kMeetingNotes)))};
        if (!report.bindAll(values) || !report.run()) {
            *error = db.describe(report.error());
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

QString DataGenerator::temporaryHome(int companies, quint32 seed, qint64 contacts)
{
    static QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("%1-%2-%3").arg(companies).arg(seed).arg(contacts));
    if (!QFileInfo::exists(home + QStringLiteral("/TAVREL.db"))) {
        QString error;
        if (!fill({home, companies, seed, contacts}, nullptr, &error))
            qFatal("data generator: %s", qPrintable(error));
    }
    return home;
}

} // namespace tavrel
