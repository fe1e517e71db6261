#include "functions/SqlFunctions.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "functions/AggregateFunctions.h"
#include "functions/ChainPart.h"
#include "functions/DateRounding.h"
#include "functions/IntervalFunctions.h"
#include "functions/NumberFunctions.h"
#include "functions/OracleByteFunctions.h"
#include "functions/OracleFormatFunctions.h"
#include "functions/OracleTextFunctions.h"
#include "functions/RowFunctions.h"
#include "nls/DateFormats.h"
#include "nls/NlsFormats.h"
#include "numbers/NumberText.h"
#include "numbers/OracleNumber.h"
#include "numbers/ShortDecimal.h"
#include "numbers/SqlNumbers.h"
#include "numbers/SqlValues.h"
#include "sqlite/ServerModules.h"
#include "sqlite/ValueConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace {
using namespace sqlvalues;

double numberOf(sqlite3_value* value) {
    if (isNumeric(value))
        return sqlite3_value_double(value);
    const std::string text = textOf(value);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        throw Error(1722, "invalid number");
    return number;
}

std::optional<DateTime> dateOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    DateTime parsed;
    if (DateTime::parseIso(textOf(value), parsed))
        return parsed;
    return std::nullopt;
}

void resultDate(sqlite3_context* context, const DateTime& value) {
    resultText(context, value.toIso());
}

// Byte offsets of the UTF-8 characters of a text, plus its end.
std::vector<std::size_t> characterOffsets(const std::string& text) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            offsets.push_back(i);
    }
    offsets.push_back(text.size());
    return offsets;
}

// The byte offset `characters` UTF-8 characters after the character starting at byte `at`.
std::size_t advanceCharacters(std::string_view text, std::size_t at, long long characters) {
    for (; characters > 0 && at < text.size(); --characters) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

void sysdateFunction(sqlite3_context* context, int, sqlite3_value**) {
    guarded(context, [&] { resultDate(context, serverNow()); });
}

void userFunction(sqlite3_context* context, int, sqlite3_value**) {
    const auto* state = static_cast<SessionFunctionState*>(sqlite3_user_data(context));
    resultText(context, state->user);
}

// SUBSTR(text, start [, length]): start 0 counts as 1, a negative start counts from the end, and a
// result outside the text is NULL. Like the other text functions it reads a date or a number as
// Oracle converts it to text: SUBSTR(DATA, 4) of 05/01/2024 is 01/2024 under Brazil's settings, not a
// piece of the stored form.
void substrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(context);
            return;
        }
        const std::string text = implicitText(context, argv[0]);
        const long long length = characterCount(text);
        long long start = static_cast<long long>(std::trunc(numberOf(argv[1])));
        if (start == 0)
            start = 1;
        if (start < 0)
            start = length + start + 1;
        if (start < 1 || start > length) {
            sqlite3_result_null(context);
            return;
        }
        long long count = length - start + 1;
        if (argc > 2) {
            const double wanted = std::trunc(numberOf(argv[2]));
            if (wanted < 1) {
                sqlite3_result_null(context);
                return;
            }
            count = std::min<long long>(count, static_cast<long long>(wanted));
        }
        const std::size_t from = advanceCharacters(text, 0, start - 1);
        const std::size_t to = advanceCharacters(text, from, count);
        resultText(context, text.substr(from, to - from));
    });
}

// The || operator and CONCAT: a NULL operand adds nothing; only all-NULL operands give NULL. Dates
// are written as NLS_DATE_FORMAT says.
void concatFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        std::string joined;
        for (sqlite3_value* operand : ChainOperands(argc, argv)) {
            if (!isNull(operand))
                joined += implicitText(context, operand);
        }
        resultText(context, joined);
    });
}

// The places of ROUND and TRUNC: Oracle drops their fraction.
long long wholePlaces(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    const auto places = sqlnumbers::numberArgument(value).truncated(0).toInteger();
    if (!places)
        throw Error(1426, "numeric overflow");
    return *places;
}

