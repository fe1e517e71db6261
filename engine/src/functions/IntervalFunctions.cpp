/*
 * Gives SQLite an interval value, which it has no type for, by carrying it as a tagged blob that
 * holds a count of months or of seconds. The SQL functions here build such blobs from a literal's
 * text or from a number; intervalOf recognises and decodes them, and addInterval applies the
 * result to a date. Timestamps get no type of their own either: they become the same ISO text as
 * dates. Since everything is counted in whole seconds, a fraction of a second is refused rather
 * than dropped.
 */
#include "functions/IntervalFunctions.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "functions/OracleFormatFunctions.h"
#include "nls/DateFormats.h"
#include "numbers/SqlValues.h"
#include "sqlite/ServerModules.h"
#include "sqlite/ValueConversion.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

namespace {
using namespace sqlvalues;

// Written by resultInterval and checked by intervalOf, which takes a blob without it for something
// other than an interval.
constexpr char intervalTag[] = "orvan-interval:";

[[noreturn]] void refused(const std::string& construct) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: " + construct + " is not supported by the Oracle adapter");
}

// The tag is followed by M for months or S for seconds and the signed amount: 1 year and 2 months
// become orvan-interval:M14. SQLite must copy the bytes (SQLITE_TRANSIENT) because the string ends
// with this function.
void resultInterval(sqlite3_context* context, const Interval& interval) {
    const std::string blob =
        intervalTag + std::string(interval.yearToMonth ? "M" : "S") + std::to_string(interval.amount);
    sqlite3_result_blob(context, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

// The fields of an interval, largest first, and what stands between each and the next.
enum Field { Year, Month, Day, Hour, Minute, Second };
// This array and the ones below are indexed by Field, so their entries must keep its order.
constexpr std::array<const char*, 6> fieldNames = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
constexpr std::array<long long, 6> fieldUnits = {12, 1, 86400, 3600, 60, 1}; // in months or seconds
// YEAR and DAY can only lead, since months and seconds never mix in one interval, so their zeros
// are not read as limits.
constexpr std::array<int, 6> fieldLimits = {0, 11, 0, 23, 59, 59};           // below the leading field
constexpr std::array<int, 6> fieldErrors = {1873, 1843, 1873, 1850, 1851, 1852};
constexpr std::array<char, 6> separatorBefore = {'\0', '-', '\0', ' ', ':', ':'};

int fieldNamed(const std::string& name) {
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        if (name == fieldNames[i])
            return static_cast<int>(i);
    }
    throw Error(1867, "the interval is invalid (" + name + ")");
}

[[noreturn]] void invalidInterval() {
    throw Error(1867, "the interval is invalid");
}

// INTERVAL 'text' LEADING [(precision)] [TO TRAILING]: the literal's text read field by field.
Interval readInterval(const std::string& text, const std::string& qualifier, long long precision) {
    const auto to = qualifier.find(" TO ");
    // Without a TO, the end position is npos and substr takes the whole qualifier; the single
    // field is then both leading and trailing.
    const int leading = fieldNamed(qualifier.substr(0, to));
    const int trailing = to == std::string::npos ? leading : fieldNamed(qualifier.substr(to + 4));
    // The fields must run from larger to smaller and stay within one group, YEAR and MONTH or DAY
    // to SECOND, because a month has no fixed number of seconds.
    if (trailing < leading || (leading <= Month) != (trailing <= Month))
        invalidInterval();
    std::size_t at = 0;
    bool negative = false;
    // One sign at the front applies to the whole interval, so '-1-2' YEAR TO MONTH is -14 months.
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long amount = 0;
    // Each field adds its value times its unit: '1 02:03:04' DAY TO SECOND is 86400 + 7200 + 180 +
    // 4 = 93784 seconds.
    for (int field = leading; field <= trailing; ++field) {
        if (field != leading) {
            if (at >= text.size() || text[at] != separatorBefore[static_cast<std::size_t>(field)])
                invalidInterval();
            ++at;
        }
        const std::size_t start = at;
        long long value = 0;
        // At most ten digits are read, so value and its product with the unit fit in a long long;
        // an eleventh digit then fails as a wrong separator or as text left over.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 10)
            value = value * 10 + (text[at++] - '0');
        if (at == start)
            invalidInterval();
        const auto index = static_cast<std::size_t>(field);
        // The precision limits the number of digits: 100 has three and does not fit DAY(2).
        if (field == leading && static_cast<long long>(at - start) > precision)
            throw Error(1873, "the leading precision of the interval is too small");
        if (field != leading && value > fieldLimits[index])
            throw Error(fieldErrors[index],
                        std::string("the ") + fieldNames[index] + " of the interval is out of range");
        if (field == Second && at < text.size() && text[at] == '.') {
            const std::size_t fraction = ++at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                ++at;
            // Zeros after the point are accepted and change nothing; a digit other than 0 among
            // them is refused, so 4.00 passes and 4.25 does not.
            if (text.find_first_not_of('0', fraction) < at)
                refused("an INTERVAL with fractions of a second");
        }
        amount += value * fieldUnits[index];
    }
    // Anything left after the trailing field makes the literal invalid.
    if (at != text.size())
        invalidInterval();
    return {leading <= Month, negative ? -amount : amount};
}

// orvan_interval(text, qualifier, leading precision)
void intervalFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(context);
        resultInterval(context, readInterval(textOf(argv[0]), textOf(argv[1]), sqlite3_value_int64(argv[2])));
    });
}

