#pragma once

#include <sqlite3.h>

namespace engine {

// NUMBER as Oracle computes it, beyond the arithmetic chains: SUM and AVG (replacing SQLite's, which
// add in binary floating point), unary minus, CAST to a number type, and number literals that SQLite
// would read as a double.
void registerNumberFunctions(sqlite3* db);

} // namespace engine
