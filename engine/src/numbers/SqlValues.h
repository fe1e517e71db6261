#pragma once

#include "engine/Error.h"

#include "numbers/LongNumbers.h"
#include "numbers/NumberText.h"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <string_view>

namespace engine::sqlvalues {

// Errors leave a function as an encoded Oracle message that the engine turns back into an Error.
template <typename Body> void guarded(sqlite3_context* context, Body body) {
    try {
        body();
    } catch (const Error& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, Error(Error::Internal, error.what()).what(), -1);
    }
}

inline bool isNull(sqlite3_value* value) {
    return sqlite3_value_type(value) == SQLITE_NULL;
}

inline bool isNumeric(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A text value in SQLite's own buffer, valid until the value changes; empty for NULL.
inline std::string_view textView(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string_view();
}

// A value as Oracle converts it to text: numbers the TO_CHAR way.
inline std::string textOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(value)); // all its digits, not a double's fifteen
    if (isNumeric(value)) {
        const double number = sqlite3_value_double(value);
        if (LongNumbers* numbers = LongNumbers::ofRunningStep()) {
            if (const auto digits = numbers->find(number))
                return digits->oracleText();
        }
        return oracleNumberText(number);
    }
    return std::string(textView(value));
}

inline void resultText(sqlite3_context* context, const std::string& text) {
    if (text.empty())
        sqlite3_result_null(context); // Oracle keeps no empty strings
    else
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

inline void resultNumber(sqlite3_context* context, double number) {
    if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(number));
    else
        sqlite3_result_double(context, number);
}

} // namespace engine::sqlvalues
