#include "store/Databases.h"

#include "store/BlankDatabase.h"
#include "store/SchemaDefinition.h"

#include "store/Database.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"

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

Database* Databases::sharedIfOpen()
{
    return sharedSlot() && sharedSlot()->isOpen() ? sharedSlot().get() : nullptr;
}

namespace {

int g_holds = 0;

} // namespace

SharedDatabaseHold::SharedDatabaseHold()
{
    ++g_holds;
}

SharedDatabaseHold::~SharedDatabaseHold()
{
    --g_holds;
}

bool SharedDatabaseHold::isHeld()
{
    return g_holds > 0;
}

Database* Databases::shared(QString* error)
{
    if (SharedDatabaseHold::isHeld() && !sharedIfOpen()) {
        if (error)
            *error = QStringLiteral("The database is being maintained. Try again when that is done.");
        return nullptr;
    }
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
    // A database made by an earlier version gets the indexes added since.
    // They only make lists faster: a file that cannot take them now (busy,
    // read-only) is used without them.
    if (db && !wasOpen) {
        for (const QString& sql : SchemaDefinition::sharedIndexSql())
            if (!db->exec(sql))
                break;
        db->setLastError({});
    }
    return db;
}

Database* Databases::user(QString* error)
{
    return openInto(userSlot(), HomeFolder::userDatabasePath(), error);
}

namespace {

void closeSlot(std::unique_ptr<Database>& slot)
{
    if (!slot)
        return;
    // The program's end has asked each screen to store its edits already;
    // what is still refused here can only be told to the log.
    QString error;
    if (!RecordSet::storeAllPendingOn(slot.get(), &error))
        qWarning("Changes to %s were not stored: %s", qPrintable(slot->fileName()), qPrintable(error));
    RecordSet::detachAllFrom(slot.get());
    slot.reset();
}

} // namespace

bool Databases::releaseShared(QString* error)
{
    std::unique_ptr<Database>& slot = sharedSlot();
    if (!slot)
        return true;
    QString storeError;
    if (!RecordSet::storeAllPendingOn(slot.get(), &storeError)) {
        if (error)
            *error = QStringLiteral("The changes to %1 could not all be stored; it stays open.\n%2")
                         .arg(slot->fileName(), storeError);
        return false;
    }
    const qsizetype open = RecordSet::openOn(slot.get()).size();
    if (open > 0) {
        if (error)
            *error = QStringLiteral("The database %1 is still open in %2 list(s); close the screens that use it "
                                    "and try again.")
                         .arg(slot->fileName())
                         .arg(open);
        return false;
    }
    RecordSet::detachAllFrom(slot.get());
    if (!slot->close()) {
        if (error)
            *error = slot->lastError();
        slot.reset();
        return false;
    }
    slot.reset();
    return true;
}

void Databases::closeShared()
{
    closeSlot(sharedSlot());
}

void Databases::closeAll()
{
    closeSlot(sharedSlot());
    closeSlot(userSlot());
}

} // namespace tavrel
