#include "store/SchemaDefinition.h"

namespace tavrel {

namespace {

ColumnKind kindOfName(const QString& name)
{
    if (name == QLatin1String("AUTONUMBER"))
        return ColumnKind::Counter;
    if (name.startsWith(QLatin1String("NUMBER")))
        return ColumnKind::Number;
    if (name.startsWith(QLatin1String("DATE")))
        return ColumnKind::Date;
    if (name.startsWith(QLatin1String("MEMO")))
        return ColumnKind::Memo;
    return ColumnKind::Text;
}

TableDefinition table(const QString& name, const QStringList& columns)
{
    TableDefinition t{name, {}};
    for (const QString& c : columns)
        t.columns.append({c, kindOfName(c), {}});
    return t;
}

QStringList range(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

QList<TableDefinition> buildSharedTables()
{
    QList<TableDefinition> tables;

    TableDefinition companies =
        table(QStringLiteral("TABLE01"),
              QStringList{QStringLiteral("AUTONUMBER")} + range(QStringLiteral("TEXT"), 1, 15) +
                  range(QStringLiteral("TEXT"), 17, 21) +
                  QStringList{QStringLiteral("DATE01"), QStringLiteral("DATE03"), QStringLiteral("NUMBER01"),
                              QStringLiteral("NUMBER02"), QStringLiteral("MEMO01"), QStringLiteral("MEMO02")});
    // A company stored without a state is an active one.
    for (ColumnDefinition& c : companies.columns)
        if (c.name == QLatin1String("TEXT20"))
            c.defaultText = QStringLiteral("Company");
    tables << companies;

    tables << table(QStringLiteral("TABLE02"), range(QStringLiteral("TEXT"), 1, 4));
    tables << table(QStringLiteral("TABLE03"),
                    QStringList{QStringLiteral("NUMBER01")} + range(QStringLiteral("TEXT"), 1, 11) +
                        QStringList{QStringLiteral("DATE03"), QStringLiteral("MEMO01"), QStringLiteral("MEMO02")});
    tables << table(QStringLiteral("TABLE05"), {QStringLiteral("NUMBER01"), QStringLiteral("TEXT01"),
                                                QStringLiteral("DATE01"), QStringLiteral("MEMO01")});
    tables << table(QStringLiteral("TABLE06"), QStringList{QStringLiteral("AUTONUMBER"), QStringLiteral("NUMBER01")} +
                                                   range(QStringLiteral("TEXT"), 1, 6) +
                                                   QStringList{QStringLiteral("DATE01"), QStringLiteral("DATE02")});
    tables << table(QStringLiteral("TABLE07"), {QStringLiteral("NUMBER01"), QStringLiteral("NUMBER02"),
                                                QStringLiteral("DATE01"), QStringLiteral("MEMO01")});
    tables << table(QStringLiteral("TABLE08"),
                    {QStringLiteral("NUMBER01"), QStringLiteral("TEXT01"), QStringLiteral("TEXT03"),
                     QStringLiteral("DATE01"), QStringLiteral("MEMO01")});
    tables << table(QStringLiteral("TABLE09"),
                    {QStringLiteral("NUMBER01"), QStringLiteral("TEXT01"), QStringLiteral("TEXT07"),
                     QStringLiteral("DATE01"), QStringLiteral("MEMO01")});
    tables << table(QStringLiteral("TABLE10"), QStringList{QStringLiteral("NUMBER01"), QStringLiteral("TEXT02"),
                                                           QStringLiteral("TEXT03"), QStringLiteral("NUMBER02")} +
                                                   range(QStringLiteral("TEXT"), 4, 7) +
                                                   QStringList{QStringLiteral("DATE01")});
    tables << table(QStringLiteral("TABLE11"), range(QStringLiteral("TEXT"), 1, 4) + QStringList{"MEMO01"});
    tables << table(QStringLiteral("TABLE13"), range(QStringLiteral("TEXT"), 1, 4) + QStringList{"MEMO01"});
    for (const QString& mt : SchemaDefinition::masterTableNames())
        tables << table(mt, {QStringLiteral("TEXT01")});
    return tables;
}

QList<TableDefinition> buildUserTables()
{
    QList<TableDefinition> tables;
    // TEXT09 is the flag of the import from the mail client; the folder view
    // keeps its window state apart in TEXT10 so the two never overwrite each other.
    tables << table(QStringLiteral("TABLE01"),
                    range(QStringLiteral("TEXT"), 1, 7) +
                        QStringList{QStringLiteral("DATE01"), QStringLiteral("TEXT09"), QStringLiteral("TEXT10")});
    tables << table(QStringLiteral("TABLE02"), range(QStringLiteral("TEXT"), 3, 10));
    return tables;
}

} // namespace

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

QStringList SchemaDefinition::masterTableNames()
{
    return {QStringLiteral("MT01"), QStringLiteral("MT02"), QStringLiteral("MT03"), QStringLiteral("MT04"),
            QStringLiteral("MT05"), QStringLiteral("MT06"), QStringLiteral("MT08"), QStringLiteral("MT09"),
            QStringLiteral("MT10"), QStringLiteral("MT12"), QStringLiteral("MT13")};
}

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

QString SchemaDefinition::createTableSql(const TableDefinition& table)
{
    QStringList columns;
    for (const ColumnDefinition& c : table.columns) {
        QString column = c.name + QLatin1Char(' ') + declaredType(c.kind);
        // AUTOINCREMENT: a counter value is never handed out twice, even after
        // the row holding it was deleted.
        if (c.kind == ColumnKind::Counter)
            column += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (!c.defaultText.isEmpty())
            column += QStringLiteral(" DEFAULT '%1'").arg(QString(c.defaultText).replace('\'', "''"));
        columns << column;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
}

QStringList SchemaDefinition::sharedIndexSql()
{
    QStringList sql = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE01_STATE_NAME ON TABLE01 (TEXT20, TEXT01 COLLATE NOCASE)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS TABLE01_STATE_PERSON_NAME ON TABLE01 (TEXT20, TEXT18, TEXT01 COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE07_PROJECT ON TABLE07 (NUMBER01)"),
        // Call reports and correspondence are listed by the stored company
        // name as well as by key, and all call reports newest first.
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE08_NAME ON TABLE08 (TEXT01 COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE09_NAME ON TABLE09 (TEXT01 COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE08_DATE ON TABLE08 (DATE01)"),
        // The reports read in their own order without sorting: the active
        // projects by company, industry group and name, the summary by name,
        // the steps by date, competitor products by product.
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE06_COMPANY_STATUS_GROUP ON TABLE06 "
                       "(NUMBER01, TEXT03, TEXT01 COLLATE NOCASE, TEXT02 COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE06_COMPANY_STATUS_NAME ON TABLE06 (NUMBER01, TEXT03, TEXT02 "
                       "COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE07_PROJECT_DATE ON TABLE07 (NUMBER01, DATE01)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE10_PRODUCT ON TABLE10 (TEXT03 COLLATE NOCASE)"),
        // The competitor activity screen's product pick list completes typed
        // text over the products' display texts.
        QStringLiteral("CREATE INDEX IF NOT EXISTS TABLE11_DISPLAY ON TABLE11 (TEXT04 COLLATE NOCASE)"),
    };
    for (const char* table : {"TABLE03", "TABLE05", "TABLE06", "TABLE08", "TABLE09", "TABLE10"})
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_COMPANY ON %1 (NUMBER01)").arg(QLatin1String(table));
    return sql;
}

} // namespace tavrel
