/*
 * Turns a plain SQLite connection into the server side of a session: it sets the connection's
 * options, then registers the logon, role and logoff functions, the engine's functions and those
 * of the modules. One heap-allocated ClientSession is the user data of the three session
 * functions, and its lifetime hangs on the logoff function alone. Logon and role requests ask the
 * registered modules in turn; the first refusal ends the walk with 0, and 1 means that none
 * refused.
 */
#include "engine/ServerSide.h"

#include "engine/Error.h"
#include "engine/Settings.h"

#include "core/UnicodeCase.h"
#include "functions/SqlFunctions.h"
#include "sqlite/ServerModules.h"
#include "sqlite/ValueConversion.h"

#include <sqlite3.h>

namespace engine {

namespace {

// Lives as long as the database: SQLite deletes it with the function that carries it.
struct ClientSession {
    sqlite3* db = nullptr;
    SessionFunctionState functions;
};

// An SQL NULL has no text pointer and is read as an empty string.
std::string textArgument(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? text : "";
}

void logonFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* session = static_cast<ClientSession*>(sqlite3_user_data(context));
    const std::string user = textArgument(argv[0]);
    const std::string password = textArgument(argv[1]);
    try {
        for (const auto& module : registeredServerModules()) {
            if (module.checkLogin && !module.checkLogin(session->db, user, password)) {
                sqlite3_result_int(context, 0);
                return;
            }
        }
        // The user is recorded only after the whole walk, so a refused logon leaves the earlier
        // user in place. Modules get the name as typed, while the session and the registry keep it
        // in upper case.
        session->functions.user = upperUtf8(user);
        rememberSessionUser(session->db, session->functions.user);
        sqlite3_result_int(context, 1);
    } catch (const Error& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void setRoleFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* session = static_cast<ClientSession*>(sqlite3_user_data(context));
    // Unlike the login name, the role is put in upper case before the modules see it.
    const std::string role = upperUtf8(textArgument(argv[0]));
    const std::string password = textArgument(argv[1]);
    try {
        for (const auto& module : registeredServerModules()) {
            if (module.checkRole && !module.checkRole(session->db, role, password)) {
                sqlite3_result_int(context, 0);
                return;
            }
        }
        sqlite3_result_int(context, 1);
    } catch (const Error& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void logoffFunction(sqlite3_context* context, int, sqlite3_value**) {
    auto* session = static_cast<ClientSession*>(sqlite3_user_data(context));
    // A statement the session still holds would keep the client's sqlite3_close from closing.
    session->functions.release();
    forgetSessionUser(session->db);
    sqlite3_result_null(context);
}

// Repeats the logoff cleanup because a connection can close without orvan_logoff having been
// called. After a regular logoff it runs a second time, so release() has to tolerate that.
void destroySession(void* pointer) {
    auto* session = static_cast<ClientSession*>(pointer);
    session->functions.release();
    forgetSessionUser(session->db);
    delete session;
}

void run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot prepare the connection: ") + sqlite3_errmsg(db));
}

// SQLite calls destroy when the function is replaced, when the connection closes or when this
// registration fails. Only one registration may carry it, or the shared session would be deleted
// twice.
void define(sqlite3* db, const char* name, int arguments,
            void (*function)(sqlite3_context*, int, sqlite3_value**), ClientSession* session,
            void (*destroy)(void*)) {
    if (sqlite3_create_function_v2(db, name, arguments, SQLITE_UTF8, session, function, nullptr, nullptr,
                                   destroy) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the function ") + name);
}

} // namespace

void installServerSide(sqlite3* db) {
    const auto timeout = Settings::instance().integer("server", "busy_timeout_ms");
    // Codes now carry their detail, such as SQLITE_CONSTRAINT_UNIQUE for SQLITE_CONSTRAINT;
    // comparing with a primary code needs the low byte only.
    sqlite3_extended_result_codes(db, 1);
    // Values from 0 up to one hour are taken; a missing one or one outside that range gives 5000
    // ms.
    sqlite3_busy_timeout(db,
                         timeout && *timeout >= 0 && *timeout <= 3600000 ? static_cast<int>(*timeout) : 5000);
    // A misspelt "quoted" column must fail, never turn into a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    run(db, "PRAGMA foreign_keys=ON");
    run(db, "PRAGMA case_sensitive_like=ON");

    auto* session = new ClientSession{db, {}};
    // From here SQLite owns the session: it deletes it when the database closes, or at once when
    // this first registration fails.
    define(db, "orvan_logoff", 0, logoffFunction, session, destroySession);
    define(db, "orvan_logon", 2, logonFunction, session, nullptr);
    define(db, "orvan_set_role", 2, setRoleFunction, session, nullptr);
    registerEngineFunctions(db, &session->functions);
    // Modules register last, and SQLite lets a later definition of the same name and argument
    // count replace an earlier one. A module must leave orvan_logoff alone, since replacing it
    // destroys the session that the other functions still point to.
    for (const auto& module : registeredServerModules()) {
        if (module.registerFunctions)
            module.registerFunctions(db);
    }
}

} // namespace engine
