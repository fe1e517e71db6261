#pragma once

#include <sqlite3.h>

namespace engine {

// Oracle's text, pattern and month functions that everyday statements of the suite's screens use:
// INITCAP, TRANSLATE, INSTR with position and occurrence, MONTHS_BETWEEN, the REGEXP_ family, and
// orvan_listagg, the aggregate LISTAGG ... WITHIN GROUP becomes.
// Registered beside the engine's other functions on every connection; a date or a number they take as
// text is written as the session's NLS settings say.
struct SessionFunctionState;
void registerOracleTextFunctions(sqlite3* db, SessionFunctionState* state);

} // namespace engine