// A number of more digits than its double holds, rounded or truncated where the double lies far from
// the edge between two results (a half for ROUND, a whole step for TRUNC): the double's own digits
// give the same result as the number's forty. A price divided and rounded at once, as screens do,
// needs no digit string this way.
std::optional<ShortDecimal> cutFarFromTheEdge(sqlite3_value* value, long long places, bool roundUp) {
    static const double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (sqlite3_value_type(value) != SQLITE_FLOAT || places < 0 || places > 15)
        return std::nullopt;
    const double number = sqlite3_value_double(value);
    const LongNumbers* numbers = LongNumbers::ofRunningStep();
    if (!numbers || !numbers->holds(number))
        return std::nullopt;
    const double scaled = std::fabs(number * powersOfTen[places]);
    if (!(scaled < 0x1p52))
        return std::nullopt;
    // The double lies within seventeen ulps of the number (its nearest, or a free one up to sixteen
    // beside it), and scaling adds one rounding more: some four thousand ulps from the edge, both lie
    // on the same side of it.
    const double fraction = scaled - std::trunc(scaled);
    const double distance = roundUp ? std::fabs(fraction - 0.5) : std::min(fraction, 1 - fraction);
    if (distance <= scaled * 0x1p-40 + 0x1p-60)
        return std::nullopt;
    auto decimal = ShortDecimal::fromDouble(number);
    if (!decimal || !decimal->cut(places, roundUp))
        return std::nullopt;
    return decimal;
}

// ROUND (roundUp) or TRUNC of a number at its places, which default to 0.
void resultCut(sqlite3_context* context, int argc, sqlite3_value** argv, bool roundUp) {
    const long long places = argc > 1 ? wholePlaces(argv[1]) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_value(context, argv[0]);
    } else if (const auto cut = cutFarFromTheEdge(argv[0], places, roundUp)) {
        cut->result(context);
    } else if (auto shortValue = ShortDecimal::of(argv[0]); shortValue && shortValue->cut(places, roundUp)) {
        shortValue->result(context);
    } else {
        const OracleNumber number = sqlnumbers::numberArgument(argv[0]);
        sqlnumbers::resultNumber(context, roundUp ? number.rounded(places) : number.truncated(places));
    }
}

void truncFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(context);
            return;
        }
        if (const auto date = dateOf(argv[0])) {
            resultDate(context, truncatedDate(*date, argc > 1 ? textOf(argv[1]) : std::string()));
            return;
        }
        resultCut(context, argc, argv, false);
    });
}

void roundFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(context);
            return;
        }
        if (const auto date = dateOf(argv[0])) {
            resultDate(context, roundedDate(*date, argc > 1 ? textOf(argv[1]) : std::string()));
            return;
        }
        resultCut(context, argc, argv, true);
    });
}

// LENGTH in characters; a number counts the characters of its text as Oracle writes it (.5 is 2,
// 1E20 is 21), where SQLite's own would count 0.5 and 1.0e+20.
void lengthFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(textOf(argv[0]).size()));
        return;
    case SQLITE_BLOB:
        sqlite3_result_int(context, sqlite3_value_bytes(argv[0]));
        return;
    default:
        sqlite3_result_int64(context, characterCount(implicitText(context, argv[0])));
    }
}

void upperFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        resultText(context, upperUtf8(implicitText(context, argv[0])));
}

void lowerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        resultText(context, lowerUtf8(implicitText(context, argv[0])));
}

enum class TrimSide { Left = 1, Right = 2, Both = 3 };

// The set is a set of characters: a byte of a multibyte character never goes on its own.
template <TrimSide side> void trimFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    const std::string text = implicitText(context, argv[0]);
    const std::string set = argc > 1 ? implicitText(context, argv[1]) : std::string(" ");
    const auto offsets = characterOffsets(text);
    const auto inSet = [&](std::size_t character) {
        return set.find(text.substr(offsets[character], offsets[character + 1] - offsets[character])) !=
               std::string::npos;
    };
    std::size_t first = 0;
    std::size_t last = offsets.size() - 1; // characters [first, last)
    if (static_cast<int>(side) & static_cast<int>(TrimSide::Left)) {
        while (first < last && inSet(first))
            ++first;
    }
    if (static_cast<int>(side) & static_cast<int>(TrimSide::Right)) {
        while (last > first && inSet(last - 1))
            --last;
    }
    resultText(context, text.substr(offsets[first], offsets[last] - offsets[first]));
}

void replaceFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    std::string text = implicitText(context, argv[0]);
    const std::string search = isNull(argv[1]) ? std::string() : implicitText(context, argv[1]);
    const std::string replacement =
        argc > 2 && !isNull(argv[2]) ? implicitText(context, argv[2]) : std::string();
    if (!search.empty()) {
        for (std::size_t at = text.find(search); at != std::string::npos;
             at = text.find(search, at + replacement.size()))
            text.replace(at, search.size(), replacement);
    }
    resultText(context, text);
}

