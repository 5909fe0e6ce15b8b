/*
 * Builds the fixed table layouts of the shared and the user database from column name constants,
 * gives each column a kind by its name, and turns a layout into CREATE TABLE text and the shared
 * file's index statements. The two table lists are built once, on first use, and the same list is
 * handed out afterwards. masterTableNames feeds the shared list one single-column table per name.
 * declaredType and kindOfDeclaredType map kinds to SQL types and back, but a Counter is written as
 * INTEGER and so reads back as Number.
 */
#include "store/SchemaDefinition.h"

#include "store/TableColumns.h"

namespace tavrel {

namespace {

// The counter column is matched by its exact name before any prefix is tried. The prefixes are
// checked in the order NUMBER, DATE, MEMO, case-sensitively, so DATE03 is a Date, while date03 and
// TEXT01 fall through to Text.
ColumnKind kindOfName(QLatin1StringView name)
{
    if (name == CounterColumn)
        return ColumnKind::Counter;
    if (name.startsWith(QLatin1String("NUMBER")))
        return ColumnKind::Number;
    if (name.startsWith(QLatin1String("DATE")))
        return ColumnKind::Date;
    if (name.startsWith(QLatin1String("MEMO")))
        return ColumnKind::Memo;
    return ColumnKind::Text;
}

// The columns keep the order given, which becomes the table's column order. None of them gets a
// default; a default is set afterwards on the returned definition, as the company table's state
// column shows.
TableDefinition table(const QString& name, std::initializer_list<QLatin1StringView> columns)
{
    TableDefinition t{name, {}};
    for (QLatin1StringView c : columns)
        t.columns.append({c, kindOfName(c), {}});
    return t;
}

// The tables are appended in this order, and the master tables come last, in the order
// masterTableNames gives.
QList<TableDefinition> buildSharedTables()
{
    QList<TableDefinition> tables;

    namespace C = CompanyColumns;
    TableDefinition companies = table(C::Table, {C::Key,           C::Name,           C::AccountNumber,
                                                 C::PostalAddress, C::PostalCity,     C::PostalCode,
                                                 C::StreetAddress, C::StreetAddress2, C::City,
                                                 C::Region,        C::Telephone,      C::Telefax,
                                                 C::Website,       C::Division,       C::Branch,
                                                 C::Category,      C::CompanyType,    C::SalesPerson,
                                                 C::SalesManager,  C::State,          C::AppointmentNote,
                                                 C::LastVisited,   C::Entered,        C::VisitFrequency,
                                                 C::DaysOverdue,   C::Notes,          C::Preamble});
    // A company stored without a state is an active one.
    for (ColumnDefinition& c : companies.columns)
        if (c.name == C::State)
            c.defaultText = QStringLiteral("Company");
    tables << companies;

    namespace P = PasswordColumns;
    // SharedSettings reads its single settings row, the password hash, from this table.
    tables << table(P::Table, {P::Entered, P::Password, P::Spare3, P::Spare4});

    namespace Ct = ContactColumns;
    tables << table(Ct::Table, {Ct::CompanyKey, Ct::Title, Ct::FirstName, Ct::LastName, Ct::Cellphone, Ct::Email,
                                Ct::Occupation, Ct::Designation, Ct::DirectTelephone, Ct::DirectTelefax, Ct::Assistant,
                                Ct::FullName, Ct::Entered, Ct::Notes, Ct::Keywords});

    namespace A = AttachmentColumns;
    tables << table(A::Table, {A::CompanyKey, A::Path, A::Attached, A::Description});

    namespace Pr = ProjectColumns;
    tables << table(Pr::Table, {Pr::Key, Pr::CompanyKey, Pr::IndustryGroup, Pr::Name, Pr::Status, Pr::FollowUpNote,
                                Pr::Value, Pr::Probability, Pr::Entered, Pr::FollowUpDate});

    namespace S = ProjectStepColumns;
    tables << table(S::Table, {S::ProjectKey, S::CompanyKey, S::Date, S::Action});

    namespace R = CallReportColumns;
    tables << table(R::Table, {R::CompanyKey, R::CompanyName, R::SalesPerson, R::Date, R::Body});

    namespace L = CorrespondenceColumns;
    tables << table(L::Table, {L::CompanyKey, L::CompanyName, L::Kind, L::Date, L::Body});

    namespace Ca = CompetitorActivityColumns;
    tables << table(Ca::Table, {Ca::CompanyKey, Ca::ProductGroup, Ca::Product, Ca::UnitsPerAnnum, Ca::CostPerUnit,
                                Ca::SalesPerson, Ca::Division, Ca::CompanyName, Ca::Edited});

    namespace Cp = CompetitorProductColumns;
    tables << table(Cp::Table, {Cp::Product, Cp::Competitor, Cp::Equivalent, Cp::DisplayText, Cp::Notes});

    namespace Pl = PriceListColumns;
    tables << table(Pl::Table, {Pl::Product, Pl::Price, Pl::Currency, Pl::Document, Pl::Notes});

    // Each master table holds just the one Value column, so a table of that kind is nothing but a
    // list of values.
    for (const QString& mt : SchemaDefinition::masterTableNames())
        tables << table(mt, {MasterColumns::Value});
    return tables;
}

// The two tables of User.db, the per-workstation settings, built like the shared ones.
QList<TableDefinition> buildUserTables()
{
    QList<TableDefinition> tables;
    // The flag of the import from the mail client and the folder view's
    // window state are kept apart, so the two never overwrite each other.
    namespace D = UserDisplayColumns;
    tables << table(D::Table,
                    {D::ShowVisitFrequency, D::ShowCategory, D::ShowAccountNumber, D::ShowBranch, D::ShowDivision,
                     D::ShowRegion, D::ShowSalesManager, D::LastSynchronised, D::MailImportDone, D::FolderViewState});
    namespace U = UserPersonalColumns;
    tables << table(U::Table, {U::WhoseCompanies, U::LocationSettled, U::MasterPath, U::Signature, U::SalesWorkbook,
                               U::SalesDateColumn, U::SalesAccountColumn, U::SalesSheet});
    return tables;
}

} // namespace

// A function-local static is initialised once, even with concurrent first calls (C++11), so every
// caller gets a reference to the same list, valid until the program ends.
const QList<TableDefinition>& SchemaDefinition::sharedTables()
{
    static const QList<TableDefinition> tables = buildSharedTables();
    return tables;
}

const QList<TableDefinition>& SchemaDefinition::userTables()
{
    static const QList<TableDefinition> tables = buildUserTables();
    return tables;
}

// Eleven names, built afresh on each call; their order fixes the order of the master tables at the
// end of sharedTables.
QStringList SchemaDefinition::masterTableNames()
{
    namespace M = MasterTables;
    return {M::Branches, M::Categories, M::Divisions,    M::IndustryGroups, M::Occupations, M::ProjectNames,
            M::Regions,  M::Titles,     M::CompanyTypes, M::SalesPersons,   M::Managers};
}

// Counter and Number share INTEGER. Text breaks out of the switch, and the return after it also
// covers a value outside the enum, so every kind gets a type.
QString SchemaDefinition::declaredType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Counter:
        return QStringLiteral("INTEGER");
    case ColumnKind::Number:
        return QStringLiteral("INTEGER");
    case ColumnKind::Date:
        return QStringLiteral("DATE");
    case ColumnKind::Memo:
        return QStringLiteral("LONGTEXT");
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("VARCHAR(255)");
}

