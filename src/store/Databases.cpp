#include "Databases.h"

#include "BlankDatabase.h"

#include "Database.h"
#include "HomeFolder.h"

#include <QCoreApplication>

#include <memory>

namespace tavrel {

namespace {

std::unique_ptr<Database>& sharedSlot()
{
    static std::unique_ptr<Database> db;
    return db;
}

std::unique_ptr<Database>& userSlot()
{
    static std::unique_ptr<Database> db;
    return db;
}

Database* openInto(std::unique_ptr<Database>& slot, const QString& path, QString* error)
{
    // The connections must close while Qt's database layer still exists,
    // not among the program's last static destructors.
    static const bool closedWithTheApplication = [] {
        qAddPostRoutine(&Databases::closeAll);
        return true;
    }();
    Q_UNUSED(closedWithTheApplication);
    if (slot && slot->isOpen() && slot->path() == path)
        return slot.get();
    auto db = std::make_unique<Database>();
    if (!db->open(path)) {
        if (error)
            *error = db->lastError();
        return nullptr;
    }
    slot = std::move(db);
    return slot.get();
}

} // namespace

Database* Databases::shared(QString* error)
{
    const bool wasOpen = sharedSlot() && sharedSlot()->isOpen();
    Database* db = openInto(sharedSlot(), HomeFolder::sharedDatabasePath(), error);
    // An empty file or another program's database is named as such, not
    // by the first table a screen misses.
    QString notOurs;
    if (db && !wasOpen && !BlankDatabase::isSharedDatabase(*db, &notOurs)) {
        if (error)
            *error = QStringLiteral("%1 is not a Tavrel database.").arg(db->fileName());
        sharedSlot().reset();
        return nullptr;
    }
    return db;
}

Database* Databases::user(QString* error)
{
    return openInto(userSlot(), HomeFolder::userDatabasePath(), error);
}

void Databases::closeShared()
{
    sharedSlot().reset();
}

void Databases::closeAll()
{
    sharedSlot().reset();
    userSlot().reset();
}

} // namespace tavrel
