/*
 * Lets SQL statements in SQLite call C++ functions held as StoredFunction objects. Registering
 * hands SQLite a heap copy as user data; each SQL call fetches it back, converts the arguments to
 * Value, runs it and converts the result. SQLite runs the destroy callback when it drops the
 * registration.
 */
#include "engine/StoredFunction.h"

#include "engine/Error.h"

#include "ValueConversion.h"

namespace engine {

namespace {
void callStoredFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* function = static_cast<StoredFunction*>(sqlite3_user_data(context));
    std::vector<Value> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(valueFromSqlite(argv[i]));
    // No exception may unwind through SQLite's C frames, so both handlers turn theirs into an SQL
    // error. SQLite copies the message, so the temporary string may die.
    try {
        setResult(context, (*function)(sqlite3_context_db_handle(context), arguments));
    } catch (const Error& error) {
        sqlite3_result_error(context, encodeStoredError(error.code(), error.text()).c_str(), -1);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, encodeStoredError(6512, error.what()).c_str(), -1);
    }
}

void destroyStoredFunction(void* function) {
    delete static_cast<StoredFunction*>(function);
}
} // namespace

// Error puts the code in front: 1722 with "invalid number" gives "ORA-01722: invalid number".
std::string encodeStoredError(int code, const std::string& text) {
    return Error(code, text).what();
}

void registerStoredFunction(sqlite3* db, const std::string& sqlName, int argumentCount,
                            StoredFunction function) {
    // SQLite owns the function from here on, and destroys it itself when registering fails.
    auto* owned = new StoredFunction(std::move(function));
    const int rc = sqlite3_create_function_v2(db, sqlName.c_str(), argumentCount, SQLITE_UTF8, owned,
                                              callStoredFunction, nullptr, nullptr, destroyStoredFunction);
    if (rc != SQLITE_OK)
        throw Error(Error::Internal, "cannot register the stored function " + sqlName);
}

} // namespace engine
