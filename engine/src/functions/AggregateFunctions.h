#pragma once

#include <sqlite3.h>

namespace engine {

// Oracle's aggregates SQLite lacks, usable with OVER as well:
//  - median(value): the middle value, or the mean of the two middle ones; NULLs left out; a date's
//    median is a date;
//  - orvan_keep(function, 'FIRST' | 'LAST', value, key1, direction1, ...): what
//    function(value) KEEP (DENSE_RANK FIRST|LAST ORDER BY key1 ...) becomes, function being MIN,
//    MAX, SUM, AVG or COUNT over the rows whose keys rank first (or last);
//  - orvan_single_row(value): the one value a scalar sub-query found (NULL for none), ORA-01427 on
//    a second row.
void registerAggregateFunctions(sqlite3* db);

} // namespace engine