// NUMTODSINTERVAL(n, 'DAY' | 'HOUR' | 'MINUTE' | 'SECOND') and NUMTOYMINTERVAL(n, 'YEAR' | 'MONTH').
template <bool yearToMonth>
void numberToIntervalFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        // Tested before the unit name, so a NULL in either argument gives NULL and no error.
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(context);
        const std::string unit = upperUtf8(textOf(argv[1]));
        const bool known = yearToMonth
                               ? (unit == "YEAR" || unit == "MONTH")
                               : (unit == "DAY" || unit == "HOUR" || unit == "MINUTE" || unit == "SECOND");
        if (!known)
            throw Error(1760, "illegal argument for function (" + unit + ")");
        if (!isNumeric(argv[0]))
            throw Error(1722, "invalid number");
        // The unit was checked above, so fieldNamed finds it. 1.5 with DAY gives 129600 seconds,
        // 1.5 with YEAR gives 18 months.
        const double amount = sqlite3_value_double(argv[0]) *
                              static_cast<double>(fieldUnits[static_cast<std::size_t>(fieldNamed(unit))]);
        const double whole = std::round(amount);
        // The small tolerance lets through amounts that miss a whole number only by floating-point
        // error, while half a second is refused.
        if (std::fabs(amount - whole) > 1e-6)
            refused(yearToMonth ? "NUMTOYMINTERVAL giving a fraction of a month"
                                : "NUMTODSINTERVAL giving fractions of a second");
        resultInterval(context, {yearToMonth, static_cast<long long>(whole)});
    });
}

// orvan_timestamp('YYYY-MM-DD HH24:MI:SS[.fff]'): a TIMESTAMP literal, kept as a date.
void timestampFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        std::string text = textOf(argv[0]);
        if (const auto point = text.find('.'); point != std::string::npos) {
            // A fraction made only of zeros is cut off; any other character after the point
            // refuses the literal.
            if (text.find_first_not_of('0', point + 1) != std::string::npos)
                refused("a TIMESTAMP with fractions of a second");
            text.resize(point);
        }
        DateTime date;
        // Sixteen characters reach as far as the minutes, so a text that stops after the day, with
        // ten, is refused.
        if (!DateTime::parseIso(text, date) || text.size() < 16)
            throw Error(1861, "literal does not match format string");
        resultText(context, date.toIso());
    });
}

// TO_TIMESTAMP(text, mask): NLS_TIMESTAMP_FORMAT is not kept, so a mask is needed; FF is refused
// by the mask.
void toTimestampFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        // The form with one argument is registered too, so that it ends in this message instead of
        // SQLite's complaint about the argument count.
        if (argc < 2)
            refused("TO_TIMESTAMP without a mask");
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(context);
        const NlsSettings& nls = sessionNls(context);
        resultText(context, parseDate(textOf(argv[0]), textOf(argv[1]), nls, serverNow).toIso());
    });
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// The state goes to SQLite as the function's user data with no destructor, so it stays the
// caller's and must outlive the registered functions.
void define(sqlite3* db, const char* name, int argc, Function function, SessionFunctionState* state) {
    if (sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state, function,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}
} // namespace

// Gives nothing for any value that is not a tagged blob, so callers can use it to test whether an
// operand is an interval.
std::optional<Interval> intervalOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_BLOB)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    const std::size_t tag = std::strlen(intervalTag);
    // The length is checked first, so the comparison stays within the blob and there is at least
    // one character after the M or S.
    if (size <= tag + 1 || std::memcmp(bytes, intervalTag, tag) != 0)
        return std::nullopt;
    return Interval{bytes[tag] == 'M', std::stoll(std::string(bytes + tag + 1, size - tag - 1))};
}

DateTime addInterval(const DateTime& date, const Interval& interval, bool subtract) {
    const long long amount = subtract ? -interval.amount : interval.amount;
    if (!interval.yearToMonth) {
        const double days = date.toDays() + static_cast<double>(amount) / 86400.0;
        return DateTime::fromDays(days);
    }
    // Months are counted from year 0 with January as 0, so that carrying is plain division:
    // January 2024 plus 1 is 24289, which gives year 2024 and remainder 1, February.
    const long long months = date.year * 12LL + (date.month - 1) + amount;
    DateTime result = date;
    result.year = static_cast<int>(months / 12);
    result.month = static_cast<int>(months % 12) + 1;
    if (result.year < 1 || result.year > 9999)
        throw Error(1841, "(full) year must be between -4713 and +9999, and not be 0");
    // The day is not moved back to the month's end: 31 January plus one month raises ORA-01839.
    // The time of day is kept as it was.
    if (result.day > daysInMonth(result.year, result.month))
        throw Error(1839, "date not valid for month specified");
    return result;
}

// Both NUMTO functions share one template, whose flag chooses the unit names allowed and the kind
// of interval produced.
void registerIntervalFunctions(sqlite3* db, SessionFunctionState* state) {
    define(db, "orvan_interval", 3, intervalFunction, state);
    define(db, "numtodsinterval", 2, numberToIntervalFunction<false>, state);
    define(db, "numtoyminterval", 2, numberToIntervalFunction<true>, state);
    define(db, "orvan_timestamp", 1, timestampFunction, state);
    define(db, "to_timestamp", 1, toTimestampFunction, state);
    define(db, "to_timestamp", 2, toTimestampFunction, state);
}

} // namespace engine
