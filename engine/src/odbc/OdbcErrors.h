#pragma once

#include "engine/Error.h"
#include "engine/OracleDialect.h"

#include "odbc/OdbcDataSource.h"
#include "odbc/OdbcHandle.h"
#include "sqlite/ErrorTranslator.h"

#include <vector>

namespace engine::odbc {

// A diagnostic that says the link to the server is gone (SQLSTATE class 08, or Oracle's own codes
// for a dead session): the session cannot be used any more.
bool reportsLostConnection(const std::vector<Diagnostic>& records);

// The engine::Error of a failed ODBC call. Oracle's driver gives the ORA code as its native error and
// in its text; the SQLite driver gives SQLite's message, which gets the embedded path's Oracle code.
Error errorFromDiagnostics(const std::vector<Diagnostic>& records, Dialect dialect,
                           Translation::Action action, const std::string& targetTable,
                           const UniqueIndexLookup& uniqueIndexName);

} // namespace engine::odbc