void nvl2Function(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_value(context, isNull(argv[0]) ? argv[2] : argv[1]);
}

// GREATEST and LEAST take their type from the first argument, as Oracle does: after a number every
// argument is read as a number (LEAST(2, '10') is 2, not the text '10'; a text that is no number is
// ORA-01722) and the result is one; otherwise they compare texts, dates by their stored form.
template <bool greatest> void extremeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (argc == 0)
            throw Error(909, "invalid number of arguments");
        for (int i = 0; i < argc; ++i) {
            if (isNull(argv[i])) {
                sqlite3_result_null(context); // Oracle: any NULL operand gives NULL
                return;
            }
        }
        if (isNumeric(argv[0])) {
            OracleNumber chosen = sqlnumbers::numberArgument(argv[0]);
            for (int i = 1; i < argc; ++i) {
                OracleNumber number = sqlnumbers::numberArgument(argv[i]);
                if (greatest ? number.compare(chosen) > 0 : number.compare(chosen) < 0)
                    chosen = std::move(number);
            }
            sqlnumbers::resultNumber(context, chosen);
            return;
        }
        int chosen = 0;
        for (int i = 1; i < argc; ++i) {
            if (greatest ? textOf(argv[i]) > textOf(argv[chosen]) : textOf(argv[i]) < textOf(argv[chosen]))
                chosen = i;
        }
        if (isNumeric(argv[chosen]))
            resultText(context, textOf(argv[chosen])); // converted to the first argument's type
        else
            sqlite3_result_value(context, argv[chosen]);
    });
}

template <bool left> void padFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(context);
            return;
        }
        const std::string text = implicitText(context, argv[0]);
        const std::string pad = argc > 2 ? implicitText(context, argv[2]) : std::string(" ");
        const auto wanted = static_cast<long long>(numberOf(argv[1]));
        const auto offsets = characterOffsets(text);
        const long long length = static_cast<long long>(offsets.size()) - 1;
        if (wanted <= 0) {
            sqlite3_result_null(context);
            return;
        }
        if (wanted <= length) {
            resultText(context, text.substr(0, offsets[static_cast<std::size_t>(wanted)]));
            return;
        }
        std::string filler;
        while (static_cast<long long>(filler.size()) < wanted - length)
            filler += pad;
        filler.resize(static_cast<std::size_t>(wanted - length));
        resultText(context, left ? filler + text : text + filler);
    });
}

// One value of an arithmetic chain as it is folded from left to right: a number, a date or an
// interval.
struct ChainValue {
    std::optional<DateTime> date;
    OracleNumber number;
    std::optional<Interval> interval = std::nullopt;
};

ChainValue chainValueOf(sqlite3_value* value) {
    if (auto interval = intervalOf(value))
        return {std::nullopt, {}, interval};
    if (auto date = dateOf(value))
        return {date, {}};
    return {std::nullopt, sqlnumbers::numberArgument(value)};
}

// Dates go from step to step in their stored form, as they would between two separate calls.
ChainValue dateValue(double days) {
    DateTime parsed;
    DateTime::parseIso(DateTime::fromDays(days).toIso(), parsed);
    return {parsed, {}};
}

[[noreturn]] void invalidIntervalArithmetic() {
    throw Error(30081, "invalid data type for datetime/interval arithmetic");
}

[[noreturn]] void intervalAsResult() {
    throw Error(Error::UnsupportedSyntax, "invalid SQL statement: an INTERVAL value as a result (shown, "
                                          "compared or stored) is not supported by the Oracle adapter");
}

// An interval added to or taken from a date or an interval of its kind.
ChainValue withInterval(const ChainValue& left, bool subtract, const ChainValue& right) {
    if (left.interval && right.interval) {
        if (left.interval->yearToMonth != right.interval->yearToMonth)
            invalidIntervalArithmetic();
        const long long amount = left.interval->amount + (subtract ? -1 : 1) * right.interval->amount;
        return {std::nullopt, {}, Interval{left.interval->yearToMonth, amount}};
    }
    if (left.date)
        return {addInterval(*left.date, *right.interval, subtract), {}};
    if (right.date && !subtract)
        return {addInterval(*right.date, *left.interval, false), {}};
    invalidIntervalArithmetic();
}

