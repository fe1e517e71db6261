#pragma once

#include "suite_db/Export.h"

#include <string>
#include <vector>

// The embedded stand-in of the suite's database server: its schemas in one SQLite file, its stored
// code as SQL functions registered with the engine, its logins and the application role.
namespace suite_db {

// Registers the stored code, the login check and the role check with the engine. Every process
// that opens the suite's database calls it once at start; later calls do nothing.
SUITE_DB_EXPORT void install();

// Creates the file with every table, constraint, sequence and operator message and no business
// data. Throws engine::Error when the file cannot be written or already holds the schema.
SUITE_DB_EXPORT void createSchema(const std::string& path);

struct DemoOptions {
    unsigned seed = 1;
    // Extra generated orders per slaughter day and company, and price lines per generated lot, for
    // benchmarks; 0 keeps only the hand-made cases.
    int ordersPerDay = 0;
    int linesPerLot = 0;
    std::string userName = "LIBERADOR";
    std::string password;     // of userName; required
    std::string rolePassword; // of the role ORVAN_USER; required
    std::string serverDate;   // "YYYY-MM-DD" that the data is laid around; empty: today on the server clock
};

// Creates the schema and fills it with the demo companies, orders, lots and releases. The same
// options give the same content.
SUITE_DB_EXPORT void createDemo(const std::string& path, const DemoOptions& options);

// Creates or replaces a login (user names are kept upper-case, as the server does), grants it the
// role ORVAN_USER and lets it work for the given companies.
SUITE_DB_EXPORT void createLogin(const std::string& path, const std::string& user,
                                 const std::string& password, const std::vector<int>& companies = {});

// Sets the password of the role ORVAN_USER, creating the role when missing.
SUITE_DB_EXPORT void setRolePassword(const std::string& path, const std::string& password);

// Today on the server clock (machine clock plus the engine's offset), as "YYYY-MM-DD".
SUITE_DB_EXPORT std::string serverDate();

} // namespace suite_db
