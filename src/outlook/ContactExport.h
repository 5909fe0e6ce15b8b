#pragma once

#include "office/ContactFiles.h"

#include <QList>
#include <QString>

namespace tavrel {

class Database;

// The contacts of one sales person's active companies, one line per
// contact, in company order and then in the order the contacts were made,
// so that two exports of the same data are the same.
namespace ContactExport {

// Bound to the sales person; the fourteen columns under the names the mail
// clients' import knows, then the contact's synchronisation id.
QString sql();
[[nodiscard]] bool read(Database& db, const QString& salesPerson, QList<AddressCard>* cards, QString* error);

} // namespace ContactExport

} // namespace tavrel
