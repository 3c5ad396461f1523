// The two places where a select (cursor.cpp) asks the indexes of its
// table (cursor_index.cpp); when neither can answer, the select scans.
#pragma once

class dbAnyCursor;
class dbQuery;
struct dbInheritedAttribute;

// The select's first choice for a query with a condition (after START
// FROM and a "current = reference" condition), since an index visits only
// the records that can match: answer the condition from an index of the
// cursor's table — for a disjunction each alternative in turn (a record
// found twice selected once), for a conjunction the operand whose index
// reaches the fewest records with the rest as a filter, else the whole
// condition — adding the records to the cursor with cursor.add(id) in id
// order (the order of a scan for rows never removed, so that the ORDER BY
// sort leaves records with equal keys as a scan would), until the cursor's
// limit. Returns false (having added nothing) when no index search is
// possible. When it returns true the select sorts the result by the ORDER
// BY list.
// REQUIRES: the cursor is locked; attr is set up for the query.
bool dbIndexSearch(dbAnyCursor& cursor, dbQuery& query, dbInheritedAttribute& attr);

// When no index answers the condition but the query is ordered: if the
// first ORDER BY key is a field with an ordered index, walk that index in
// the key's direction adding the records that satisfy the condition, so
// that only records equal on that key still need sorting by the others.
// Returns false (having added nothing) when there is no such index.
bool dbIndexWalk(dbAnyCursor& cursor, dbQuery& query, dbInheritedAttribute& attr);
