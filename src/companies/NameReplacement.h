#pragma once

#include <QLatin1StringView>
#include <QString>

namespace tavrel {

class Database;

// The two names a company carries that an administrator can move from one
// person to another throughout the companies.
enum class ReplacedName
{
    SalesPerson,
    SalesManager
};

// Moving all companies of one sales person (or sales manager) to another:
// the lists to choose from and the replacement itself.
namespace NameReplacement {

// The master table that lists the names, and the company column that holds one.
QLatin1StringView masterTable(ReplacedName which);
QLatin1StringView companyColumn(ReplacedName which);

// The names to find: those of the master table and those companies carry,
// so that the companies of a person already removed from the list can still
// be moved. One column, TEXT01, in alphabetical order.
QString findListSql(ReplacedName which);
// The names to replace with: the master table's.
QString replaceListSql(ReplacedName which);

// Gives every company, active or archived, whose name equals find exactly
// the name replace instead; an empty find stands for companies without a
// name, an empty replace leaves them without one. One statement in one
// transaction: on failure nothing has changed and *error says why. A name
// replaced by itself writes no row. *changed receives the rows changed.
[[nodiscard]] bool replace(Database& db, ReplacedName which, const QString& find, const QString& replace, int* changed,
                           QString* error);

} // namespace NameReplacement

} // namespace tavrel
