#pragma once

#include "engine/Error.h"
#include "engine/OracleDialect.h"

#include <sqlite3.h>

#include <string>

namespace engine {

// "ORVAN_PEC__LOTE_ABATE" as Oracle names it: "ORVAN_PEC.LOTE_ABATE".
std::string oracleObjectName(const std::string& physicalName);

// The Oracle error for a failed SQLite call, read from the database's last error: messages that
// stored code encoded ("ORA-20001: ...") come back as they were raised; constraint failures, locks
// and unknown names get Oracle's codes and name the object involved.
Error translateSqliteError(sqlite3* db, int resultCode, Translation::Action action,
                           const std::string& targetTable);

} // namespace engine
