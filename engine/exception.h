// dbException: what the store throws for the error codes that do not
// return (see dbDatabase::handleError). Carries the code, a private copy of
// the message and an integer argument; copying it copies the message.
#pragma once

#include <exception>
#include <string>

class dbException : public std::exception {
public:
    explicit dbException(int errCode, const char* msg = nullptr, int arg = 0)
        : errCode_(errCode), hasMsg_(msg != nullptr), msg_(msg ? msg : ""), arg_(arg) {}

    int getErrCode() const { return errCode_; }
    // The message, or nullptr when none was given.
    const char* getMsg() const { return hasMsg_ ? msg_.c_str() : nullptr; }
    int getArg() const { return arg_; }
    const char* what() const noexcept override { return hasMsg_ ? msg_.c_str() : "database consistency check failed"; }

private:
    int errCode_;
    bool hasMsg_;
    std::string msg_;
    int arg_;
};
