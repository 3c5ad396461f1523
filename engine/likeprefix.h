// dbPlanLike: how a LIKE condition on an indexed string field can use the
// ordered index.
//
// The pattern is cut at its first unescaped "%" or "_". A pattern without
// a wildcard is an equality search; one that starts with a wildcard uses no
// index, except "%" alone, which walks the whole index; any other is a range
// search from the prefix. The range runs up to the smallest string above
// every string that starts with the prefix, and LIKE is applied to each
// record found unless the pattern is the prefix followed by one "%".
//
// A pure function: the select (cursor module) calls it when it chooses an
// index for a condition, from any thread.
#pragma once

#include <string>
#include <string_view>

struct dbLikePlan {
    enum Kind {
        NoIndex,   // scan the table and apply LIKE
        WalkAll,   // the pattern "%": every record, in index order
        Equality,  // no wildcard: records whose value is `low`
        Range,     // from `low` (inclusive) to `high` (exclusive)
    };
    Kind kind = NoIndex;
    std::string low;       // Equality: the value; Range: the prefix
    bool hasHigh = false;  // Range: false when the prefix is all bytes 255
    std::string high;      // Range: exclusive upper bound
    bool filter = false;   // LIKE must still be applied to what the index finds
};

// `escape` is the ESCAPE character (0..255), or -1 for none.
dbLikePlan dbPlanLike(std::string_view pattern, int escape = -1);
