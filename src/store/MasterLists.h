#pragma once

#include "store/TableColumns.h"

#include <QString>

// The record sources of the pick lists over the master tables.
namespace tavrel::MasterListSql {

// Every value of a master table, in the order the table holds them.
inline QString all(QLatin1StringView table)
{
    return QStringLiteral("SELECT * FROM %1").arg(table);
}

// Every value of a master table, sorted by the value.
inline QString sorted(QLatin1StringView table)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, MasterColumns::Value);
}

// Every value of a master table in alphabetical order, whatever the case of
// its first letter, as the lists are kept on the master tables editor. The
// table is always one of MasterTables, never text a user typed.
inline QString alphabetical(QLatin1StringView table)
{
    return QStringLiteral("SELECT %1.%2 FROM %1 ORDER BY %1.%2 COLLATE NOCASE").arg(table, MasterColumns::Value);
}

} // namespace tavrel::MasterListSql
