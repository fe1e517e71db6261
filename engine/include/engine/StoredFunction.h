#pragma once

#include "engine/Export.h"
#include "engine/Value.h"

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// Stored code of a server module as a C++ function on typed values. An engine::Error it throws
// reaches the caller of the statement unchanged (code and text), as a RAISE_APPLICATION_ERROR of
// stored code would; any other exception arrives as ORA-06512 with its text. A text result that is
// empty is NULL, as Oracle has it. argumentCount -1 accepts any number of arguments.
using StoredFunction = std::function<Value(sqlite3* db, const std::vector<Value>& arguments)>;

ENGINE_EXPORT void registerStoredFunction(sqlite3* db, const std::string& sqlName, int argumentCount,
                                          StoredFunction function);

// The message a SQLite user function sets so that the engine raises engine::Error(code, text).
ENGINE_EXPORT std::string encodeStoredError(int code, const std::string& text);

} // namespace engine
