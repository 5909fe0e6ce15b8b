#pragma once

#include <QString>

namespace tavrel {

class Database;

// The program's two open database files, shared by all screens: the shared
// database TAVREL.db and the local settings User.db of the home folder. Each
// is opened on first use; the maintenance screens close the shared one before
// they work on the file.
class Databases
{
public:
    // nullptr, with a readable reason, when the file cannot be opened.
    static Database* shared(QString* error = nullptr);
    static Database* user(QString* error = nullptr);

    static void closeShared();
    static void closeAll();
};

} // namespace tavrel
