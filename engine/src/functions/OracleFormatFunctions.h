#pragma once

#include <sqlite3.h>

#include <string>

namespace engine {

struct NlsSettings;
struct SessionFunctionState;

// The session's NLS settings of a function registered with the session's state (the engine's
// defaults without one).
const NlsSettings& sessionNls(sqlite3_context* context);

// A value as Oracle converts it to text where no mask is given (||, TO_CHAR, LIKE, the text
// functions): a date through NLS_DATE_FORMAT, a number with NLS_NUMERIC_CHARACTERS' decimal
// character, a text as it reads.
std::string implicitText(sqlite3_value* value, const NlsSettings& nls);
// The same under the settings of the session of a function registered with its state.
std::string implicitText(sqlite3_context* context, sqlite3_value* value);

// The conversions that follow the session's NLS settings: TO_CHAR, TO_DATE and TO_NUMBER with and
// without masks, EXTRACT, the text operand of a comparison with a date or a number
// (orvan_nls_operand), the text a date is matched as by LIKE (orvan_like_operand), and orvan_set_nls, through
// which stored code sets them.
void registerOracleFormatFunctions(sqlite3* db, SessionFunctionState* state);

} // namespace engine
