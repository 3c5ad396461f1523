// The store's headers before Qt's (their METHOD macro).
#include "database.h"

#include "registerWrite.h"

#include "TransactionGuard.h"

RegisterWrite writeRegister(dbDatabase& db, const std::function<RegisterWrite()>& work)
{
    try {
        TransactionGuard guard(db);
        RegisterWrite result = work();
        if (result.isStored())
            guard.commit();
        return result;
    } catch (...) {
        // The guard has rolled back on its way out.
        return {RegisterWrite::failed, transactionFailureText(std::current_exception())};
    }
}

QString writeIntoOpenTransaction(dbDatabase& db, const std::function<QString()>& work)
{
    try {
        return work();
    } catch (...) {
        const QString failure = transactionFailureText(std::current_exception());
        // Dropped at once, by the guard's rollback that never throws.
        TransactionGuard dropped(db);
        return failure;
    }
}
