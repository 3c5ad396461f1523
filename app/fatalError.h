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
