// The worker register's queries, apart from the windows: the search of the
// worker list built from its sixteen criteria, the uniqueness tests of the
// identity card, employee and contract numbers, and the texts of a list row.
//
// Everything the user typed reaches the store as a bound parameter: texts as
// string values (LIKE patterns with their wildcards escaped), range ends as
// integer variables. Query text holds only the program's own words.
//
// Stored texts are Big5 and LIKE matches bytes, so a Chinese text could match
// across the boundary of two stored characters (the trail byte of one and the
// lead byte of the next). matches() checks the text criteria again on the
// Unicode texts; a caller keeps exactly the records for which it holds.
// GUI thread only (the store's thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Schema.h"
#include "query.h"

#include <QDate>
#include <QString>
#include <QStringList>

class dbDatabase;

// The worker categories, by Worker::category (0 to 5).
const QStringList& workerCategoryNames();

// What the search bar holds. List items by their index in the bar's lists.
struct WorkerCriteria {
    QString hkid, name, studentNo;
    int category = 0;  // 0 "所有", i > 0 is category i - 1
    int bad = 0, married = 0;                              // 0 "所有", 1 "是", 2 "否"
    int address = 0, green = 0, silver = 0;                // 0 "所有", 1 "有", 2 "無"
    int artCert = 0, safeCert = 0, art2Cert = 0, shipCert = 0;  // 0 "所有", 1 "有", 2 "無"
    QString salaryFrom, salaryTo, enterFrom, enterTo, ageFrom, ageTo;
    // Holds a card or certificate that has expired or expires within this
    // many days of today; empty: no condition.
    QString expiringWithin;
    int sortBy = 0;  // 0 by identity card, 1 by name
};

// One search, built from criteria. Not copyable: the query binds this
// object's members by address.
class WorkerSearch {
public:
    WorkerSearch() = default;
    WorkerSearch(const WorkerSearch&) = delete;
    WorkerSearch& operator=(const WorkerSearch&) = delete;

    // Builds the query. Returns the message to show when the criteria cannot
    // be searched ("工資必須是數值." and the like, or the refusal of a
    // character that no stored text can hold); the query is then empty.
    QString build(const WorkerCriteria& criteria);

    dbQuery query;
    // The query text with each parameter as "?", for tests and messages.
    std::string text() const { return query.dump(); }

    // Whether the record holds the typed texts as whole characters, and a
    // card expiring in time when that was asked for.
    bool matches(const Worker& w) const;

    // The day the expiry criterion counts from; today unless a test sets it
    // before build().
    QDate today = QDate::currentDate();

private:
    QString hkid_, name_, studentNo_;
    int32_t salaryFrom_ = 0, salaryTo_ = 0;
    int32_t enterFrom_ = 0, enterTo_ = 0;
    int32_t ageFrom_ = 0, ageTo_ = 0;
    int expiringWithin_ = -1;  // -1: no expiry condition
};

// ---- Cards and certificates with an expiry date ----

// A dated card or certificate a worker holds: the green or silver safety
// card (its number filled in) and the gondola licence (its box ticked).
// A held card whose date is empty (stamp 0 or below) has no expiry.
struct HeldCard {
    QString card;    // "安全綠咭", "安全銀咭", "吊船操作牌"
    QString number;  // the card number; empty for the licence
    QDate expiry;    // invalid when no date is kept
};
std::vector<HeldCard> heldCards(const Worker& w);

// Days from `today` to `expiry` (negative once expired).
int daysLeft(const QDate& expiry, const QDate& today);

// Whether `w` holds a card with an expiry date that has passed or falls
// within `days` days of `today`.
bool holdsCardExpiringWithin(const Worker& w, const QDate& today, int days);

// The number fields that no two workers may share.
enum class WorkerNumber { hkid, empNo, studentNo };

// The message of a number already used ("身份證已存在." and the others).
QString workerNumberTakenText(WorkerNumber which);

// Does a worker other than `except` hold `typed` (compared as typed) in the
// field? An employee or contract number that is blank never collides: many
// workers have none. A text with a character Big5 cannot hold is held by
// no one.
// REQUIRES: inside the caller's transaction; commits nothing.
bool workerNumberTaken(dbDatabase& db, WorkerNumber which, const QString& typed,
                       dbReference<Worker> except = dbReference<Worker>());

// The stored text of a record field as the interface shows it.
QString storedText(const char* big5);

// Whole years from a birth date to `now` (days ÷ 365.25, toward zero).
int workerAge(const queltTDateTime& birth, const queltTDateTime& now);

// Now as a date-time value (days since 1899-12-30, local time).
queltTDateTime workerNow();

// Columns 1 to 10 of the worker list: identity card, name, contract number,
// category, address, green card, silver card, salary, year of joining, age.
QStringList workerRowTexts(const Worker& w, const queltTDateTime& now);
