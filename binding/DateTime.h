// The two date field types of records.
//
// dbDateTime holds `stamp`, seconds since 1970-01-01 00:00 UTC, read in
// local time. A new value holds -1 ("no date" to its own operations); the
// windows store 0 for an empty date and test for 0. queltTDateTime holds a
// day count since 1899-12-30 with the time of day as the fraction; only the
// worker's birth date uses it.
//
// Both are structure fields of records: their describers declare `stamp`
// and eight int4 methods that queries may use as fields, for example
// "enterDate.year>=" followed by a parameter.
// Any thread may use them; dateText() writes the office format dd/MM/yyyy.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "class.h"
#include "query.h"

class dbDateTime {
public:
    int32_t stamp;

    dbDateTime() : stamp(-1) {}
    explicit dbDateTime(int32_t s) : stamp(s) {}
    // Local time through the C library's calendar conversion (daylight
    // saving decided by it). A year of 1900 or less counts from 1900.
    dbDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static dbDateTime now();
    static dbDateTime today();

    int year() const { return local().tm_year + 1900; }
    int month() const { return local().tm_mon + 1; }
    int day() const { return local().tm_mday; }
    int dayOfYear() const { return local().tm_yday + 1; }
    int dayOfWeek() const { return local().tm_wday + 1; }  // 1 Sunday .. 7 Saturday
    int hour() const { return local().tm_hour; }
    int minute() const { return local().tm_min; }
    int second() const { return local().tm_sec; }

    bool isEmpty() const { return stamp <= 0; }

    // The local moment as broken-down time; a stamp of 0 or below gives
    // the current time (as the windows expect of an empty date).
    struct tm toDateTime() const;
    // The date as dd/MM/yyyy, whatever the locale. An empty date shows today.
    std::string dateText() const;

    // "HH:MM" with ':' third. Sets the time of day on the same local day,
    // seconds 59 when the minutes end in 9 (a closing time), else 0.
    // A stamp of -1 first becomes now(). Returns false on a bad text and
    // leaves the value unchanged.
    bool setTimeOfDay(const char* text);

    friend bool operator==(const dbDateTime& a, const dbDateTime& b) { return a.stamp == b.stamp; }

    // Query pieces on a date field of the program's own naming; the
    // variables are bound by address and read when the query runs, and a
    // query appends each piece in parentheses.
    static dbQueryExpression equalTo(const char* field, const dbDateTime& var) { return compare(field, "=", var); }
    static dbQueryExpression lessThan(const char* field, const dbDateTime& var) { return compare(field, "<", var); }
    static dbQueryExpression notAfter(const char* field, const dbDateTime& var) { return compare(field, "<=", var); }
    // The period condition: both ends included.
    static dbQueryExpression between(const char* field, const dbDateTime& from, const dbDateTime& till);
    // name.stamp alone, for ORDER BY.
    static dbQueryExpression field(const char* name);
    // A temporary would be gone before the query runs.
    static dbQueryExpression equalTo(const char*, const dbDateTime&&) = delete;
    static dbQueryExpression lessThan(const char*, const dbDateTime&&) = delete;
    static dbQueryExpression notAfter(const char*, const dbDateTime&&) = delete;
    static dbQueryExpression between(const char*, const dbDateTime&&, const dbDateTime&) = delete;
    static dbQueryExpression between(const char*, const dbDateTime&, const dbDateTime&&) = delete;
    static dbQueryExpression between(const char*, const dbDateTime&&, const dbDateTime&&) = delete;

    TYPE_DESCRIPTOR((KEY(stamp, HASHED | INDEXED), METHOD(year), METHOD(month), METHOD(day), METHOD(dayOfYear),
                     METHOD(dayOfWeek), METHOD(hour), METHOD(minute), METHOD(second)));

private:
    struct tm local() const;
    static dbQueryExpression compare(const char* field, const char* op, const dbDateTime& var);
};

class queltTDateTime {
public:
    double stamp;

    queltTDateTime() : stamp(-1.0) {}
    explicit queltTDateTime(double days) : stamp(days) {}
    queltTDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    int year() const;
    int month() const;
    int day() const;
    int dayOfYear() const;
    int dayOfWeek() const;  // 1 Sunday .. 7 Saturday
    int hour() const;
    int minute() const;
    int second() const;

    TYPE_DESCRIPTOR((KEY(stamp, HASHED | INDEXED), METHOD(year), METHOD(month), METHOD(day), METHOD(dayOfYear),
                     METHOD(dayOfWeek), METHOD(hour), METHOD(minute), METHOD(second)));

private:
    void civil(int& y, int& m, int& d) const;
    int secondsOfDay() const;
};
