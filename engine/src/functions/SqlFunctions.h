#pragma once

#include "nls/NlsFormats.h"
#include "numbers/LongNumbers.h"

#include <sqlite3.h>

#include <map>
#include <string>

namespace engine {

// What the session-bound SQL functions (user, nextval, currval, the NLS conversions) need; owned by the
// session, which calls release() before it closes the database.
struct SessionFunctionState {
    std::string user;
    std::map<std::string, long long> currentValues; // CURRVAL of each sequence used in this session
    sqlite3_stmt* nextValue = nullptr;
    NlsSettings nls; // set by stored code through orvan_set_nls
    LongNumbers longNumbers;

    void release();
};

// The engine's own SQL functions on a freshly opened database: Oracle's built-ins that SQLite lacks
// or that behave differently there (empty text is NULL, SUBSTR from 0, Unicode UPPER ...).
void registerEngineFunctions(sqlite3* db, SessionFunctionState* state);

} // namespace engine
