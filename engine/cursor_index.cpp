// Index hooks of the select: no index search is possible yet (Part 1.5).
#include "cursor_index.h"

bool dbIndexSearch(dbAnyCursor&, dbQuery&, dbInheritedAttribute&) { return false; }

bool dbIndexWalk(dbAnyCursor&, dbQuery&, dbInheritedAttribute&) { return false; }