// Upper-casing makes the check case-blind, so longtext gives Memo. INT catches INTEGER, so a
// counter column reads back as Number, never Counter. VARCHAR(255), or any type not matched, gives
// Text.
ColumnKind SchemaDefinition::kindOfDeclaredType(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.startsWith(QLatin1String("DATE")))
        return ColumnKind::Date;
    if (t.startsWith(QLatin1String("LONGTEXT")))
        return ColumnKind::Memo;
    if (t.startsWith(QLatin1String("INT")))
        return ColumnKind::Number;
    return ColumnKind::Text;
}

// Names are written without quotes, so they must be plain SQL identifiers. A Counter column needs
// the INTEGER type that declaredType gives it, because SQLite accepts AUTOINCREMENT only on an
// INTEGER PRIMARY KEY. For example, a Text column X with the default O'Neil becomes "X
// VARCHAR(255) DEFAULT 'O''Neil'".
QString SchemaDefinition::createTableSql(const TableDefinition& table)
{
    QStringList columns;
    for (const ColumnDefinition& c : table.columns) {
        QString column = c.name + QLatin1Char(' ') + declaredType(c.kind);
        // AUTOINCREMENT: a counter value is never handed out twice, even after
        // the row holding it was deleted.
        if (c.kind == ColumnKind::Counter)
            column += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        // An empty text means no default, so an empty string cannot be given as a default. A quote
        // inside the text is doubled to stay within the SQL literal.
        if (!c.defaultText.isEmpty())
            column += QStringLiteral(" DEFAULT '%1'").arg(QString(c.defaultText).replace('\'', "''"));
        columns << column;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
}

// IF NOT EXISTS lets the whole list run again on a file that already has these indexes. An
// existing index of the same name is left as it is, even if its columns differ.
QStringList SchemaDefinition::sharedIndexSql()
{
    const auto index = [](const char* name, QLatin1StringView table, const QStringList& columns) {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
            .arg(QLatin1String(name), table, columns.join(QStringLiteral(", ")));
    };
    // SQLite uses an index for a NOCASE comparison or ordering only when the index column carries
    // that collation. NOCASE folds ASCII letters only.
    const auto noCase = [](QLatin1StringView column) { return QString(column) + QStringLiteral(" COLLATE NOCASE"); };
    namespace C = CompanyColumns;
    namespace P = ProjectColumns;
    namespace S = ProjectStepColumns;
    // A composite index serves any leading run of its columns. For example,
    // TABLE01_STATE_PERSON_NAME answers a filter on state and sales person ordered by name, and
    // TABLE01_STATE_NAME answers one on state alone ordered by name.
    QStringList sql = {
        index("TABLE01_STATE_NAME", C::Table, {C::State, noCase(C::Name)}),
        index("TABLE01_STATE_PERSON_NAME", C::Table, {C::State, C::SalesPerson, noCase(C::Name)}),
        index("TABLE07_PROJECT", S::Table, {S::ProjectKey}),
        // Call reports and correspondence are listed by the stored company
        // name as well as by key, and all call reports newest first.
        index("TABLE08_NAME", CallReportColumns::Table, {noCase(CallReportColumns::CompanyName)}),
        index("TABLE09_NAME", CorrespondenceColumns::Table, {noCase(CorrespondenceColumns::CompanyName)}),
        index("TABLE08_DATE", CallReportColumns::Table, {CallReportColumns::Date}),
        // The reports read in their own order without sorting: the active
        // projects by company, industry group and name, the summary by name,
        // the steps by date, competitor products by product.
        index("TABLE06_COMPANY_STATUS_GROUP", P::Table,
              {P::CompanyKey, P::Status, noCase(P::IndustryGroup), noCase(P::Name)}),
        index("TABLE06_COMPANY_STATUS_NAME", P::Table, {P::CompanyKey, P::Status, noCase(P::Name)}),
        index("TABLE07_PROJECT_DATE", S::Table, {S::ProjectKey, S::Date}),
        index("TABLE10_PRODUCT", CompetitorActivityColumns::Table, {noCase(CompetitorActivityColumns::Product)}),
        // The competitor activity screen's product pick list completes typed
        // text over the products' display texts.
        index("TABLE11_DISPLAY", CompetitorProductColumns::Table, {noCase(CompetitorProductColumns::DisplayText)}),
    };
    // Every list of one company's rows selects on its company key.
    const QLatin1StringView companyKeys[][2] = {
        {ContactColumns::Table, ContactColumns::CompanyKey},
        {AttachmentColumns::Table, AttachmentColumns::CompanyKey},
        {P::Table, P::CompanyKey},
        {CallReportColumns::Table, CallReportColumns::CompanyKey},
        {CorrespondenceColumns::Table, CorrespondenceColumns::CompanyKey},
        {CompetitorActivityColumns::Table, CompetitorActivityColumns::CompanyKey},
    };
    // Each index is named after its table. For a child table T whose key column is K, this gives
    // "CREATE INDEX IF NOT EXISTS T_COMPANY ON T (K)".
    for (const auto& [childTable, key] : companyKeys)
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_COMPANY ON %1 (%2)").arg(childTable, key);
    return sql;
}

} // namespace tavrel
