// The sort of a selection and the ORDER BY comparison.
//
// The algorithm is fixed exactly because it decides the order
// of records with equal keys: nothing to do for fewer than 2 ids or ids
// already in order; reversal in place for ids in non-increasing order;
// otherwise an introspective quicksort (depth limit 2 x d, d = 2 below 4
// ids, else 3 + floor(log2(n / 4))) whose pivot is the median of the first,
// second and last ids after the first was swapped with the one at
// 1,527,239,318 mod (n - 1); ranges of 50 or fewer are finished by
// insertion sort after their smallest id is moved to the front; a range
// whose depth limit is used up is heap-sorted.
#pragma once

#include <cstddef>

#include "file_format.h"

class dbDatabase;
class dbSelection;
struct dbOrderByNode;
struct dbInheritedAttribute;

class dbIdComparator {
public:
    virtual int compare(oid_t a, oid_t b) = 0;  // < 0, 0, > 0
protected:
    ~dbIdComparator() = default;
};

void dbSortIds(oid_t* ids, size_t n, dbIdComparator& cmp);

// Compares two records key by key (the ORDER BY comparison).
// `attr` supplies the database, table and parameters for expression keys.
int dbCompareRecords(dbInheritedAttribute& attr, const dbOrderByNode* order, oid_t a, oid_t b);

// Sorts the selection by the ORDER BY list.
void dbSortSelection(dbSelection& selection, const dbOrderByNode* order, dbInheritedAttribute& attr);
