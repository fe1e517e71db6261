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

// Sets the session's NLS_DATE_FORMAT, NLS_NUMERIC_CHARACTERS (decimal, then group character) and
// NLS_DATE_LANGUAGE ("AMERICAN" or "BRAZILIAN PORTUGUESE"), as ALTER SESSION SET would: TO_CHAR,
// TO_DATE, TO_NUMBER and the comparison of a date or number with a text follow them. For stored code
// such as a SET_NLS_PARAMETERS procedure; throws engine::Error for settings the engine cannot use.
ENGINE_EXPORT void setSessionNls(sqlite3* db, const std::string& dateFormat,
                                 const std::string& numericCharacters, const std::string& dateLanguage);

// The message a SQLite user function sets so that the engine raises engine::Error(code, text).
ENGINE_EXPORT std::string encodeStoredError(int code, const std::string& text);

} // namespace engine
