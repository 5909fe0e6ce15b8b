#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrel {

// The kind of a column, told by its generic name (TEXT01, DATE03, ...).
enum class ColumnKind
{
    Counter,
    Text,
    Number,
    Date,
    Memo
};

struct ColumnDefinition
{
    QString name;
    ColumnKind kind;
    QString defaultText; // empty: no default
};

struct TableDefinition
{
    QString name;
    QList<ColumnDefinition> columns;
};

// The tables of the shared database TAVREL.db and the local settings
// database User.db, in the column order every "SELECT *" shows.
class SchemaDefinition
{
public:
    static const QList<TableDefinition>& sharedTables();
    static const QList<TableDefinition>& userTables();
    static QStringList masterTableNames();

    // The declared SQL type that stores a kind, and the kind read back from a
    // declared type (the record sets use it to turn stored text into dates).
    static QString declaredType(ColumnKind kind);
    static ColumnKind kindOfDeclaredType(const QString& declaredType);

    static QString createTableSql(const TableDefinition& table);
    // Indexes behind the lists every screen opens: companies by state, sales
    // person and name, and the rows of one company or project.
    static QStringList sharedIndexSql();
};

} // namespace tavrel
