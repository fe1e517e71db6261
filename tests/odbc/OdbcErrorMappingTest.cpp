// Driver diagnostics into engine::Error, with records of Oracle's driver and of a lost link that no
// driver on this machine can produce.

#include "odbc/OdbcErrors.h"

#include <gtest/gtest.h>

namespace {

using engine::odbc::Diagnostic;
using engine::odbc::Dialect;

// One list of driver records and the error it must turn into. Each record holds the SQLSTATE, the
// driver's native code and its message.
struct MappingCase {
    const char* what;
    Dialect dialect;
    std::vector<Diagnostic> records;
    int code;
    // The message as error.text() gives it: the bracketed driver prefixes, the ORA number and the
    // trailing line break are gone.
    const char* text;
    bool lost;
};

// Oracle's records keep their native code, and only the first message of a stack survives: the
// ORA-06512 line after ORA-20001 is dropped. SQLite reports both constraint failures as 19, so
// there the message decides between CannotInsertNull and IntegrityParentMissing. The stored name
// ORVAN_PEC__LOTE.VALOR comes back as owner, table and column, split at the double underscore. An
// empty list still has to give an error, with the code Internal.
TEST(OdbcErrorMapping, DiagnosticsBecomeOracleErrors) {
    const MappingCase cases[] = {
        {"Oracle's unique key",
         Dialect::Oracle,
         {{"23000", 1, "[Oracle][ODBC][Ora]ORA-00001: unique constraint (ORVAN_PEC.UK_LIBERADO) violated\n"}},
         1,
         "unique constraint (ORVAN_PEC.UK_LIBERADO) violated",
         false},
        {"Oracle's refused statement",
         Dialect::Oracle,
         {{"42S02", 942, "[Oracle][ODBC][Ora]ORA-00942: table or view does not exist\n"}},
         942,
         "table or view does not exist",
         false},
        {"stored code with its stack",
         Dialect::Oracle,
         {{"HY000", 20001, "[Oracle][ODBC][Ora]ORA-20001: Índice 9 não cadastrado.\nORA-06512: at line 1\n"}},
         20001,
         "Índice 9 não cadastrado.",
         false},
        {"Oracle's lost session",
         Dialect::Oracle,
         {{"08S01", 3113, "[Oracle][ODBC][Ora]ORA-03113: end-of-file on communication channel\n"}},
         3113,
         "end-of-file on communication channel",
         true},
        {"Oracle's native code without its text",
         Dialect::Oracle,
         {{"HY000", 1013, "[Oracle][ODBC]cancelled"}},
         1013,
         "cancelled",
         false},
        {"link gone below the driver",
         Dialect::Sqlite,
         {{"08S01", 0, "[unixODBC]Communication link failure"}},
         engine::Error::ConnectionLost,
         "end-of-file on communication channel (the connection to the database was lost: Communication link "
         "failure)",
         true},
        {"the stand-in's not null",
         Dialect::Sqlite,
         {{"HY000", 19, "[SQLite]NOT NULL constraint failed: ORVAN_PEC__LOTE.VALOR (19)"}},
         engine::Error::CannotInsertNull,
         "cannot insert NULL into (\"ORVAN_PEC\".\"LOTE\".\"VALOR\")",
         false},
        {"the stand-in's foreign key",
         Dialect::Sqlite,
         {{"HY000", 19, "[SQLite]FOREIGN KEY constraint failed (19)"}},
         engine::Error::IntegrityParentMissing,
         "integrity constraint (ORVAN_PEC.LOTE) violated - parent key not found",
         false},
        {"no record at all",
         Dialect::Oracle,
         {},
         engine::Error::Internal,
         "internal error code, arguments: [the ODBC driver failed without a diagnostic]",
         false},
    };
    for (const MappingCase& each : cases) {
        // Every case is mapped as an insert into ORVAN_PEC.LOTE. SQLite's foreign key message
        // names no table, so the name expected in that case can only come from this argument.
        const engine::Error error = engine::odbc::errorFromDiagnostics(
            each.records, each.dialect, engine::Translation::Action::Insert, "ORVAN_PEC.LOTE",
            [](const std::string&, const std::vector<std::string>&) { return std::string(); });
        EXPECT_EQ(error.code(), each.code) << each.what << ": " << error.what();
        EXPECT_EQ(error.text(), each.text) << each.what;
        // A lost link is judged from the records alone, without the dialect: both 08S01 cases
        // count as lost, while HY000 with 1013 and the empty list do not.
        EXPECT_EQ(engine::odbc::reportsLostConnection(each.records), each.lost) << each.what;
    }
}

} // namespace
