#pragma once

#include "engine/Value.h"

#include <sqlite3.h>

#include <optional>

namespace engine {

struct SessionFunctionState;

// An INTERVAL value inside date arithmetic: months (YEAR TO MONTH) or whole seconds (DAY TO SECOND).
// It travels between SQL functions as a BLOB only the arithmetic reads; the adapter lets it stand
// nowhere else, since no result, comparison or text of it is given as Oracle would.
struct Interval {
    bool yearToMonth = false;
    long long amount = 0; // months or seconds
};

std::optional<Interval> intervalOf(sqlite3_value* value);

// date + interval (Oracle's own rule: a month step onto a day the month lacks is ORA-01839).
DateTime addInterval(const DateTime& date, const Interval& interval, bool subtract);

// orvan_interval (the literals), NUMTODSINTERVAL, NUMTOYMINTERVAL, orvan_timestamp (TIMESTAMP
// literals) and TO_TIMESTAMP with a mask; timestamps are dates to the second.
void registerIntervalFunctions(sqlite3* db, SessionFunctionState* state);

} // namespace engine
