// TransactionGuard: one writer's transaction, kept or dropped as a whole.
//
// A writer that changes several records (a payment, a settlement) opens a
// guard before its first change and calls commit() when all of them are
// written. Leaving the guard's scope any other way (an early return, a
// store error, any other exception) rolls the transaction back, so nothing
// half written is left open for the next commit to make durable.
//
//   return runInTransaction(db, [&] {
//       ...changes...
//       return QString();   // or a refusal: rolled back and returned
//   });
//
// transactionFailureText() is the one place that words a failure for the
// clerk; writers return it and their windows show it.
//
// REQUIRES: the calling thread is the one that opened the database (the
// store's transactions are per thread).
#pragma once

#include <exception>
#include <functional>

#include <QString>

class dbDatabase;

class TransactionGuard {
public:
    explicit TransactionGuard(dbDatabase& db) : db_(db) {}
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    // Rolls back unless commit() returned. Never throws: a failed rollback
    // is written to the standard error stream (the store's next open
    // recovers the committed state whatever the working state holds).
    ~TransactionGuard();

    // Commits; throws as the store does when the commit fails, and the
    // destructor then rolls back what is left.
    void commit();
    bool committed() const { return committed_; }

private:
    dbDatabase& db_;
    bool committed_ = false;
};

// Runs `work` inside a guard. When it returns an empty text the
// transaction is committed and the empty text returned; a non-empty text (a
// refusal) is returned after rolling back; anything thrown, by the store or
// not, is rolled back and returned as transactionFailureText().
QString runInTransaction(dbDatabase& db, const std::function<QString()>& work);

// What the clerk is told about a writer that failed: the store's error, or
// another fault, and that nothing of the change was kept.
QString transactionFailureText(const std::exception_ptr& failure);
