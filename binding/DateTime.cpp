#include "DateTime.h"

#include <cmath>
#include <cstdlib>
#include <memory>

// ---- dbDateTime --------------------------------------------------------------

dbDateTime::dbDateTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year > 1900 ? year - 1900 : year;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    stamp = static_cast<int32_t>(mktime(&t));
}

dbDateTime dbDateTime::now() { return dbDateTime(static_cast<int32_t>(time(nullptr))); }

dbDateTime dbDateTime::today() {
    time_t t = time(nullptr);
    struct tm lt {};
    localtime_r(&t, &lt);
    lt.tm_hour = lt.tm_min = lt.tm_sec = 0;
    lt.tm_isdst = -1;
    return dbDateTime(static_cast<int32_t>(mktime(&lt)));
}

struct tm dbDateTime::local() const {
    // Reading a date asks for its year, month and day one by one, and the
    // records of a day share their stamp: remembered conversions spare the
    // C library's time zone search (which parses the zone's rule again
    // for every recent date), repeated millions of times by a report over
    // years of attendance. Two stamps a day, for any eleven years: a report
    // that goes through each worker's years finds every day converted by
    // the first worker.
    struct Remembered {
        int32_t stamp;
        bool set;
        struct tm lt;
    };
    constexpr uint32_t kDays = 4096;
    // Zeroed by the kernel page by page as the days are first used (calloc
    // of half a megabyte maps fresh pages): a window that reads a month
    // touches a few of them.
    struct Free {
        void operator()(Remembered* p) const { std::free(p); }
    };
    static thread_local std::unique_ptr<Remembered[], Free> cache;
    const auto convert = [this] {
        time_t t = stamp;
        struct tm lt {};
        localtime_r(&t, &lt);
        return lt;
    };
    if (!cache) cache.reset(static_cast<Remembered*>(std::calloc(2 * kDays, sizeof(Remembered))));
    if (!cache) return convert();
    Remembered* pair = &cache[2 * ((static_cast<uint32_t>(stamp) / 86400u) % kDays)];
    for (int i = 0; i < 2; i++)
        if (pair[i].set && pair[i].stamp == stamp) return pair[i].lt;
    const struct tm lt = convert();
    pair[1] = pair[0];  // the older one goes
    pair[0] = {stamp, true, lt};
    return lt;
}

struct tm dbDateTime::toDateTime() const {
    time_t t = stamp > 0 ? stamp : time(nullptr);
    struct tm lt {};
    localtime_r(&t, &lt);
    return lt;
}

std::string dbDateTime::dateText() const {
    const struct tm lt = stamp > 0 ? local() : toDateTime();
    // The office format of every window (ui/officeDate.h), whatever the
    // user's locale: dd/MM/yyyy. Written by hand: reports write a date per
    // row, and the locale's formatter is slow. A 32-bit stamp's year has
    // four digits (1901 to 2038).
    const int year = lt.tm_year + 1900;
    const char text[10] = {char('0' + lt.tm_mday / 10), char('0' + lt.tm_mday % 10), '/',
                           char('0' + (lt.tm_mon + 1) / 10), char('0' + (lt.tm_mon + 1) % 10), '/',
                           char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                           char('0' + year % 10)};
    return std::string(text, sizeof text);
}

bool dbDateTime::setTimeOfDay(const char* text) {
    if (!text || strlen(text) < 5 || text[2] != ':') return false;
    auto twoDigits = [](const char* p, int& v) {
        char buf[3] = {p[0], p[1], 0};
        char* end = nullptr;
        long n = strtol(buf, &end, 10);
        if (end == buf || *end != '\0') return false;
        v = static_cast<int>(n);
        return true;
    };
    int h = 0, m = 0;
    if (!twoDigits(text, h) || !twoDigits(text + 3, m)) return false;
    if (stamp == -1) *this = now();
    struct tm lt = local();
    lt.tm_hour = h;
    lt.tm_min = m;
    lt.tm_sec = (m % 10 == 9) ? 59 : 0;
    lt.tm_isdst = -1;
    stamp = static_cast<int32_t>(mktime(&lt));
    return true;
}

dbQueryExpression dbDateTime::compare(const char* field, const char* op, const dbDateTime& var) {
    dbQueryExpression e;
    e.addText((std::string(field) + ".stamp" + op).c_str());
    e.addVariable(&var.stamp, dbQueryElement::qVarInt4);
    return e;
}

dbQueryExpression dbDateTime::between(const char* field, const dbDateTime& from, const dbDateTime& till) {
    dbQueryExpression e;
    e.addText((std::string(field) + ".stamp between").c_str());
    e.addVariable(&from.stamp, dbQueryElement::qVarInt4);
    e.addText("and");
    e.addVariable(&till.stamp, dbQueryElement::qVarInt4);
    return e;
}

dbQueryExpression dbDateTime::field(const char* name) {
    dbQueryExpression e;
    e.addText((std::string(name) + ".stamp").c_str());
    return e;
}

// ---- queltTDateTime ------------------------------------------------------------
// Day 0 is 1899-12-30; the calendar is proleptic Gregorian.

namespace {

// Days from 1970-01-01 to y-m-d (civil calendar).
long daysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long kEpochOffset = daysFromCivil(1899, 12, 30);  // day 0 relative to 1970

}  // namespace

queltTDateTime::queltTDateTime(int year, int month, int day, int hour, int minute, int second) {
    stamp = static_cast<double>(daysFromCivil(year, month, day) - kEpochOffset) +
            (hour * 3600 + minute * 60 + second) / 86400.0;
}

void queltTDateTime::civil(int& y, int& m, int& d) const {
    civilFromDays(static_cast<long>(std::floor(stamp)) + kEpochOffset, y, m, d);
}

int queltTDateTime::secondsOfDay() const {
    double frac = std::fabs(stamp - std::trunc(stamp));
    return static_cast<int>(std::lround(frac * 86400.0)) % 86400;
}

int queltTDateTime::year() const {
    int y, m, d;
    civil(y, m, d);
    return y;
}
int queltTDateTime::month() const {
    int y, m, d;
    civil(y, m, d);
    return m;
}
int queltTDateTime::day() const {
    int y, m, d;
    civil(y, m, d);
    return d;
}
int queltTDateTime::dayOfYear() const {
    int y, m, d;
    civil(y, m, d);
    return static_cast<int>(std::floor(stamp)) + kEpochOffset - daysFromCivil(y, 1, 1) + 1;
}
int queltTDateTime::dayOfWeek() const {
    // 1899-12-30 was a Saturday (7).
    long n = static_cast<long>(std::floor(stamp));
    return static_cast<int>(((n + 6) % 7 + 7) % 7) + 1;
}
int queltTDateTime::hour() const { return secondsOfDay() / 3600; }
int queltTDateTime::minute() const { return secondsOfDay() / 60 % 60; }
int queltTDateTime::second() const { return secondsOfDay() % 60; }
