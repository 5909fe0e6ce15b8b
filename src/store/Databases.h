#pragma once

#include <QString>

namespace tavrel {

class Database;

// The program's two open database files, shared by all screens: the shared
// database TAVREL.db and the local settings User.db of the home folder. Each
// is opened on first use; the maintenance screens release the shared one
// before they work on the file.
class Databases
{
public:
    // nullptr, with a readable reason, when the file cannot be opened.
    static Database* shared(QString* error = nullptr);
    static Database* user(QString* error = nullptr);
    // The shared database when a screen has opened it, else nullptr: for
    // housekeeping that must not open the file by itself.
    static Database* sharedIfOpen();

    // Lets go of the shared database so that its file can be worked on
    // (compaction, purge, replacing a replica): every pending edit of the
    // record sets on it is stored, then it is closed, unless a record set
    // is still open on it (the screens using it must be unloaded first) or
    // an edit could not be stored; then it stays open and error says why.
    // True when nothing was open.
    [[nodiscard]] static bool releaseShared(QString* error);

    // Close whatever still uses the file: pending edits are stored where
    // they can be, and record sets still on the database are closed and
    // detached from it, so none is left pointing at a closed connection.
    static void closeShared();
    static void closeAll();
};

// While one exists, the shared database is not opened again: a timer or the
// idle work of a screen must not open the file while it is being compacted
// or replaced, as its connection would then write to the old file.
class SharedDatabaseHold
{
public:
    SharedDatabaseHold();
    ~SharedDatabaseHold();
    SharedDatabaseHold(const SharedDatabaseHold&) = delete;
    SharedDatabaseHold& operator=(const SharedDatabaseHold&) = delete;
    static bool isHeld();
};

} // namespace tavrel
