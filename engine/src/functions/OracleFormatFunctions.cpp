#include "functions/OracleFormatFunctions.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "functions/SqlFunctions.h"
#include "nls/DateFormats.h"
#include "nls/NlsFormats.h"
#include "numbers/NumberText.h"
#include "numbers/SqlNumbers.h"
#include "numbers/SqlValues.h"
#include "sqlite/ServerModules.h"
#include "sqlite/ValueConversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace engine {

namespace {
using namespace sqlvalues;

// A date as the engine stores it ("YYYY-MM-DD HH:MM:SS", or a date alone).
// Read in SQLite's own buffer: LIKE asks this of every row's text, most of them no date.
std::optional<DateTime> storedDate(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    DateTime date;
    if (parseStoredDateTime(textView(value), date))
        return date;
    return std::nullopt;
}

const NlsSettings& nlsOf(sqlite3_context* context) {
    return sessionNls(context);
}

void resultDate(sqlite3_context* context, const DateTime& date) {
    resultText(context, date.toIso());
}

// TO_CHAR(value [, mask]): dates and numbers through the mask; without one, a date through
// NLS_DATE_FORMAT and anything else as its text.
void toCharFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(context);
            return;
        }
        if (argc == 1) {
            resultText(context, implicitText(argv[0], nlsOf(context)));
            return;
        }
        const std::string mask = textOf(argv[1]);
        if (const auto date = storedDate(argv[0])) {
            resultText(context, formatDate(*date, mask, nlsOf(context)));
            return;
        }
        const auto number =
            isNumeric(argv[0]) ? sqlnumbers::storedNumber(argv[0]) : OracleNumber::parse(textOf(argv[0]));
        if (!number)
            throw Error(1722, "invalid number");
        resultText(context, formatNumber(*number, mask, nlsOf(context)));
    });
}

// TO_DATE(text [, mask]): without a mask the session's NLS_DATE_FORMAT reads it; a date stays itself.
void toDateFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(context);
            return;
        }
        if (const auto date = storedDate(argv[0])) {
            resultDate(context, *date);
            return;
        }
        const std::string mask = argc > 1 ? textOf(argv[1]) : nlsOf(context).dateFormat;
        resultDate(context, parseDate(textOf(argv[0]), mask, nlsOf(context), serverNow));
    });
}

// CAST(value AS DATE): a text through NLS_DATE_FORMAT, as TO_DATE without a mask; a number is no date.
void castDateFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (isNumeric(argv[0])) {
        sqlite3_result_error(context, Error(932, "inconsistent datatypes: expected DATE got NUMBER").what(),
                             -1);
        return;
    }
    toDateFunction(context, argc, argv);
}

// CAST(value AS VARCHAR2(n) | CHAR(n) ...): the value's text as Oracle writes it without a mask;
// longer than n (bytes, or characters for 'C') is ORA-25137, CHAR pads to n.
void castTextFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(context);
            return;
        }
        std::string text = implicitText(argv[0], nlsOf(context));
        const long long limit = sqlite3_value_int64(argv[1]);
        const bool characters = textOf(argv[2]) == "C";
        const auto length = characters ? characterCount(text) : static_cast<long long>(text.size());
        if (length > limit)
            throw Error(25137, "Data value out of range");
        if (sqlite3_value_int(argv[3]))
            text.append(static_cast<std::size_t>(limit - length), ' ');
        resultText(context, text);
    });
}

// TO_NUMBER(text [, mask]): without a mask the session's decimal character separates the fraction.
void toNumberFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(context);
            return;
        }
        if (isNumeric(argv[0])) {
            sqlite3_result_value(context, argv[0]);
            return;
        }
        const std::string text = textOf(argv[0]);
        if (argc > 1) {
            sqlnumbers::resultNumber(context, parseNumber(text, textOf(argv[1]), nlsOf(context)));
            return;
        }
        const auto number = parseNlsNumber(text, nlsOf(context));
        if (!number)
            throw Error(1722, "invalid number");
        sqlnumbers::resultNumber(context, *number);
    });
}

// orvan_extract('YEAR' | 'MONTH' | 'DAY', date): the adapter only passes these three fields.
void extractFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[1])) {
            sqlite3_result_null(context);
            return;
        }
        const auto date = storedDate(argv[1]);
        if (!date)
            throw Error(30076, "invalid extract field for extract source");
        const std::string field = textOf(argv[0]);
        sqlite3_result_int(context, field == "YEAR"    ? date->year
                                    : field == "MONTH" ? date->month
                                                       : date->day);
    });
}

