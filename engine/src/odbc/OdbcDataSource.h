#pragma once

#include <optional>
#include <string>

namespace engine::odbc {

// What the engine sends through an ODBC data source. Oracle's own server takes the text as the
// screens wrote it; the stand-in's SQLite file behind the test driver takes the adapted text.
enum class Dialect { Oracle, Sqlite };

// An alias value of the form "odbc:[oracle:|sqlite:]<DSN name or connection string>"; the dialect
// is oracle unless named. A bare name is a DSN ("odbc:ORVAN" is "DSN=ORVAN"); text with '=' is a
// whole connection string ("odbc:sqlite:DRIVER=...;Database=...;LoadExt=...").
struct OdbcDataSource {
    Dialect dialect = Dialect::Oracle;
    std::string connectionString;

    // nothing when the value is not an "odbc:" alias; Error(UnresolvedAlias) when it names nothing
    static std::optional<OdbcDataSource> parse(const std::string& aliasValue);
    // The connection string with the login added, each value braced as ODBC quotes it.
    std::string withLogin(const std::string& user, const std::string& password) const;
};

} // namespace engine::odbc
