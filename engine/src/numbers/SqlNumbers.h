#pragma once

#include "numbers/OracleNumber.h"

#include <sqlite3.h>

#include <optional>

namespace engine::sqlnumbers {

// How a NUMBER travels between SQLite steps: whole numbers within int64 as INTEGER, anything else as
// REAL (a number of up to fifteen significant digits reads back as exactly those digits), so that
// keys, indexes, sorting and SQLite's own comparisons keep working on every number. The digits of a
// longer one go beside its double (LongNumbers.h) and are read back from there.

// An INTEGER or REAL; nullopt for anything else (NULL, texts, blobs).
std::optional<OracleNumber> storedNumber(sqlite3_value* value);

// The number a REAL stands for: the digits kept for it in the running statement, or its own.
OracleNumber numberOfDouble(double travelling);

// A number from any value, texts read as Oracle reads them; ORA-01722 when it is no number.
OracleNumber numberArgument(sqlite3_value* value);

void resultNumber(sqlite3_context* context, const OracleNumber& number);

} // namespace engine::sqlnumbers
