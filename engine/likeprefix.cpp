#include "likeprefix.h"

dbLikePlan dbPlanLike(std::string_view pattern, int escape) {
    dbLikePlan plan;
    std::string prefix;
    size_t i = 0;
    bool wildcard = false, dangling = false;
    while (i < pattern.size()) {
        unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (escape >= 0 && c == escape) {
            if (i + 1 == pattern.size()) {
                dangling = true;  // nothing to escape: leave the match to LIKE itself
                break;
            }
            prefix += pattern[i + 1];
            i += 2;
            continue;
        }
        if (c == '%' || c == '_') {
            wildcard = true;
            break;
        }
        prefix += pattern[i++];
    }
    if (!wildcard && !dangling) {
        plan.kind = dbLikePlan::Equality;
        plan.low = prefix;
        return plan;
    }
    if (prefix.empty()) {
        plan.kind = pattern == "%" ? dbLikePlan::WalkAll : dbLikePlan::NoIndex;
        plan.filter = plan.kind == dbLikePlan::NoIndex;
        return plan;
    }
    plan.kind = dbLikePlan::Range;
    plan.low = prefix;
    plan.filter = dangling || pattern.substr(i) != "%";
    // The smallest string above every string that starts with the prefix:
    // drop trailing bytes 255 and raise the last remaining byte by one. (A
    // fixed pad of three bytes 255 behind a last byte 255 would lose texts
    // with more bytes 255 after the prefix.)
    std::string high = prefix;
    while (!high.empty() && static_cast<unsigned char>(high.back()) == 255) high.pop_back();
    if (!high.empty()) {
        high.back() = static_cast<char>(static_cast<unsigned char>(high.back()) + 1);
        plan.hasHigh = true;
        plan.high = std::move(high);
    }
    return plan;
}