// orvan_nls_operand(compared, text): the text literal of a comparison converted as Oracle converts it
// for the value it is compared with: a date through NLS_DATE_FORMAT, a number through
// NLS_NUMERIC_CHARACTERS; against a text (or a date already in its stored form) it stays as written.
void nlsOperandFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        const std::string text = textOf(argv[1]);
        if (isNumeric(argv[0])) {
            const auto number = parseNlsNumber(text, nlsOf(context));
            if (!number)
                throw Error(1722, "invalid number");
            sqlnumbers::resultNumber(context, *number);
            return;
        }
        DateTime date;
        if (storedDate(argv[0]) && !parseStoredDateTime(text, date)) {
            const std::string converted =
                parseDate(text, nlsOf(context).dateFormat, nlsOf(context), serverNow).toIso();
            // A date column holding days alone compares with the day in the same form.
            const bool dayAlone = sqlite3_value_bytes(argv[0]) == 10 && converted.ends_with(" 00:00:00");
            resultText(context, dayAlone ? converted.substr(0, 10) : converted);
            return;
        }
        sqlite3_result_value(context, argv[1]);
    });
}

// orvan_like_operand(value): what LIKE matches: Oracle converts a date or a number with a fraction to
// text under the session's NLS settings before matching it (SQLite would write 0.5 for .5, and the
// decimal point whatever the session's); a text and a whole number are matched as they are.
void likeOperandFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT || storedDate(argv[0]))
            resultText(context, implicitText(argv[0], nlsOf(context)));
        else
            sqlite3_result_value(context, argv[0]);
    });
}

// orvan_set_nls(date_format, numeric_characters, date_language), as ALTER SESSION SET would.
void setNlsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        NlsSettings nls;
        nls.dateFormat = textOf(argv[0]);
        formatDate(DateTime{2000, 1, 1, 0, 0, 0}, nls.dateFormat, nls); // refuses a mask it cannot use
        const std::string numeric = textOf(argv[1]);
        if (numeric.size() != 2 || numeric[0] == numeric[1] ||
            std::isdigit(static_cast<unsigned char>(numeric[0])) ||
            std::isdigit(static_cast<unsigned char>(numeric[1])))
            throw Error(12705, "invalid NLS_NUMERIC_CHARACTERS: " + numeric);
        nls.decimal = numeric[0];
        nls.group = numeric[1];
        const std::string language = upperUtf8(textOf(argv[2]));
        if (language != "AMERICAN" && language != "BRAZILIAN PORTUGUESE")
            throw Error(12705, "NLS_DATE_LANGUAGE " + language + " is not supported by the Oracle adapter");
        nls.portugueseMonths = language == "BRAZILIAN PORTUGUESE";
        auto* state = static_cast<SessionFunctionState*>(sqlite3_user_data(context));
        if (!state)
            throw Error(12705, "NLS parameters need a session of the engine");
        state->nls = nls;
        sqlite3_result_null(context);
    });
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

void define(sqlite3* db, const char* name, int argc, Function function, SessionFunctionState* state,
            bool deterministic = true) {
    // Deterministic only within a session: the results follow its NLS settings.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, name, argc, flags, state, function, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}
} // namespace

const NlsSettings& sessionNls(sqlite3_context* context) {
    // A database without a session (the functions loaded on their own) keeps the engine's defaults.
    static const NlsSettings defaults;
    const auto* state = static_cast<SessionFunctionState*>(sqlite3_user_data(context));
    return state ? state->nls : defaults;
}

std::string implicitText(sqlite3_value* value, const NlsSettings& nls) {
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const std::string_view text = textView(value);
        DateTime date;
        if (parseStoredDateTime(text, date))
            return formatDate(date, nls.dateFormat, nls);
        return std::string(text);
    }
    std::string text = textOf(value);
    if (sqlite3_value_type(value) == SQLITE_FLOAT && nls.decimal != '.')
        std::replace(text.begin(), text.end(), '.', nls.decimal);
    return text;
}

std::string implicitText(sqlite3_context* context, sqlite3_value* value) {
    return implicitText(value, sessionNls(context));
}

void registerOracleFormatFunctions(sqlite3* db, SessionFunctionState* state) {
    for (const int argc : {1, 2}) {
        define(db, "to_char", argc, toCharFunction, state);
        define(db, "to_date", argc, toDateFunction, state);
        define(db, "to_number", argc, toNumberFunction, state);
    }
    define(db, "orvan_extract", 2, extractFunction, state);
    define(db, "orvan_nls_operand", 2, nlsOperandFunction, state);
    define(db, "orvan_like_operand", 1, likeOperandFunction, state);
    define(db, "orvan_cast_date", 1, castDateFunction, state);
    define(db, "orvan_cast_text", 4, castTextFunction, state);
    define(db, "orvan_set_nls", 3, setNlsFunction, state, false);
}

} // namespace engine
