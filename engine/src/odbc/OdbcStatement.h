#pragma once

#include "engine/Value.h"

#include "odbc/OdbcHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::odbc {

// How a result column's values are read and typed.
enum class ColumnKind {
    Number,          // the driver's numeric types, read as doubles
    DateTime,        // the driver's date and time types
    Text,            // text; a stored date-time still reads as a date, as on the embedded path
    NumericAffinity, // SQLite: a column declared NUMBER and the like, whose values are numbers
};

struct ResultColumn {
    std::string name; // as Oracle gives it
    ColumnKind kind = ColumnKind::Text;
};

// One prepared ODBC statement: the text sent, the parameter name of each "?" and the buffers the
// driver reads bound values from, which live until the statement is given back.
struct OdbcStatement {
    struct BoundValue {
        double number = 0;
        long long integer = 0;
        std::string text;
        SQL_TIMESTAMP_STRUCT timestamp{};
        SQLLEN indicator = 0;
    };

    OdbcStatement() = default;
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;
    // Disconnecting freed the statements of the connection: a later free could hit a handle that the
    // driver manager has since given to another statement.
    ~OdbcStatement() {
        if (!connectionOpen || !*connectionOpen)
            handle.forget();
    }

    OdbcHandle handle;
    std::shared_ptr<const bool> connectionOpen; // shared with the session, false once it disconnected
    std::string text;
    std::vector<std::string> markerNames;
    std::vector<std::string> quotedAliases; // result names kept as written (SQLite dialect)
    std::vector<BoundValue> bound;
    std::vector<ResultColumn> columns; // described after each execution
};

} // namespace engine::odbc
