#pragma once

#include "engine/Error.h"
#include "engine/OracleDialect.h"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {

// "ORVAN_PEC__LOTE_ABATE" as Oracle names it: "ORVAN_PEC.LOTE_ABATE".
std::string oracleObjectName(const std::string& physicalName);

// The Oracle error for a failed SQLite call, read from the database's last error: messages that
// stored code encoded ("ORA-20001: ...") come back as they were raised; constraint failures, locks
// and unknown names get Oracle's codes and name the object involved.
Error translateSqliteError(sqlite3* db, int resultCode, Translation::Action action,
                           const std::string& targetTable);

// The same from a message and result code that came without the database, through a client such as
// the ODBC driver. `uniqueIndexName` finds the named unique index of a table's columns ("" for none);
// `systemErrno`, when known, tells a full or read-only file system behind an I/O error.
using UniqueIndexLookup =
    std::function<std::string(const std::string& table, const std::vector<std::string>& columns)>;
Error translateSqliteMessage(const std::string& message, int resultCode, Translation::Action action,
                             const std::string& targetTable, const UniqueIndexLookup& uniqueIndexName,
                             int systemErrno = 0);

} // namespace engine
