#include "numbers/SqlNumbers.h"

#include "engine/Error.h"

#include "numbers/LongNumbers.h"
#include "numbers/SqlValues.h"

namespace engine::sqlnumbers {

std::optional<OracleNumber> storedNumber(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return OracleNumber::fromInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return numberOfDouble(sqlite3_value_double(value));
    default:
        return std::nullopt;
    }
}

OracleNumber numberOfDouble(double travelling) {
    if (LongNumbers* numbers = LongNumbers::ofRunningStep()) {
        if (auto digits = numbers->find(travelling))
            return *std::move(digits);
    }
    return OracleNumber::fromDouble(travelling);
}

OracleNumber numberArgument(sqlite3_value* value) {
    if (auto number = storedNumber(value))
        return *number;
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        if (auto number = OracleNumber::parse(sqlvalues::textView(value)))
            return *number;
    }
    throw Error(1722, "invalid number");
}

void resultNumber(sqlite3_context* context, const OracleNumber& number) {
    if (const auto whole = number.toInteger()) {
        sqlite3_result_int64(context, *whole);
    } else {
        // Past fifteen digits the nearest double: any form of our own for the digits would be a blob
        // to SQLite, sorted after every number and stored as bytes. The digits go beside it.
        double travelling = number.toDouble();
        if (!number.fitsDouble()) {
            if (LongNumbers* numbers = LongNumbers::ofRunningStep())
                travelling = numbers->remember(travelling, number);
        }
        sqlite3_result_double(context, travelling);
    }
}

} // namespace engine::sqlnumbers
