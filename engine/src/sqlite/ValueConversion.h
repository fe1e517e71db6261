#pragma once

#include "engine/Value.h"

#include "numbers/LongNumbers.h"
#include "numbers/OracleNumber.h"

#include <sqlite3.h>

#include <string_view>

namespace engine {

// Exactly "YYYY-MM-DD HH:MM:SS": the stored form of a date, typed as a date-time wherever it shows.
bool isStoredDateTime(std::string_view text);

// Reads a date in its stored form, or a date alone ("YYYY-MM-DD"), without copying the text.
bool parseStoredDateTime(std::string_view text, DateTime& out);

// Typing of the values that cross between the engine and SQLite. Numbers go in as integers when
// they are whole, so that keys compare as integers; an empty text goes in as NULL (Oracle has no
// empty string); date-times go in as their stored text.
// A number as the engine's readers get it: a double when it holds the digits, ExactNumber otherwise.
Value numberValue(const OracleNumber& number);
Value integerValue(sqlite3_int64 whole);

Value valueFromSqlite(sqlite3_value* value);
// A number of more digits than a double holds goes in as its double, the digits into numbers.
void bindValue(sqlite3_stmt* statement, int index, const Value& value, LongNumbers& numbers);
void setResult(sqlite3_context* context, const Value& value);

} // namespace engine
