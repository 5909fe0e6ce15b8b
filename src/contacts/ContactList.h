#pragma once

#include <QString>

namespace tavrel {

// The contacts of one company, by first name (case ignored, as people sort),
// each with its FullName: first name, one blank, last name. A missing name
// counts as empty, so a contact without a last name is still listed. The
// company's key is the one bound value.
struct ContactList
{
    static QString sql();
    // The name of the full name's column in that list.
    static QString fullName();
};

} // namespace tavrel
