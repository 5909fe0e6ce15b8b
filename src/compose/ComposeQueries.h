#pragma once

#include <QLatin1StringView>
#include <QString>

// The statements the composers run: the contacts the call report wizard
// offers and the company row a meeting updates.
namespace tavrel::ComposeSql {

// One company's contacts (its key is bound) by first name, each with a label
// of first name, last name and occupation under ContactLabel.
QString contactsOfCompany();
inline constexpr QLatin1StringView ContactLabel{"FullName"};

// One company by its key (bound).
QString company();

} // namespace tavrel::ComposeSql