// "+" and "-": days are added to a date, and two dates differ by days.
ChainValue addOrSubtract(const ChainValue& left, bool subtract, const ChainValue& right) {
    if (left.interval || right.interval)
        return withInterval(left, subtract, right);
    if (left.date && right.date) {
        if (!subtract)
            throw Error(975, "cannot add two dates");
        return {std::nullopt, OracleNumber::fromDouble(left.date->toDays() - right.date->toDays())};
    }
    if (left.date) {
        const double days = right.number.toDouble();
        return dateValue(left.date->toDays() + (subtract ? -days : days));
    }
    if (right.date) {
        if (subtract)
            throw Error(932, "inconsistent datatypes: expected NUMBER got DATE");
        return dateValue(right.date->toDays() + left.number.toDouble());
    }
    return {std::nullopt, subtract ? left.number - right.number : left.number + right.number};
}

// "*" and "/": decimal results, and a zero divisor refused as Oracle does.
ChainValue multiplyOrDivide(const ChainValue& left, bool divide, sqlite3_value* operand) {
    if (left.interval || intervalOf(operand))
        throw Error(Error::UnsupportedSyntax, "invalid SQL statement: an INTERVAL multiplied or divided is "
                                              "not supported by the Oracle adapter");
    if (left.date)
        throw Error(932, "inconsistent datatypes: expected NUMBER got DATE");
    const OracleNumber right = sqlnumbers::numberArgument(operand);
    return {std::nullopt, divide ? left.number.dividedBy(right) : left.number * right};
}

char operatorOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text || !text[0] || text[1])
        throw Error(Error::Internal, "unknown arithmetic operator");
    return text[0];
}

// Whole operands whose every step stays within int64 need no decimal: the common case of keys,
// counts and quantities. Returns false, having changed nothing, when any step needs more.
bool wholeChain(int argc, sqlite3_value** argv, std::int64_t& result) {
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER)
        return false;
    std::int64_t value = sqlite3_value_int64(argv[0]);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (sqlite3_value_type(argv[i + 1]) != SQLITE_INTEGER)
            return false;
        const std::int64_t operand = sqlite3_value_int64(argv[i + 1]);
        bool overflow = false;
        switch (operatorOf(argv[i])) {
        case '+':
            overflow = __builtin_add_overflow(value, operand, &value);
            break;
        case '-':
            overflow = __builtin_sub_overflow(value, operand, &value);
            break;
        case '*':
            overflow = __builtin_mul_overflow(value, operand, &value);
            break;
        default: // a quotient is whole only sometimes; the decimal path decides, and refuses zero
            return false;
        }
        if (overflow)
            return false;
    }
    result = value;
    return true;
}

// Operands that are INTEGER or REAL, and results that stay exact in 36 digits: no digit strings.
// Returns false, having given no result, when any step needs more.
bool shortChain(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto value = ShortDecimal::of(argv[0]);
    if (!value)
        return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto operand = ShortDecimal::of(argv[i + 1]);
        if (!operand)
            return false;
        bool done = false;
        switch (operatorOf(argv[i])) {
        case '+':
        case '-':
            done = value->add(*operand, operatorOf(argv[i]) == '-');
            break;
        case '*':
            done = value->multiply(*operand);
            break;
        case '/':
            if (operand->isZero())
                return false;
            done = value->divide(*operand);
            // A last quotient that does not end leaves the call as a double: no digit strings for it.
            if (!done && i + 3 >= argc) {
                if (const auto quotient = value->quotientAsDouble(*operand)) {
                    LongNumbers* numbers = LongNumbers::ofRunningStep();
                    sqlite3_result_double(context,
                                          numbers ? numbers->rememberQuotient(*quotient, *value, *operand)
                                                  : *quotient);
                    return true;
                }
            }
            break;
        default:
            break;
        }
        if (!done)
            return false;
    }
    value->result(context);
    return true;
}

