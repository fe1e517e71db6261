#pragma once

#include "engine/Export.h"

#include <functional>
#include <string>

struct sqlite3;

namespace engine {

class ConnectionImpl;

// The stand-in database server is SQLite plus the suite's stored code. The stored code (functions,
// procedures, logins, roles) is a server module that registers itself here; the driver runs every
// registered module's hooks on each connection it opens.
struct ENGINE_EXPORT ServerModule {
    std::string name;
    // Registers the module's SQL functions on a freshly opened database.
    std::function<void(sqlite3*)> registerFunctions;
    // Checks a login against the database; returns false for a wrong user or password.
    std::function<bool(sqlite3*, const std::string& user, const std::string& password)> checkLogin;
    // Checks "SET ROLE <role> IDENTIFIED BY <password>"; returns false when refused.
    std::function<bool(sqlite3*, const std::string& role, const std::string& password)> checkRole;
};

ENGINE_EXPORT void registerServerModule(ServerModule module);

// The server clock: the machine clock plus the configured offset in seconds.
ENGINE_EXPORT void setServerClockOffsetSeconds(long long seconds);
ENGINE_EXPORT long long serverClockOffsetSeconds();

// The login of the session a stored function runs in (Oracle's USER), for the module's functions.
ENGINE_EXPORT std::string sessionUser(sqlite3* db);

} // namespace engine
