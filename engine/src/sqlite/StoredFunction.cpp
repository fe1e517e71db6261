/*
 * Makes C++ callables available as SQL functions and passes NLS settings to the session through
 * SQL. Each callable is moved to the heap as the user data of its registration, and one shared
 * callback converts the arguments, runs it and converts the result. Failures leave the callback as
 * SQL error text that encodeStoredError builds from a code and a message.
 */
#include "engine/StoredFunction.h"

#include "engine/Error.h"

#include "sqlite/ValueConversion.h"

#include <sqlite3.h>

namespace engine {

namespace {
void callStoredFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* function = static_cast<StoredFunction*>(sqlite3_user_data(context));
    std::vector<Value> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(valueFromSqlite(argv[i]));
    try {
        // Setting the result belongs inside the try as well, since setResult throws when an exact
        // number's digits do not parse.
        setResult(context, (*function)(sqlite3_context_db_handle(context), arguments));
    } catch (const Error& error) {
        // An Error keeps its own code, while other standard exceptions are reported under 6512.
        // SQLite copies the message, so the temporary string may go.
        sqlite3_result_error(context, encodeStoredError(error.code(), error.text()).c_str(), -1);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, encodeStoredError(6512, error.what()).c_str(), -1);
    }
}

void destroyStoredFunction(void* function) {
    delete static_cast<StoredFunction*>(function);
}
} // namespace

// The return value copies the text before the temporary Error that owns it is destroyed.
std::string encodeStoredError(int code, const std::string& text) {
    return Error(code, text).what();
}

void registerStoredFunction(sqlite3* db, const std::string& sqlName, int argumentCount,
                            StoredFunction function) {
    // SQLite owns the function from here on, and destroys it itself when registering fails.
    auto* owned = new StoredFunction(std::move(function));
    // An argumentCount of -1 lets the function take any number of arguments. It is not marked
    // deterministic, so SQLite does not reduce calls with constant arguments to a single one.
    const int rc = sqlite3_create_function_v2(db, sqlName.c_str(), argumentCount, SQLITE_UTF8, owned,
                                              callStoredFunction, nullptr, nullptr, destroyStoredFunction);
    if (rc != SQLITE_OK)
        throw Error(Error::Internal, "cannot register the stored function " + sqlName);
}

// Needs orvan_set_nls to be registered on db already; without it the prepare fails with an
// Internal error.
void setSessionNls(sqlite3* db, const std::string& dateFormat, const std::string& numericCharacters,
                   const std::string& dateLanguage) {
    // The settings live with the session's SQL functions; orvan_set_nls reaches them.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT orvan_set_nls(?1, ?2, ?3)", -1, &statement, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot set the NLS parameters: ") + sqlite3_errmsg(db));
    sqlite3_bind_text(statement, 1, dateFormat.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, numericCharacters.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, dateLanguage.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    // The message is read before the finalize because later SQLite calls may overwrite it. A
    // successful SELECT yields one row, so any other code means that the settings were not
    // accepted.
    const std::string message = rc == SQLITE_ROW ? std::string() : sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        throw Error(12705, "cannot set the NLS parameters: " + message);
}

} // namespace engine
