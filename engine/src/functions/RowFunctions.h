#pragma once

#include <sqlite3.h>

#include <string>

namespace engine {

// The SQL functions behind the adapter's row limiting and hierarchical queries:
//  - orvan_fetch_percent_rows(total, percent): the rows FETCH FIRST percent PERCENT keeps, rounded up;
//  - orvan_tree_path(parent, key1, direction1, ...): the parent's path with one more step, as bytes
//    that sort depth-first with siblings in the order of their keys (direction 'A' or 'D', then 'F'
//    or 'L' for NULLs first or last);
//  - orvan_range_key(key): a RANGE frame's ORDER BY key with an offset, dates as days;
//  - orvan_connect_by_loop(found): ORA-01436 when `found` is true.
void registerRowFunctions(sqlite3* db);

// Appends `key` as bytes that compare (memcmp) in the order Oracle sorts it under `direction`: 'A' or
// 'D', then 'F' or 'L' for NULLs first or last (by default last ascending, first descending).
void appendSortKey(std::string& bytes, sqlite3_value* key, const char* direction);

} // namespace engine
