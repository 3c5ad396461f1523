// What the user is told when an error ends the program: an error of the
// object store or of the program that nothing caught, during start-up or
// later. The technical text has already gone to standard error (the store
// writes every error there); the user gets a short Traditional Chinese
// message that says what happened and what to do about it.
#pragma once

#include <exception>

#include <QString>

// The message for an error that escaped to main().
QString fatalErrorMessage(const std::exception& e);
// The same for an exception that is not a std::exception.
QString fatalErrorMessage();
// The message when the database cannot be opened, by
// dbDatabase::openProblem(): a full disk, a file that cannot be written, a
// file of a newer program, or else the plain "資料庫開啟錯誤.".
QString openFailureMessage(int problem);
// A database of a newer program (store or schema version): refused.
QString newerDatabaseMessage();
