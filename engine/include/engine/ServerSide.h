#pragma once

#include "engine/Export.h"

struct sqlite3;

namespace engine {

// The stand-in server's side of a connection, for SQLite clients that are not the engine (an ODBC
// driver loading the server extension, the sqlite3 shell of support staff): the connection settings
// the embedded driver applies, the engine's SQL functions and every registered server module's
// stored code, plus three functions such clients call themselves:
//
//   orvan_logon(user, password)      1 when the modules accept the login (USER is then that login), else 0
//   orvan_set_role(role, password)   1 when the role's password is right, else 0
//   orvan_logoff()                   frees what the session holds, so that the database can close
//
// Throws engine::Error when the database refuses a setting or a function.
ENGINE_EXPORT void installServerSide(sqlite3* db);

} // namespace engine
