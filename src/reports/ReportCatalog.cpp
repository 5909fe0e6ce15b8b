#include "reports/ReportCatalog.h"

#include "store/Database.h"

namespace tavrel::ReportCatalog {

namespace {

const QString kActive = QStringLiteral("Company");
const QString kActiveProject = QStringLiteral("Active Project");
const QString kUsDate = QStringLiteral("mm/dd/yyyy");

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

// Quotes a name for the engine: in double quotes, a double quote doubled.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

ReportDescription competitorActivities()
{
    ReportDescription r;
    r.title = QStringLiteral("Competitor's Activities");
    r.sql = QStringLiteral(
        "SELECT TEXT02 AS \"PRODUCT GROUP\", TEXT03 AS \"COMPETITOR'S PRODUCT\", NUMBER02 AS \"UNITS PER ANNUM\", "
        "TEXT04 AS \"COST PER UNIT\", TEXT07 AS \"COMPANY\", TEXT05 AS \"SALES PERSON\", TEXT06 AS \"DIVISION\", "
        "DATE01 AS \"DATE EDITED\" FROM TABLE10 ORDER BY TEXT03 COLLATE NOCASE");
    r.columns = columnsOf({text(QStringLiteral("PRODUCT GROUP")), text(QStringLiteral("COMPETITOR'S PRODUCT")),
                           number(QStringLiteral("UNITS PER ANNUM")), text(QStringLiteral("COST PER UNIT")),
                           text(QStringLiteral("COMPANY")), text(QStringLiteral("SALES PERSON")),
                           text(QStringLiteral("DIVISION")), date(QStringLiteral("DATE EDITED"), kUsDate)});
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
    r.sql = QStringLiteral(
        "SELECT TEXT01 AS \"COMPANY\", TEXT03 AS \"POSTAL ADDRESS\", TEXT04 AS \"POSTAL CITY\", "
        "TEXT05 AS \"POSTAL CODE\", TEXT06 AS \"STREET ADDRESS\", TEXT07 AS \"STREET ADDRESS 2\", TEXT08 AS \"CITY\", "
        "TEXT09 AS \"REGION\", TEXT10 AS \"TELEPHONE\", TEXT11 AS \"TELEFAX\", TEXT12 AS \"WEBSITE\", "
        "TEXT13 AS \"DIVISION\", TEXT14 AS \"BRANCH\", TEXT15 AS \"CATEGORY\", TEXT17 AS \"TYPE OF CONTACT\", "
        "DATE01 AS \"DATE LAST VISITED\", NUMBER01 AS \"VISIT FREQUENCY\", TEXT19 AS \"SALES MANAGER\", "
        "TEXT18 AS \"SALES PERSON\" FROM TABLE01 WHERE TEXT20 = ? ORDER BY TEXT01 COLLATE NOCASE");
    r.params = {kActive};
    QList<ReportColumn> columns;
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
    r.sql = QStringLiteral(
        "SELECT TABLE01.TEXT01 AS \"COMPANY\", TABLE03.TEXT02 AS \"FIRST NAME\", TABLE03.TEXT03 AS \"LAST NAME\", "
        "TABLE03.TEXT04 AS \"CELLPHONE\", TABLE03.TEXT05 AS \"E-MAIL\", TABLE03.TEXT06 AS \"OCCUPATION\", "
        "TABLE03.TEXT07 AS \"DESIGNATION\", TABLE03.TEXT08 AS \"TELEPHONE\", TABLE03.TEXT09 AS \"TELEFAX\", "
        "TABLE03.TEXT10 AS \"ASSISTANT\" FROM TABLE01 INNER JOIN TABLE03 ON TABLE01.AUTONUMBER = TABLE03.NUMBER01 "
        "WHERE TABLE01.TEXT20 = ? ORDER BY TABLE01.TEXT01 COLLATE NOCASE, TABLE01.AUTONUMBER");
    r.params = {kActive};
    for (const char* h : {"COMPANY", "FIRST NAME", "LAST NAME", "CELLPHONE", "E-MAIL", "OCCUPATION", "DESIGNATION",
                          "TELEPHONE", "TELEFAX", "ASSISTANT"})
        r.columns << text(QString::fromLatin1(h));
    r.freezeHeading = true;
    const QStringList captions = contactTicks();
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
    r.sql = QStringLiteral(
        "SELECT TABLE06.TEXT01 AS \"INDUSTRY GROUP\", TABLE06.DATE01 AS \"DATE ENTERED\", TABLE01.TEXT01 AS "
        "\"COMPANY\", "
        "TABLE01.TEXT13 AS \"DIVISION\", TABLE01.TEXT18 AS \"SALES PERSON\", TABLE06.TEXT02 AS \"PROJECT NAME\", "
        "TABLE06.TEXT03 AS \"PROJECT STATUS\", TABLE07.DATE01 AS \"ACTION DATE\", TABLE07.MEMO01 AS \"ACTION STEP\" "
        "FROM TABLE01 INNER JOIN TABLE06 ON TABLE01.AUTONUMBER = TABLE06.NUMBER01 "
        "INNER JOIN TABLE07 ON TABLE06.AUTONUMBER = TABLE07.NUMBER01 "
        "WHERE TABLE01.TEXT20 = ? AND TABLE06.TEXT03 = ? "
        "ORDER BY TABLE01.TEXT01 COLLATE NOCASE, TABLE01.AUTONUMBER, TABLE06.TEXT01 COLLATE NOCASE, "
        "TABLE06.TEXT02 COLLATE NOCASE, TABLE06.AUTONUMBER, TABLE07.DATE01");
    r.params = {kActive, kActiveProject};
    r.columns = columnsOf({text(QStringLiteral("INDUSTRY GROUP")), date(QStringLiteral("DATE ENTERED")),
                           text(QStringLiteral("COMPANY")), text(QStringLiteral("DIVISION")),
                           text(QStringLiteral("SALES PERSON")), text(QStringLiteral("PROJECT NAME")),
                           text(QStringLiteral("PROJECT STATUS")), date(QStringLiteral("ACTION DATE")),
                           text(QStringLiteral("ACTION STEP"))});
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
    r.sql = QStringLiteral("SELECT * FROM SALES ORDER BY %1 DESC").arg(quotedName(dateColumn));
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 11;
    r.boldHeading = false;
    r.freezeHeading = true;
    return r;
}

QString summarySeparator()
{
    return QString(20, QLatin1Char('_'));
}

ReportDescription projectSummary(qint64 companyKey, const QString& companyName)
{
    ReportDescription r;
    r.title = QStringLiteral("Active Projects for ") + companyName;
    r.sql = QStringLiteral(
        "SELECT TABLE06.TEXT01 AS \"INDUSTRY GROUP\", TABLE06.DATE01 AS \"DATE ENTERED\", "
        "TABLE01.TEXT13 AS \"DIVISION\", TABLE06.TEXT02 AS \"PROJECT NAME\", TABLE07.DATE01 AS \"ACTION DATE\", "
        "TABLE07.MEMO01 AS \"ACTION TAKEN\" FROM TABLE01 INNER JOIN TABLE06 ON TABLE01.AUTONUMBER = TABLE06.NUMBER01 "
        "INNER JOIN TABLE07 ON TABLE06.AUTONUMBER = TABLE07.NUMBER01 "
        "WHERE TABLE01.AUTONUMBER = ? AND TABLE01.TEXT20 = ? AND TABLE06.TEXT03 = ? "
        "ORDER BY TABLE06.TEXT02 COLLATE NOCASE, TABLE06.AUTONUMBER, TABLE07.DATE01");
    r.params = {companyKey, kActive, kActiveProject};
    r.columns = columnsOf({text(QStringLiteral("INDUSTRY GROUP")), date(QStringLiteral("DATE ENTERED")),
                           text(QStringLiteral("DIVISION")), text(QStringLiteral("PROJECT NAME")),
                           date(QStringLiteral("ACTION DATE")), text(QStringLiteral("ACTION TAKEN"))});
    // The industry group is on the screen only.
    r.columns[0].inWorkbook = false;
    r.columns[1].alignment = Qt::AlignLeft | Qt::AlignTop;
    r.columns[2].alignment = Qt::AlignTop;
    r.columns[3].alignment = Qt::AlignTop;
    r.columns[4].alignment = Qt::AlignLeft | Qt::AlignTop;
    r.columns[5].wrap = true;
    r.columns[5].width = 20;
    r.fontName = QStringLiteral("Calibri");
    r.fontSize = 9;
    r.titleRows = {QStringLiteral("Poject Report for ") + companyName, QString(), QString()};
    r.rowBelowHeading = {QString(), summarySeparator()};
    r.autoFilter = false;
    r.groupHeading = QStringLiteral("PROJECT NAME");
    r.separatorColumn = 1;
    r.separatorText = summarySeparator();
    return r;
}

QStringList companyTicks()
{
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

QStringList contactTicks()
{
    return {QStringLiteral("Company"),   QStringLiteral("First Name"), QStringLiteral("Last Name"),
            QStringLiteral("Telephone"), QStringLiteral("Telefax"),    QStringLiteral("Cellphone"),
            QStringLiteral("E-Mail"),    QStringLiteral("Occupation"), QStringLiteral("Designation"),
            QStringLiteral("Assistant")};
}

QString salesDateColumn(Database& user)
{
    // The sales import keeps the name of its date column in the settings row.
    if (!user.tableExists(QStringLiteral("SALES")))
        return {};
    const QString name = user.scalar(QStringLiteral("SELECT TEXT08 FROM TABLE02 LIMIT 1")).toString().trimmed();
    // The engine would take a quoted name it does not know for a text and
    // leave the figures unsorted.
    for (const QString& column : user.columnNames(QStringLiteral("SALES")))
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

} // namespace tavrel::ReportCatalog
