/*
 * Makes a writer's changes all or nothing: the guard rolls back in its destructor unless commit()
 * returned, and runInTransaction() runs a callback under one, turning a refusal or any exception
 * into text for the clerk.
 */
#include "TransactionGuard.h"

#include <cstdio>

#include "database.h"
#include "exception.h"

TransactionGuard::~TransactionGuard()
{
    // committed_ is set only after db_.commit() returns, so a commit that throws still gets a
    // rollback here.
    if (committed_)
        return;
    // Nothing may escape: this can run while another exception unwinds, where a throw would
    // terminate the program.
    try {
        db_.rollback();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rollback failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "rollback failed\n");
    }
}

void TransactionGuard::commit()
{
    db_.commit();
    committed_ = true;
}

QString runInTransaction(dbDatabase& db, const std::function<QString()>& work)
{
    try {
        TransactionGuard guard(db);
        const QString refusal = work();
        if (!refusal.isEmpty())
            return refusal;
        guard.commit();
        return QString();
    } catch (...) {
        // The guard has rolled back on its way out.
        return transactionFailureText(std::current_exception());
    }
}

QString transactionFailureText(const std::exception_ptr& failure)
{
    const QString dropped = QStringLiteral(" (這次的更改已全部取消.)");
    try {
        std::rethrow_exception(failure);
    } catch (const dbException& e) {
        return QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())) + dropped;
    } catch (const std::exception& e) {
        return QStringLiteral("程式錯誤: %1").arg(QString::fromUtf8(e.what())) + dropped;
    } catch (...) {
        return QStringLiteral("程式錯誤.") + dropped;
    }
}
