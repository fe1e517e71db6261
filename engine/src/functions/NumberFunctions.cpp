#include "functions/NumberFunctions.h"

#include "engine/Error.h"

#include "numbers/NumberText.h"
#include "numbers/OracleNumber.h"
#include "numbers/ShortDecimal.h"
#include "numbers/SqlNumbers.h"
#include "numbers/SqlValues.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

namespace {
using namespace sqlvalues;
using sqlnumbers::numberArgument;
using sqlnumbers::resultNumber;

void numberLiteralFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] { resultNumber(context, numberArgument(argv[0])); });
}

// CAST(value AS NUMBER(precision, scale)), INTEGER being NUMBER(38): rounded to the scale, and
// refused when the digits left of the point are more than the precision leaves them. A NULL
// precision or scale is NUMBER without it.
void castNumberFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(context);
            return;
        }
        OracleNumber number = numberArgument(argv[0]);
        const long long scale = isNull(argv[2]) ? 0 : sqlite3_value_int64(argv[2]);
        if (!isNull(argv[2]))
            number = number.rounded(scale);
        if (!isNull(argv[1]) && number.integerDigits() > sqlite3_value_int64(argv[1]) - scale)
            throw Error(1438, "value larger than specified precision allowed for this column");
        resultNumber(context, number);
    });
}

// MOD(m, n): m - n * TRUNC(m / n) in decimals, so the result has m's sign and MOD(0.3, 0.1) is 0, and
// m itself when n is 0, as Oracle gives them (SQLite's own works in doubles and gives NULL for 0).
void modFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(context);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const std::int64_t m = sqlite3_value_int64(argv[0]);
            const std::int64_t n = sqlite3_value_int64(argv[1]);
            sqlite3_result_int64(context, n == 0 ? m : n == -1 ? 0 : m % n);
            return;
        }
        const OracleNumber m = numberArgument(argv[0]);
        const OracleNumber n = numberArgument(argv[1]);
        resultNumber(context, n.isZero() ? m : m - n * m.dividedBy(n).truncated(0));
    });
}

// Oracle's math functions refuse an argument outside their domain (ORA-01428) and a result beyond
// NUMBER's range (ORA-01426), where SQLite's own give NULL or an infinity without a word. Like
// SQLite's, they compute in doubles, except POWER with a whole exponent, which multiplies decimals
// (POWER(1.1, 2) is 1.21, not 1.2100000000000002).
[[noreturn]] void outOfRange(double argument) {
    throw Error(1428, "argument '" + oracleNumberText(argument) + "' is out of range");
}

void resultChecked(sqlite3_context* context, double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e126)
        throw Error(1426, "numeric overflow");
    sqlite3_result_double(context, value);
}

template <double (*compute)(double)> void unaryMath(sqlite3_context* context, sqlite3_value* argument) {
    if (isNull(argument)) {
        sqlite3_result_null(context);
        return;
    }
    resultChecked(context, compute(numberArgument(argument).toDouble()));
}

double checkedSqrt(double x) {
    if (x < 0)
        outOfRange(x);
    return std::sqrt(x);
}
double checkedLn(double x) {
    if (x <= 0)
        outOfRange(x);
    return std::log(x);
}
double checkedAcos(double x) {
    if (x < -1 || x > 1)
        outOfRange(x);
    return std::acos(x);
}
double checkedAsin(double x) {
    if (x < -1 || x > 1)
        outOfRange(x);
    return std::asin(x);
}
double plainExp(double x) {
    return std::exp(x);
}

template <double (*compute)(double)>
void unaryMathFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] { unaryMath<compute>(context, argv[0]); });
}

// LOG(base, n): the base positive and not 1, n positive. Oracle has no LOG of one argument (SQLite's
// would be the base-10 logarithm).
void logFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (argc != 2)
            throw Error(909, "invalid number of arguments (LOG takes a base and a number)");
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(context);
            return;
        }
        const double base = numberArgument(argv[0]).toDouble();
        const double n = numberArgument(argv[1]).toDouble();
        if (base <= 0 || base == 1)
            outOfRange(base);
        if (n <= 0)
            outOfRange(n);
        resultChecked(context, std::log(n) / std::log(base));
    });
}

// POWER(base, exponent): a negative base takes only a whole exponent, zero no negative one.
void powerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(context);
            return;
        }
        const OracleNumber base = numberArgument(argv[0]);
        const OracleNumber exponent = numberArgument(argv[1]);
        if ((base.isNegative() && !exponent.isWhole()) || (base.isZero() && exponent.isNegative()))
            outOfRange(base.toDouble());
        const auto whole = exponent.toInteger();
        if (whole && *whole >= -1000 && *whole <= 1000) {
            OracleNumber result = OracleNumber::fromInteger(1);
            OracleNumber square = base;
            for (std::int64_t rest = *whole < 0 ? -*whole : *whole; rest > 0; rest /= 2) {
                if (rest % 2)
                    result = result * square;
                if (rest > 1)
                    square = square * square;
            }
            if (*whole < 0 && result.isZero())
                throw Error(1426, "numeric overflow"); // the power's inverse is past NUMBER's range
            resultNumber(context, *whole < 0 ? OracleNumber::fromInteger(1).dividedBy(result) : result);
            return;
        }
        resultChecked(context, std::pow(base.toDouble(), exponent.toDouble()));
    });
}

