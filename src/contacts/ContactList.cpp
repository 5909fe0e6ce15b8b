#include "contacts/ContactList.h"

namespace tavrel {

QString ContactList::sql()
{
    return QStringLiteral("SELECT *, COALESCE(TEXT02, '') || ' ' || COALESCE(TEXT03, '') AS FullName FROM TABLE03 "
                          "WHERE NUMBER01 = ? ORDER BY TEXT02 COLLATE NOCASE");
}

} // namespace tavrel
