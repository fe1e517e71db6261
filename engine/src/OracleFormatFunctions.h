#pragma once

#include <sqlite3.h>

namespace engine {

struct SessionFunctionState;

// The conversions that follow the session's NLS settings: TO_CHAR, TO_DATE and TO_NUMBER with and
// without masks, EXTRACT, the text operand of a comparison with a date or a number
// (orvan_nls_operand), and orvan_set_nls, through which stored code sets them.
void registerOracleFormatFunctions(sqlite3* db, SessionFunctionState* state);

} // namespace engine
