// Placeholder until table descriptors exist: no tables to match or create.
#include "database.h"

bool dbDatabase::loadSchema(bool changesAllowed) {
    schemaChangesAllowed = changesAllowed;
    if (!beginTransaction(accessType == dbReadOnly || accessType == dbConcurrentRead ? dbSharedLock
                                                                                     : dbExclusiveLock))
        return false;
    commit();
    return true;
}

void dbDatabase::unbindTables() { tables = nullptr; }