// A chain of arithmetic operators in one call: operand, operator, operand, ... folded from left to
// right, so that a long sum never becomes one nested call per operator. A longer chain than one call
// takes comes in parts (ChainPart.h). A NULL operand gives NULL.
void arithmeticFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        const ChainOperands operands(argc, argv);
        if (operands.size() % 2 == 0)
            throw Error(909, "invalid number of arguments (orvan_arithmetic)");
        for (std::size_t i = 0; i < operands.size(); i += 2) {
            if (isNull(operands[i])) {
                sqlite3_result_null(context);
                return;
            }
        }
        const int count = static_cast<int>(operands.size());
        sqlite3_value** values = operands.begin();
        if (std::int64_t whole = 0; wholeChain(count, values, whole)) {
            sqlite3_result_int64(context, whole);
            return;
        }
        if (shortChain(context, count, values))
            return;
        ChainValue value = chainValueOf(values[0]);
        for (int i = 1; i + 1 < count; i += 2) {
            const char operation = operatorOf(values[i]);
            if (operation == '+' || operation == '-')
                value = addOrSubtract(value, operation == '-', chainValueOf(values[i + 1]));
            else if (operation == '*' || operation == '/')
                value = multiplyOrDivide(value, operation == '/', values[i + 1]);
            else
                throw Error(Error::Internal, std::string("unknown arithmetic operator ") + operation);
        }
        if (value.interval)
            intervalAsResult();
        if (value.date)
            resultDate(context, *value.date);
        else
            sqlnumbers::resultNumber(context, value.number);
    });
}

// A value of a chain that mixes "||" with "+" and "-": NULL, a text, or what arithmetic folds.
struct MixedValue {
    bool null = false;
    std::optional<std::string> text;
    ChainValue value;
};

MixedValue mixedValueOf(sqlite3_value* operand) {
    if (isNull(operand))
        return {true, std::nullopt, {}};
    if (sqlite3_value_type(operand) == SQLITE_TEXT && !dateOf(operand))
        return {false, textOf(operand), {}};
    return {false, std::nullopt, chainValueOf(operand)};
}

// What "||" makes of a value: a date through NLS_DATE_FORMAT, a number as TO_CHAR writes it.
std::string concatenatedText(const MixedValue& value, const NlsSettings& nls) {
    if (value.null)
        return {};
    if (value.text)
        return *value.text;
    if (value.value.interval)
        intervalAsResult();
    if (value.value.date)
        return formatDate(*value.value.date, nls.dateFormat, nls);
    std::string text = value.value.number.oracleText();
    std::replace(text.begin(), text.end(), '.', nls.decimal);
    return text;
}

// What "+" and "-" make of a value: a text is read as TO_NUMBER reads it.
ChainValue arithmeticValue(const MixedValue& value, const NlsSettings& nls) {
    if (!value.text)
        return value.value;
    const auto number = parseNlsNumber(*value.text, nls);
    if (!number)
        throw Error(1722, "invalid number");
    return {std::nullopt, *number};
}

// "+", "-" and "||" share one precedence in Oracle and fold from left to right: 1 || 5 + 5 is
// (1 || 5) + 5, 20, and 'x' || 1 + 2 fails as 'x1' + 2 does. "||" passes over NULL and writes what
// it has folded as TO_CHAR would; "+" and "-" give NULL beside NULL. Only a chain that mixes them
// comes here; one of a kind stays orvan_arithmetic or concat.
void mixedChainFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        const ChainOperands operands(argc, argv);
        if (operands.size() % 2 == 0)
            throw Error(909, "invalid number of arguments (orvan_mixed_chain)");
        const NlsSettings& nls = sessionNls(context);
        MixedValue folded = mixedValueOf(operands[0]);
        for (std::size_t i = 1; i + 1 < operands.size(); i += 2) {
            const std::string operation = textOf(operands[i]);
            const MixedValue right = mixedValueOf(operands[i + 1]);
            if (operation == "||") {
                std::string joined = concatenatedText(folded, nls) + concatenatedText(right, nls);
                folded = joined.empty() ? MixedValue{true, std::nullopt, {}}
                                        : MixedValue{false, std::move(joined), {}};
            } else if (folded.null || right.null) {
                folded = {true, std::nullopt, {}};
            } else {
                folded = {false, std::nullopt,
                          addOrSubtract(arithmeticValue(folded, nls), operation == "-",
                                        arithmeticValue(right, nls))};
            }
        }
        if (folded.null)
            sqlite3_result_null(context);
        else if (folded.text)
            resultText(context, *folded.text);
        else if (folded.value.interval)
            intervalAsResult();
        else if (folded.value.date)
            resultDate(context, *folded.value.date);
        else
            sqlnumbers::resultNumber(context, folded.value.number);
    });
}

void addMonthsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        const auto date = dateOf(argv[0]);
        if (!date || isNull(argv[1])) {
            sqlite3_result_null(context);
            return;
        }
        const int months = static_cast<int>(std::trunc(numberOf(argv[1])));
        int total = date->year * 12 + (date->month - 1) + months;
        DateTime result = *date;
        result.year = total / 12;
        result.month = total % 12 + 1;
        const bool lastDay = date->day == daysInMonth(date->year, date->month);
        const int limit = daysInMonth(result.year, result.month);
        result.day = lastDay ? limit : std::min(date->day, limit);
        resultDate(context, result);
    });
}

void lastDayFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto date = dateOf(argv[0]);
    if (!date) {
        sqlite3_result_null(context);
        return;
    }
    DateTime result = *date;
    result.day = daysInMonth(date->year, date->month);
    resultDate(context, result);
}

void nextvalFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        auto* state = static_cast<SessionFunctionState*>(sqlite3_user_data(context));
        sqlite3* db = sqlite3_context_db_handle(context);
        const std::string name = textOf(argv[0]);
        if (!state->nextValue &&
            sqlite3_prepare_v2(db,
                               "UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = LAST_NUMBER + INCREMENT_BY "
                               "WHERE SEQUENCE_NAME = ?1 RETURNING LAST_NUMBER",
                               -1, &state->nextValue, nullptr) != SQLITE_OK)
            throw Error(Error::SequenceNotFound, "sequence " + name + " does not exist");
        sqlite3_bind_text(state->nextValue, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(state->nextValue);
        const bool found = rc == SQLITE_ROW;
        const long long value = found ? sqlite3_column_int64(state->nextValue, 0) : 0;
        while (sqlite3_step(state->nextValue) == SQLITE_ROW) {
        }
        sqlite3_reset(state->nextValue);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw Error(Error::ResourceBusy,
                        std::string("cannot take the next value of ") + name + ": " + sqlite3_errmsg(db));
        if (!found)
            throw Error(Error::SequenceNotFound, "sequence " + name + " does not exist");
        state->currentValues[name] = value;
        sqlite3_result_int64(context, value);
    });
}

void currvalFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        auto* state = static_cast<SessionFunctionState*>(sqlite3_user_data(context));
        const std::string name = textOf(argv[0]);
        const auto found = state->currentValues.find(name);
        if (found == state->currentValues.end())
            throw Error(Error::SequenceNotYetDefined,
                        "sequence " + name + ".CURRVAL is not yet defined in this session");
        sqlite3_result_int64(context, found->second);
    });
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

void define(sqlite3* db, const char* name, int argc, Function function, void* state = nullptr,
            bool deterministic = true) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
    if (sqlite3_create_function_v2(db, name, argc, flags, state, function, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}
} // namespace

void SessionFunctionState::release() {
    sqlite3_finalize(nextValue);
    nextValue = nullptr;
}

void registerEngineFunctions(sqlite3* db, SessionFunctionState* state) {
    define(db, "sysdate", 0, sysdateFunction, nullptr, false);
    define(db, "user", 0, userFunction, state, false);
    define(db, "nextval", 1, nextvalFunction, state, false);
    define(db, "currval", 1, currvalFunction, state, false);
    for (const int argc : {2, 3})
        define(db, "substr", argc, substrFunction, state);
    define(db, "concat", -1, concatFunction, state);
    define(db, "orvan_arithmetic", -1, arithmeticFunction);
    define(db, "orvan_mixed_chain", -1, mixedChainFunction, state);
    registerChainPart(db);
    define(db, "add_months", 2, addMonthsFunction);
    define(db, "last_day", 1, lastDayFunction);
    for (const int argc : {1, 2}) {
        define(db, "trunc", argc, truncFunction);
        define(db, "round", argc, roundFunction);
        define(db, "trim", argc, trimFunction<TrimSide::Both>, state);
        define(db, "ltrim", argc, trimFunction<TrimSide::Left>, state);
        define(db, "rtrim", argc, trimFunction<TrimSide::Right>, state);
        define(db, "replace", argc + 1, replaceFunction, state);
        define(db, "lpad", argc + 1, padFunction<true>, state);
        define(db, "rpad", argc + 1, padFunction<false>, state);
    }
    define(db, "length", 1, lengthFunction, state);
    define(db, "upper", 1, upperFunction, state);
    define(db, "lower", 1, lowerFunction, state);
    define(db, "nvl2", 3, nvl2Function);
    define(db, "greatest", -1, extremeFunction<true>);
    define(db, "least", -1, extremeFunction<false>);
    registerNumberFunctions(db);
    registerOracleTextFunctions(db, state);
    registerOracleByteFunctions(db, state);
    registerIntervalFunctions(db, state);
    registerRowFunctions(db);
    registerAggregateFunctions(db);
    registerOracleFormatFunctions(db, state);
}

} // namespace engine
