/*
 * Carries values between the engine's Value and SQLite's storage classes in both directions. On
 * the way in, valueFromSqlite restores types that SQLite lacks: text in the stored date form
 * becomes a DateTime, and numbers too long for a double become an ExactNumber. On the way out,
 * bindValue and setResult make the same choices by type and differ only in where long digits go,
 * the first into the caller's LongNumbers, the second through the function context.
 */
#include "sqlite/ValueConversion.h"

#include "engine/Error.h"

#include "numbers/OracleNumber.h"
#include "numbers/SqlNumbers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace engine {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWholeInteger(double number) {
    return std::trunc(number) == number && std::fabs(number) < 9.0e15;
}

// The caller has checked that the range holds digits; in "2024-03-15" position 5 with count 2
// gives 3.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Whole numbers up to 2^53 are exact in a double.
constexpr sqlite3_int64 maxExactDouble = sqlite3_int64{1} << 53;

// A number whose digits a double cannot hold: its exact form for SQLite, nullopt for other values.
std::optional<OracleNumber> exactNumberOf(const Value& value) {
    const auto* exact = value.exactNumber();
    if (!exact)
        return std::nullopt;
    auto number = OracleNumber::parse(exact->digits);
    // The digits are plain text inside the Value, so they are parsed again here and refused when
    // they form no number.
    if (!number)
        throw Error(1722, "invalid number " + exact->digits);
    return number;
}

Value typedText(const char* text, int length) {
    const std::string_view view(text, static_cast<std::size_t>(length));
    DateTime dateTime;
    // The cheap shape test comes first, so ordinary text skips the date parsing. Text that has the
    // shape but is no valid date stays text.
    if (isStoredDateTime(view) && parseStoredDateTime(view, dateTime))
        return Value(dateTime);
    return Value(std::string(view));
}
} // namespace

Value numberValue(const OracleNumber& number) {
    if (number.fitsDouble())
        return Value(number.toDouble());
    return Value(ExactNumber{number.plainText()});
}

Value integerValue(sqlite3_int64 whole) {
    // As a double 9007199254740993 would turn into 9007199254740992, so beyond 2^53 in either
    // direction the decision is left to numberValue.
    if (whole > maxExactDouble || whole < -maxExactDouble)
        return numberValue(OracleNumber::fromInteger(whole)); // a double would lose its units
    return Value(static_cast<double>(whole));
}

bool isStoredDateTime(std::string_view text) {
    if (text.size() != 19)
        return false;
    // A d stands for any digit; the other characters must match as they are.
    static constexpr char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < 19; ++i) {
        if (pattern[i] == 'd' ? !isDigit(text[i]) : text[i] != pattern[i])
            return false;
    }
    return true;
}

bool parseStoredDateTime(std::string_view text, DateTime& out) {
    const bool dateOnly = text.size() == 10;
    if (!dateOnly && !isStoredDateTime(text))
        return false;
    // The longer form has passed the shape test already; for a date alone these are the first
    // checks made on its characters.
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (i >= text.size() || !isDigit(text[i]))
            return false;
    }
    if (text[4] != '-' || text[7] != '-')
        return false;
    DateTime parsed{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2), 0, 0, 0};
    if (!dateOnly) {
        parsed.hour = digits(text, 11, 2);
        parsed.minute = digits(text, 14, 2);
        parsed.second = digits(text, 17, 2);
    }
    // The calendar check (months, leap days) stays with DateTime.
    const bool plausible = parsed.month >= 1 && parsed.month <= 12 && parsed.day >= 1 && parsed.day <= 28 &&
                           parsed.hour <= 23 && parsed.minute <= 59 && parsed.second <= 59;
    if (plausible) {
        out = parsed;
        return true;
    }
    return DateTime::parseIso(text, out);
}

Value valueFromSqlite(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return integerValue(sqlite3_value_int64(value));
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        // A double may stand for a longer number whose digits were set aside during the running
        // step. If a store exists and knows this double, the full digits win; otherwise the double
        // is the value.
        if (LongNumbers* numbers = LongNumbers::ofRunningStep()) {
            if (const auto digits = numbers->find(number))
                return numberValue(*digits);
        }
        return Value(number);
    }
    case SQLITE_TEXT:
        return typedText(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                         sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        // Blob bytes become text unchanged, without the test for a stored date.
        return Value(std::string(static_cast<const char*>(sqlite3_value_blob(value)),
                                 static_cast<std::size_t>(sqlite3_value_bytes(value))));
    default:
        return Value();
    }
}

void bindValue(sqlite3_stmt* statement, int index, const Value& value, LongNumbers& numbers) {
    switch (value.type()) {
    case Value::Type::Null:
        sqlite3_bind_null(statement, index);
        break;
    case Value::Type::Number: {
        if (const auto exact = exactNumberOf(value)) {
            // A long number that is whole and fits 64 bits goes in as an integer, so
            // 9007199254740993 keeps its last digit and still compares with integer keys.
            if (const auto whole = exact->toInteger()) {
                sqlite3_bind_int64(statement, index, *whole);
            } else {
                // As a step hands such a number on: a double, its digits kept beside it.
                const double nearest = exact->toDouble();
                // The double to bind is the one remember() returns, not nearest, because the
                // digits are found again by the double that SQLite hands back.
                sqlite3_bind_double(statement, index,
                                    exact->fitsDouble() ? nearest : numbers.remember(nearest, *exact));
            }
            break;
        }
        const double number = value.number();
        if (isWholeInteger(number))
            sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(number));
        else
            sqlite3_bind_double(statement, index, number);
        break;
    }
    // SQLite stores no mark that this was text, so a string such as "2024-01-02 03:04:05" is read
    // back as a DateTime.
    case Value::Type::Text: {
        const std::string text = value.text();
        if (text.empty())
            sqlite3_bind_null(statement, index);
        else
            sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Type::DateTime: {
        const std::string text = value.dateTime().toIso();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is gone
        // before the statement is stepped.
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void setResult(sqlite3_context* context, const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
        sqlite3_result_null(context);
        break;
    case Value::Type::Number: {
        if (const auto exact = exactNumberOf(value)) {
            // There is no LongNumbers parameter here; the context is all that resultNumber gets
            // besides the number.
            sqlnumbers::resultNumber(context, *exact);
            break;
        }
        const double number = value.number();
        // The same test as in bindValue, and the two must change together, or a function's result
        // and a bound value of the same number would get different storage types.
        if (isWholeInteger(number))
            sqlite3_result_int64(context, static_cast<sqlite3_int64>(number));
        else
            sqlite3_result_double(context, number);
        break;
    }
    case Value::Type::Text: {
        const std::string text = value.text();
        if (text.empty())
            sqlite3_result_null(context);
        else
            sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Type::DateTime: {
        const std::string text = value.dateTime().toIso();
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace engine
