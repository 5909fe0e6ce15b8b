#pragma once

#include <QString>

namespace tavrel {

// Tavrel's home folder: everything the program keeps beside itself (the
// databases, the scratch folder Temp/, the manual, the letterhead, the
// workbooks and the mail folders) lives here.
class HomeFolder
{
public:
    // The folder given on the command line, or $XDG_DATA_HOME/Tavrel
    // (normally ~/.local/share/Tavrel).
    static QString defaultPath();

    // Makes the folder and its Temp/ subfolder when missing and checks that
    // both can be written. On failure returns false with a readable reason.
    [[nodiscard]] static bool prepare(const QString& path, QString* error);

    // Selects the home folder of this process; every file name below is
    // taken from it.
    static void setCurrent(const QString& path);
    static QString current();

    static QString filePath(const QString& name);
    static QString tempFolder();
    static QString sharedDatabasePath(); // TAVREL.db
    static QString userDatabasePath();   // User.db
    static QString blankDatabasePath();  // Temp.db
};

} // namespace tavrel
