// A workbook the user fills for an import, taken as the imports take it:
// the price list (PRICES, the price as the cell holds it), a whole sheet
// into a table made from its headings (as sales figures go in), and the
// competitor products (COMPETITION, with the display text derived in the
// insert), which is emptied below its headings once its rows are stored.
// Each goes into a database of its own in the scratch folder.

#include "FuzzFiles.h"

#include "office/SheetImport.h"
#include "office/WorkbookReader.h"
#include "store/Database.h"
#include "store/TableColumns.h"

#include <QCoreApplication>

using namespace tavrel;

namespace {

Database* database()
{
    static Database* db = [] {
        auto* made = new Database;
        const QString path = fuzz::scratchFile(QStringLiteral("import.db"));
        // Nothing of the database needs to outlive a crash of the run.
        if (!made->create(path) || !made->exec(QStringLiteral("PRAGMA synchronous=OFF")) ||
            !made->exec(QStringLiteral("PRAGMA journal_mode=MEMORY")) ||
            !made->exec(QStringLiteral("CREATE TABLE %1 (%2, %3, %4, %5, %6)")
                            .arg(CompetitorProductColumns::Table, CompetitorProductColumns::Product,
                                 CompetitorProductColumns::Competitor, CompetitorProductColumns::Equivalent,
                                 CompetitorProductColumns::DisplayText, CompetitorProductColumns::Notes)) ||
            !made->exec(QStringLiteral("CREATE TABLE %1 (%2, %3, %4, %5)")
                            .arg(PriceListColumns::Table, PriceListColumns::Product, PriceListColumns::Currency,
                                 PriceListColumns::Price, PriceListColumns::Notes))) {
            std::fprintf(stderr, "The import database cannot be made: %s\n", qPrintable(made->lastError()));
            std::abort();
        }
        return made;
    }();
    return db;
}

// Each import starts from an empty table, so the database stays small.
// An import of a sheet into one of the tables, which it empties first so
// that the database stays small.
SheetImport importInto(const QString& path, const QString& sheet, const QString& table)
{
    SheetImport spec;
    spec.workbookPath = path;
    spec.sheet = sheet;
    spec.table = table;
    spec.prepare = [table](Database& db, const ImportRows&, const SheetImport::Stored&, QString* error) {
        const bool ok = db.exec(QStringLiteral("DELETE FROM %1").arg(table));
        if (!ok)
            *error = db.lastError();
        return ok;
    };
    return spec;
}

// Both phases, as the screens run them: the workbook read with no
// transaction open, then the rows stored.
bool readAndStore(const SheetImport& spec, ImportRows* rows)
{
    QString error;
    return spec.read(rows, &error) && spec.store(*database(), *rows, nullptr, &error);
}

void importPrices(const QString& path)
{
    namespace P = PriceListColumns;
    SheetImport spec = importInto(path, QStringLiteral("PRICES"), P::Table);
    spec.columns = {{QStringLiteral("PRODUCT"), P::Product},
                    {QStringLiteral("CURRENCY"), P::Currency},
                    {QStringLiteral("PRICE"), P::Price, ImportColumn::Kind::Cell},
                    {QStringLiteral("NOTES"), P::Notes}};
    ImportRows rows;
    readAndStore(spec, &rows);
}

void importWholeSheet(const QString& path)
{
    WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error) || reader.sheetNames().isEmpty())
        return;
    SheetImport spec = importInto(path, reader.sheetNames().constFirst(), QStringLiteral("WHOLE_SHEET"));
    spec.wholeSheet = true;
    spec.prepare = [](Database& db, const ImportRows& rows, const SheetImport::Stored&, QString* why) {
        QStringList names;
        for (const ImportColumn& c : rows.columns)
            names << SheetImport::quotedName(c.column);
        const bool ok =
            db.exec(QStringLiteral("DROP TABLE IF EXISTS WHOLE_SHEET")) &&
            (names.isEmpty() ||
             db.exec(QStringLiteral("CREATE TABLE WHOLE_SHEET (%1)").arg(names.join(QStringLiteral(", ")))));
        if (!ok)
            *why = db.lastError();
        return ok;
    };
    ImportRows rows;
    readAndStore(spec, &rows);
}

void importCompetitorProducts(const QString& path)
{
    namespace P = CompetitorProductColumns;
    SheetImport spec = importInto(path, QStringLiteral("COMPETITION"), P::Table);
    spec.columns = {{QStringLiteral("COMPETITOR'S PRODUCT"), P::Product},
                    {QStringLiteral("COMPETITOR'S NAME"), P::Competitor},
                    {QStringLiteral("EQUIVALENT"), P::Equivalent}};
    spec.derived = {{P::DisplayText, QStringLiteral("ifnull(?1, '') || ' From: ' || ifnull(?2, '')")}};
    ImportRows rows;
    QString error;
    if (readAndStore(spec, &rows) && (!rows.rows.isEmpty() || rows.emptyRows > 0 || rows.duplicateRows > 0))
        (void)SheetImport::emptySheet(path, rows, &error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The database driver is a plugin, found through the application.
    static QCoreApplication app(fuzz::applicationArgc(), fuzz::applicationArgv());
    database();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzz::goesToFreexl(data, size))
        return 0;
    const QString path = fuzz::inputFile(QStringLiteral("input.xlsx"), data, size);
    importPrices(path);
    importWholeSheet(path);
    // Last: it empties the sheet it imported.
    importCompetitorProducts(path);
    return 0;
}