// The running total of SUM and AVG: in int64 while every value is whole and the sum fits, then in
// 128-bit decimal while the sum stays within 36 digits, in OracleNumber from there on.
struct RunningTotal {
    enum class Form { Whole, Short, Exact };
    Form form = Form::Whole;
    std::int64_t whole = 0;
    ShortDecimal shortSum;
    OracleNumber exact;
    std::int64_t count = 0;

    void add(sqlite3_value* value, bool remove) {
        if (isNull(value))
            return;
        count += remove ? -1 : 1;
        if (form == Form::Whole) {
            std::int64_t next = 0;
            const std::int64_t operand = sqlite3_value_int64(value);
            if (sqlite3_value_type(value) == SQLITE_INTEGER &&
                !(remove ? __builtin_sub_overflow(whole, operand, &next)
                         : __builtin_add_overflow(whole, operand, &next))) {
                whole = next;
                return;
            }
            shortSum = ShortDecimal::fromInteger(whole);
            form = Form::Short;
        }
        if (form == Form::Short) {
            if (const auto operand = ShortDecimal::of(value); operand && shortSum.add(*operand, remove))
                return;
            exact = shortSum.toNumber();
            form = Form::Exact;
        }
        const OracleNumber number = numberArgument(value);
        exact = remove ? exact - number : exact + number;
    }

    void result(sqlite3_context* context, bool average) const {
        if (form == Form::Whole && !average) {
            sqlite3_result_int64(context, whole);
            return;
        }
        ShortDecimal sum = form == Form::Whole ? ShortDecimal::fromInteger(whole) : shortSum;
        if (form != Form::Exact && (!average || sum.divide(ShortDecimal::fromInteger(count)))) {
            sum.result(context);
            return;
        }
        const OracleNumber total = form == Form::Exact ? exact : sum.toNumber();
        resultNumber(context, average ? total.dividedBy(OracleNumber::fromInteger(count)) : total);
    }
};

RunningTotal*& totalSlot(sqlite3_context* context) {
    return *static_cast<RunningTotal**>(sqlite3_aggregate_context(context, sizeof(RunningTotal*)));
}

RunningTotal* totalOf(sqlite3_context* context) {
    auto* slot = static_cast<RunningTotal**>(sqlite3_aggregate_context(context, 0));
    return slot ? *slot : nullptr;
}

void totalStep(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        RunningTotal*& total = totalSlot(context);
        if (!total)
            total = new RunningTotal;
        total->add(argv[0], false);
    });
}

void totalInverse(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (RunningTotal* total = totalOf(context))
            total->add(argv[0], true);
    });
}

template <bool average> void totalResult(sqlite3_context* context, const RunningTotal* total) {
    guarded(context, [&] {
        if (!total || total->count == 0)
            sqlite3_result_null(context); // Oracle: no values, no sum
        else
            total->result(context, average);
    });
}

template <bool average> void totalValue(sqlite3_context* context) {
    totalResult<average>(context, totalOf(context));
}

template <bool average> void totalFinal(sqlite3_context* context) {
    RunningTotal* total = totalOf(context);
    totalResult<average>(context, total);
    delete total;
}

void defineFunction(sqlite3* db, const char* name, int argc,
                    void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    if (sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, function, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}

template <bool average> void defineTotal(sqlite3* db, const char* name) {
    if (sqlite3_create_window_function(db, name, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, totalStep,
                                       totalFinal<average>, totalValue<average>, totalInverse,
                                       nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL aggregate ") + name);
}
} // namespace

void registerNumberFunctions(sqlite3* db) {
    defineFunction(db, "orvan_number", 1, numberLiteralFunction);
    defineFunction(db, "orvan_cast_number", 3, castNumberFunction);
    defineFunction(db, "mod", 2, modFunction);
    defineFunction(db, "sqrt", 1, unaryMathFunction<checkedSqrt>);
    defineFunction(db, "ln", 1, unaryMathFunction<checkedLn>);
    defineFunction(db, "exp", 1, unaryMathFunction<plainExp>);
    defineFunction(db, "acos", 1, unaryMathFunction<checkedAcos>);
    defineFunction(db, "asin", 1, unaryMathFunction<checkedAsin>);
    defineFunction(db, "power", 2, powerFunction);
    for (const int argc : {1, 2})
        defineFunction(db, "log", argc, logFunction);
    defineTotal<false>(db, "sum");
    defineTotal<true>(db, "avg");
}

} // namespace engine
