#pragma once

#include <sqlite3.h>

namespace engine {

struct SessionFunctionState;

// Oracle's text functions that count bytes of the database character set (AL32UTF8, the UTF-8 the
// engine stores): LENGTHB, SUBSTRB, INSTRB and ASCII; and orvan_trim, which TRIM(LEADING | TRAILING
// | BOTH c FROM s) becomes. A date argument reads as NLS_DATE_FORMAT writes it.
void registerOracleByteFunctions(sqlite3* db, SessionFunctionState* state);

} // namespace engine
