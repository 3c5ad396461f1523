// Which records are paid history: an attendance day with its wage share, a
// settled advance or charge, a completed job paid in a settlement. A pay
// record (WorkSalary) was made from them, so removing one would leave the
// reports showing less than was paid; every list that removes records asks
// here first and refuses with paidRecordRefusal().
//
// Open records (share 0, not settled, not yet paid), site income and open
// jobs are not paid history.
#pragma once

#include "Schema.h"

// Any amount written by a payment marks the record paid, however small.
inline bool isPaidRecord(const Work& r) { return r.amount != 0; }
inline bool isPaidRecord(const OutSourceDone& r) { return r.amount != 0; }
inline bool isPaidRecord(const PrePayment& r) { return r.settle; }
inline bool isPaidRecord(const Punish& r) { return r.settle; }
inline bool isPaidRecord(const SourcePrePayment& r) { return r.settle; }
inline bool isPaidRecord(const SourcePunish& r) { return r.settle; }
inline bool isPaidRecord(const Income1&) { return false; }
inline bool isPaidRecord(const Income2&) { return false; }
inline bool isPaidRecord(const Income3&) { return false; }
inline bool isPaidRecord(const OutSource&) { return false; }

// UTF-8; the windows show it as it is.
inline constexpr const char* paidRecordRefusal = "已出糧的記錄不能刪除.";
