// How the registers' store functions come out, and their one way of keeping
// or dropping a write: every write of a register record is one transaction
// through TransactionGuard, and a failure is worded once, by
// transactionFailureText(). The windows show the text and keep nothing
// themselves. GUI thread only (the store's thread).
#pragma once

#include <functional>

#include <QString>

class dbDatabase;

// What one write of a register came to.
struct RegisterWrite {
    enum Outcome {
        stored,   // committed
        refused,  // the record breaks a rule the clerk can mend: `text` says which
        missing,  // the record was removed meanwhile: nothing to write into
        failed,   // the store (or the program) failed: `text`; nothing was kept
    };
    Outcome outcome = stored;
    QString text;

    bool isStored() const { return outcome == stored; }
    static RegisterWrite refusal(const QString& why) { return {refused, why}; }
    static RegisterWrite gone() { return {missing, QString()}; }
};

// Runs `work` as one transaction: committed when it comes out `stored`,
// rolled back otherwise. Anything thrown is rolled back and comes out
// `failed` with transactionFailureText(); a failed commit likewise.
RegisterWrite writeRegister(dbDatabase& db, const std::function<RegisterWrite()>& work);

// A write that a window keeps open for its opener to commit or drop with the
// rest of its work (an income added to a site being changed). A refusal
// (the text `work` returns) leaves the transaction as it was; anything
// thrown rolls the whole transaction back, so that nothing half written is
// left for the opener's commit, and comes back as transactionFailureText().
QString writeIntoOpenTransaction(dbDatabase& db, const std::function<QString()>& work);
