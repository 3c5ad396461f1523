/*
 * Reaches a selection index by stepping next or prev from the current record, or from the first.
 */
#include "queltCursor.h"

bool queltAnyCursor::atPosition(int n) {
    if (n < 0 || n >= getNumberOfRecords()) return false;
    if (!hasCurrent() && !first()) return false;
    while (position < n)
        if (!next()) return false;
    while (position > n)
        if (!prev()) return false;
    return true;
}
