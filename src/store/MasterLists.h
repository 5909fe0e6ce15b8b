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

} // namespace tavrel::MasterListSql
