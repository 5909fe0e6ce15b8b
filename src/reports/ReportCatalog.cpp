/*
 * Builds the report descriptions the reports screens run. Each query is assembled from the table
 * and column names in the column namespaces: headed turns them into a select list aliased by
 * heading, and of qualifies them for the joined reports. Filter values such as the company state
 * and project status are bound as params, not written into the SQL. The ReportColumn lists must
 * follow the select list in order and repeat its headings, because column() and the ticks find
 * columns by heading. The tick captions come from companyTicks and contactTicks, whose order
 * matches the menu's check boxes.
 */
#include "reports/ReportCatalog.h"

#include "store/Database.h"
#include "store/TableColumns.h"

#include <utility>

namespace tavrel::ReportCatalog {

namespace {

// Bound to the company state column, so only companies whose state equals this value are listed.
const QString kActive = QStringLiteral("Company");
const QString kActiveProject = QStringLiteral("Active Project");
// Used for DATE EDITED and DATE LAST VISITED; date columns without a format show the system's
// short date.
const QString kUsDate = QStringLiteral("mm/dd/yyyy");

// A Text column with no number format, width 0 (fitted to contents) and default alignment; number
// and date build on it.
ReportColumn text(const QString& heading)
{
    ReportColumn c;
    c.heading = heading;
    return c;
}

ReportColumn number(const QString& heading)
{
    ReportColumn c = text(heading);
    c.kind = ReportKind::Number;
    return c;
}

ReportColumn date(const QString& heading, const QString& format = QString())
{
    ReportColumn c = text(heading);
    c.kind = ReportKind::Date;
    c.numberFormat = format;
    return c;
}

QList<ReportColumn> columnsOf(std::initializer_list<ReportColumn> columns)
{
    return QList<ReportColumn>(columns);
}

namespace A = CompetitorActivityColumns;
namespace C = CompanyColumns;
namespace Ct = ContactColumns;
namespace P = ProjectColumns;
namespace S = ProjectStepColumns;

// Columns under the report's headings: column AS "HEADING", ...
QString headed(std::initializer_list<std::pair<QString, const char*>> columns)
{
    // Each pair becomes column AS "HEADING"; for example {City, "CITY"} gives City AS "CITY", and
    // the parts are joined with a comma and a space. The heading is not escaped, so only literal
    // headings are passed in.
    QStringList out;
    for (const auto& [column, heading] : columns)
        out << QStringLiteral("%1 AS \"%2\"").arg(column, QLatin1String(heading));
    return out.join(QStringLiteral(", "));
}

// A column named with its table, for the reports that join tables.
QString of(QLatin1StringView table, QLatin1StringView column)
{
    // For example the table Companies and the column Name give Companies.Name.
    return table + QLatin1Char('.') + column;
}

QString noCase(const QString& column)
{
    // Makes ORDER BY ignore letter case for that column.
    return column + QStringLiteral(" COLLATE NOCASE");
}

// Every action step with its project and the project's company.
QString projectStepsJoin()
{
    // Inner joins drop any company without projects and any project without action steps from the
    // reports that use this join.
    return QStringLiteral("%1 INNER JOIN %2 ON %3 = %4 INNER JOIN %5 ON %6 = %7")
        .arg(C::Table, P::Table, of(C::Table, C::Key), of(P::Table, P::CompanyKey), S::Table, of(P::Table, P::Key),
             of(S::Table, S::ProjectKey));
}

// Quotes a name for the engine: in double quotes, a double quote doubled.
QString quotedName(const QString& name)
{
    // For example, Sale"Date becomes "Sale""Date", so the name is used as a column name whatever
    // characters it holds.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

ReportDescription competitorActivities()
{
    ReportDescription r;
    r.title = QStringLiteral("Competitor's Activities");
    // The single sort key is the product, compared without regard to case; this query binds no
    // params.
    r.sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(headed({{A::ProductGroup, "PRODUCT GROUP"},
                             {A::Product, "COMPETITOR'S PRODUCT"},
                             {A::UnitsPerAnnum, "UNITS PER ANNUM"},
                             {A::CostPerUnit, "COST PER UNIT"},
                             {A::CompanyName, "COMPANY"},
                             {A::SalesPerson, "SALES PERSON"},
                             {A::Division, "DIVISION"},
                             {A::Edited, "DATE EDITED"}}),
                     A::Table, noCase(A::Product));
    r.columns = columnsOf({text(QStringLiteral("PRODUCT GROUP")), text(QStringLiteral("COMPETITOR'S PRODUCT")),
                           number(QStringLiteral("UNITS PER ANNUM")), text(QStringLiteral("COST PER UNIT")),
                           text(QStringLiteral("COMPANY")), text(QStringLiteral("SALES PERSON")),
                           text(QStringLiteral("DIVISION")), date(QStringLiteral("DATE EDITED"), kUsDate)});
    // Every column gets the same left and bottom alignment, overriding the default from text,
    // number and date.
    for (ReportColumn& c : r.columns)
        c.alignment = Qt::AlignLeft | Qt::AlignBottom;
    // Filter buttons on PRODUCT GROUP to COMPANY only; no frozen rows.
    r.filterColumns = 5;
    return r;
}

ReportDescription companies()
{
    ReportDescription r;
    r.title = QStringLiteral("Companies");
    // The one placeholder is the company state, bound from params below.
    r.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                .arg(headed({{C::Name, "COMPANY"},
                             {C::PostalAddress, "POSTAL ADDRESS"},
                             {C::PostalCity, "POSTAL CITY"},
                             {C::PostalCode, "POSTAL CODE"},
                             {C::StreetAddress, "STREET ADDRESS"},
                             {C::StreetAddress2, "STREET ADDRESS 2"},
                             {C::City, "CITY"},
                             {C::Region, "REGION"},
                             {C::Telephone, "TELEPHONE"},
                             {C::Telefax, "TELEFAX"},
                             {C::Website, "WEBSITE"},
                             {C::Division, "DIVISION"},
                             {C::Branch, "BRANCH"},
                             {C::Category, "CATEGORY"},
                             {C::CompanyType, "TYPE OF CONTACT"},
                             {C::LastVisited, "DATE LAST VISITED"},
                             {C::VisitFrequency, "VISIT FREQUENCY"},
                             {C::SalesManager, "SALES MANAGER"},
                             {C::SalesPerson, "SALES PERSON"}}),
                     C::Table, C::State, noCase(C::Name));
    r.params = {kActive};
    QList<ReportColumn> columns;
    // These 15 text columns, then the date, the number and the two sales columns, give 19 columns
    // in the order of the 19 aliases above.
    for (const char* h :
         {"COMPANY", "POSTAL ADDRESS", "POSTAL CITY", "POSTAL CODE", "STREET ADDRESS", "STREET ADDRESS 2", "CITY",
          "REGION", "TELEPHONE", "TELEFAX", "WEBSITE", "DIVISION", "BRANCH", "CATEGORY", "TYPE OF CONTACT"})
        columns << text(QString::fromLatin1(h));
    ReportColumn visited = date(QStringLiteral("DATE LAST VISITED"), kUsDate);
    visited.alignment = Qt::AlignLeft;
    columns << visited << number(QStringLiteral("VISIT FREQUENCY")) << text(QStringLiteral("SALES MANAGER"))
            << text(QStringLiteral("SALES PERSON"));
    r.columns = columns;
    r.freezeHeading = true;
    const QStringList captions = companyTicks();
    // Entry i pairs with companyTicks()[i], 17 in all; the fourth tick hides both street columns,
    // and COMPANY has no tick, so it is always shown. The order follows the captions, not the
    // columns: the tick for SALES PERSON comes before the one for SALES MANAGER.
    const QList<QStringList> hides = {{"POSTAL ADDRESS"},
                                      {"POSTAL CITY"},
                                      {"POSTAL CODE"},
                                      {"STREET ADDRESS", "STREET ADDRESS 2"},
                                      {"CITY"},
                                      {"REGION"},
                                      {"TELEPHONE"},
                                      {"TELEFAX"},
                                      {"WEBSITE"},
                                      {"DIVISION"},
                                      {"BRANCH"},
                                      {"CATEGORY"},
                                      {"TYPE OF CONTACT"},
                                      {"SALES PERSON"},
                                      {"SALES MANAGER"},
                                      {"VISIT FREQUENCY"},
                                      {"DATE LAST VISITED"}};
    // captions.at(i) needs at least as many captions as hides entries; companyTicks has exactly
    // 17.
    for (int i = 0; i < hides.size(); ++i)
        r.ticks << ReportTick{captions.at(i), hides.at(i)};
    return r;
}

ReportDescription contacts()
{
    ReportDescription r;
    r.title = QStringLiteral("Contacts");
    // The company's key after its name keeps each company's contacts
    // together when two companies share a name.
    r.sql = QStringLiteral("SELECT %1 FROM %2 INNER JOIN %3 ON %4 = %5 WHERE %6 = ? ORDER BY %7, %8")
                .arg(headed({{of(C::Table, C::Name), "COMPANY"},
                             {of(Ct::Table, Ct::FirstName), "FIRST NAME"},
                             {of(Ct::Table, Ct::LastName), "LAST NAME"},
                             {of(Ct::Table, Ct::Cellphone), "CELLPHONE"},
                             {of(Ct::Table, Ct::Email), "E-MAIL"},
                             {of(Ct::Table, Ct::Occupation), "OCCUPATION"},
                             {of(Ct::Table, Ct::Designation), "DESIGNATION"},
                             {of(Ct::Table, Ct::DirectTelephone), "TELEPHONE"},
                             {of(Ct::Table, Ct::DirectTelefax), "TELEFAX"},
                             {of(Ct::Table, Ct::Assistant), "ASSISTANT"}}),
                     C::Table, Ct::Table, of(C::Table, C::Key), of(Ct::Table, Ct::CompanyKey), of(C::Table, C::State),
                     noCase(of(C::Table, C::Name)), of(C::Table, C::Key));
    // Only active companies' contacts are listed, bound the same way as in companies.
    r.params = {kActive};
    for (const char* h : {"COMPANY", "FIRST NAME", "LAST NAME", "CELLPHONE", "E-MAIL", "OCCUPATION", "DESIGNATION",
                          "TELEPHONE", "TELEFAX", "ASSISTANT"})
        r.columns << text(QString::fromLatin1(h));
    r.freezeHeading = true;
    const QStringList captions = contactTicks();
    // Every contacts column, COMPANY included, has a tick. The order follows contactTicks, so
    // TELEPHONE is the fourth tick but the eighth column.
    const QList<QStringList> hides = {{"COMPANY"},   {"FIRST NAME"}, {"LAST NAME"},  {"TELEPHONE"},   {"TELEFAX"},
                                      {"CELLPHONE"}, {"E-MAIL"},     {"OCCUPATION"}, {"DESIGNATION"}, {"ASSISTANT"}};
    for (int i = 0; i < hides.size(); ++i)
        r.ticks << ReportTick{captions.at(i), hides.at(i)};
    return r;
}

ReportDescription activeProjects()
{
    ReportDescription r;
    r.title = QStringLiteral("Projects");
    // Keys after the names keep the steps of one company and of one project
    // together when names repeat.
    const QStringList order = {
        noCase(of(C::Table, C::Name)), of(C::Table, C::Key), noCase(of(P::Table, P::IndustryGroup)),
        noCase(of(P::Table, P::Name)), of(P::Table, P::Key), of(S::Table, S::Date)};
    // The two placeholders take the company state and the project status, in that order, from
    // params.
    r.sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %5")
            .arg(headed({{of(P::Table, P::IndustryGroup), "INDUSTRY GROUP"},
                         {of(P::Table, P::Entered), "DATE ENTERED"},
                         {of(C::Table, C::Name), "COMPANY"},
                         {of(C::Table, C::Division), "DIVISION"},
                         {of(C::Table, C::SalesPerson), "SALES PERSON"},
                         {of(P::Table, P::Name), "PROJECT NAME"},
                         {of(P::Table, P::Status), "PROJECT STATUS"},
                         {of(S::Table, S::Date), "ACTION DATE"},
                         {of(S::Table, S::Action), "ACTION STEP"}}),
                 projectStepsJoin(), of(C::Table, C::State), of(P::Table, P::Status), order.join(QStringLiteral(", ")));
    r.params = {kActive, kActiveProject};
    r.columns = columnsOf({text(QStringLiteral("INDUSTRY GROUP")), date(QStringLiteral("DATE ENTERED")),
                           text(QStringLiteral("COMPANY")), text(QStringLiteral("DIVISION")),
                           text(QStringLiteral("SALES PERSON")), text(QStringLiteral("PROJECT NAME")),
                           text(QStringLiteral("PROJECT STATUS")), date(QStringLiteral("ACTION DATE")),
                           text(QStringLiteral("ACTION STEP"))});
    // Every column is top-aligned; the two date columns are also left-aligned, and ACTION STEP
    // wraps at 50 characters.
    for (ReportColumn& c : r.columns)
        c.alignment = Qt::AlignTop;
    r.columns[1].alignment = Qt::AlignLeft | Qt::AlignTop;
    r.columns[7].alignment = Qt::AlignLeft | Qt::AlignTop;
    r.columns[8].wrap = true;
    r.columns[8].width = 50;
    r.freezeHeading = true;
    return r;
}

ReportDescription sales(const QString& dateColumn)
{
    ReportDescription r;
    r.title = QStringLiteral("Sales");
    r.source = ReportDescription::Source::User;
    // The table name SALES is literal; the description reads from the user database, and with no
    // columns listed every column comes back as the engine stored it.
    r.sql = QStringLiteral("SELECT * FROM SALES ORDER BY %1 DESC").arg(quotedName(dateColumn));
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 11;
    r.boldHeading = false;
    r.freezeHeading = true;
    return r;
}

QString summarySeparator()
{
    // Twenty underscore characters.
    return QString(20, QLatin1Char('_'));
}

ReportDescription projectSummary(qint64 companyKey, const QString& companyName)
{
    ReportDescription r;
    // The company's name goes into the title as given, so the title changes with each company.
    r.title = QStringLiteral("Active Projects for ") + companyName;
    r.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %5 = ? ORDER BY %6, %7, %8")
                .arg(headed({{of(P::Table, P::IndustryGroup), "INDUSTRY GROUP"},
                             {of(P::Table, P::Entered), "DATE ENTERED"},
                             {of(C::Table, C::Division), "DIVISION"},
                             {of(P::Table, P::Name), "PROJECT NAME"},
                             {of(S::Table, S::Date), "ACTION DATE"},
                             {of(S::Table, S::Action), "ACTION TAKEN"}}),
                     projectStepsJoin(), of(C::Table, C::Key), of(C::Table, C::State), of(P::Table, P::Status),
                     noCase(of(P::Table, P::Name)), of(P::Table, P::Key), of(S::Table, S::Date));
    // Bound in the order of the placeholders: company key, company state, project status.
    r.params = {companyKey, kActive, kActiveProject};
    r.columns = columnsOf({text(QStringLiteral("INDUSTRY GROUP")), date(QStringLiteral("DATE ENTERED")),
                           text(QStringLiteral("DIVISION")), text(QStringLiteral("PROJECT NAME")),
                           date(QStringLiteral("ACTION DATE")), text(QStringLiteral("ACTION TAKEN"))});
    // The industry group is on the screen only.
    r.columns[0].inWorkbook = false;
    // DATE ENTERED and ACTION DATE are left- and top-aligned, DIVISION and PROJECT NAME
    // top-aligned, and ACTION TAKEN wraps at 20 characters.
    r.columns[1].alignment = Qt::AlignLeft | Qt::AlignTop;
    r.columns[2].alignment = Qt::AlignTop;
    r.columns[3].alignment = Qt::AlignTop;
    r.columns[4].alignment = Qt::AlignLeft | Qt::AlignTop;
    r.columns[5].wrap = true;
    r.columns[5].width = 20;
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 9;
    // One title line above two empty rows before the heading.
    r.titleRows = {QStringLiteral("Poject Report for ") + companyName, QString(), QString()};
    // An empty first cell and the separator in the second cell, the same column as separatorColumn
    // below.
    r.rowBelowHeading = {QString(), summarySeparator()};
    r.autoFilter = false;
    // A separator row closes each run of equal project names. The order by name and then key keeps
    // one project's steps together, so two projects with the same name form a single run.
    r.groupHeading = QStringLiteral("PROJECT NAME");
    r.separatorColumn = 1;
    r.separatorText = summarySeparator();
    return r;
}

QStringList companyTicks()
{
    // Seventeen captions, shown on Check1 to Check17 in this order; the count also decides how
    // many boxes showSelection shows.
    return {QStringLiteral("Postal Address"),
            QStringLiteral("Postal City"),
            QStringLiteral("Postal Code"),
            QStringLiteral("Street Address"),
            QStringLiteral("City"),
            QStringLiteral("Region"),
            QStringLiteral("Telephone"),
            QStringLiteral("Telefax"),
            QStringLiteral("Website"),
            QStringLiteral("Division"),
            QStringLiteral("Branch"),
            QStringLiteral("Category"),
            QStringLiteral("Type of Contact"),
            QStringLiteral("Sales Person"),
            QStringLiteral("Sales Manager"),
            QStringLiteral("Visit Frequency"),
            QStringLiteral("Date Last Visited")};
}

// Ten captions for Check1 to Check10.
QStringList contactTicks()
{
    return {QStringLiteral("Company"),   QStringLiteral("First Name"), QStringLiteral("Last Name"),
            QStringLiteral("Telephone"), QStringLiteral("Telefax"),    QStringLiteral("Cellphone"),
            QStringLiteral("E-Mail"),    QStringLiteral("Occupation"), QStringLiteral("Designation"),
            QStringLiteral("Assistant")};
}

// Returns empty when there is no SALES table. Otherwise it reads the stored column name from the
// first settings row, trimmed, and returns it as stored only if a SALES column has that name,
// compared without regard to case.
QString salesDateColumn(Database& user)
{
    // The sales import keeps the name of its date column in the settings row.
    if (!user.tableExists(QStringLiteral("SALES")))
        return {};
    const QString name = user.scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                         .arg(UserPersonalColumns::SalesDateColumn, UserPersonalColumns::Table))
                             .toString()
                             .trimmed();
    // The engine would take a quoted name it does not know for a text and
    // leave the figures unsorted.
    for (const QString& column : user.columnNames(QStringLiteral("SALES")))
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

} // namespace tavrel::ReportCatalog
