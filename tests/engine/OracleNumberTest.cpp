// NUMBER arithmetic against the answers Oracle gives: decimal within an expression, whole numbers
// exact to int64, a result past fifteen digits with all its digits from one step to the next, and the
// same value however it was computed.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

namespace engine::test {
namespace {

struct Case {
    const char* name;
    const char* query;
    const char* expected; // rows as rowsText writes them, or the ORA code the query must fail with
};

// A table of prices, filled outside the engine: ten rows of 0.1 and a few decimals.
const char* const schema = "CREATE TABLE PRECO (ID INTEGER, VALOR NUMBER);"
                           "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
                           "INSERT INTO PRECO SELECT I, 0.1 FROM N;"
                           "INSERT INTO PRECO VALUES (2001, 0.1), (2002, 0.2), (2003, 0.3);"
                           "CREATE TABLE CODIGO (ID INTEGER, TEXTO VARCHAR2(10));"
                           "INSERT INTO CODIGO VALUES (1, '01'), (2, '9'), (3, '10'), (4, ' 7'), (5, '1e1');";

// clang-format off
const Case cases[] = {
    // Arithmetic: units past fifteen digits survive.
    {"LargeSumKeepsUnits", "SELECT TO_CHAR(1e20 + 1 - 1e20) FROM DUAL", "1"},
    {"Int64SumExact", "SELECT 123456789012345678 + 1, TO_CHAR(123456789012345678 + 1) FROM DUAL",
     "123456789012345679|123456789012345679"},
    {"DecimalTenthsAddUp", "SELECT TO_CHAR(0.1 + 0.2), 0.1 + 0.2 FROM DUAL", ".3|0.3"},
    {"UnaryMinusOfComputedNumber", "SELECT TO_CHAR(-(123456789012345678 + 1)), -(2/3) * -3 FROM DUAL",
     "-123456789012345679|2"},
    // CAST rounds as Oracle does.
    {"CastToIntegerRounds", "SELECT CAST(3.7 AS INTEGER), CAST(-3.5 AS INTEGER), CAST(2.4 AS INT) FROM DUAL",
     "4|-4|2"},
    {"CastToScale", "SELECT CAST(2.345 AS NUMBER(5,2)), CAST('17.5' AS NUMBER(3)) FROM DUAL", "2.35|18"},
    {"CastPastPrecision", "SELECT CAST(12345.6 AS NUMBER(5,2)) FROM DUAL", "ORA-01438"},
    // SUM and AVG add decimals.
    {"SumOfManyTenths", "SELECT TO_CHAR(SUM(VALOR)) FROM PRECO WHERE ID <= 1000", "100"},
    {"AvgOfDecimals", "SELECT TO_CHAR(AVG(VALOR)), TO_CHAR(SUM(VALOR)) FROM PRECO WHERE ID > 2000", ".2|.6"},
    {"AvgOfWholeNumbers", "SELECT AVG(ID) FROM PRECO WHERE ID IN (1, 2)", "1.5"},
    {"SumAsWindow", "SELECT TO_CHAR(SUM(VALOR) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW)) FROM PRECO WHERE ID > 2000 ORDER BY ID",
     ".1;.3;.5"},
    {"SumOfNothing", "SELECT SUM(VALOR), AVG(VALOR) FROM PRECO WHERE ID < 0", "~|~"},
    // ROUND and TRUNC on the decimal value, either side of the point.
    {"RoundHalfAwayFromZero", "SELECT ROUND(2.675, 2), ROUND(-2.5), TRUNC(-2.7) FROM DUAL", "2.68|-3|-2"},
    {"RoundNegativePlaces", "SELECT ROUND(1234567.891, -3), TRUNC(1234567.891, -3), ROUND(123456789012345678901234, -20) FROM DUAL",
     "1235000|1234000|123500000000000000000000"},
    // MOD keeps the dividend's sign, works in decimals, and gives the dividend for a zero divisor.
    {"ModAsOracle",
     "SELECT MOD(0.3, 0.1), MOD(1, 0.1), MOD(-5.5, 2), MOD(5, -3), MOD(-7, 3), MOD(5, 0), MOD(2.5, 0), "
     "MOD(NULL, 2), MOD(-9223372036854775807 - 1, -1) FROM DUAL",
     "0|0|-1.5|2|-1|5|2.5|~|0"},
    // Math functions: Oracle's domains and range, POWER with a whole exponent in decimals.
    {"PowerWithWholeExponentIsExact",
     "SELECT POWER(1.1, 2), POWER(2, -2), POWER(-2, 3), POWER(4, 0.5), LOG(10, 1000), SQRT(NULL) FROM DUAL "
     "WHERE POWER(1.1, 2) = 1.21", "1.21|0.25|-8|2|3|~"},
    {"SqrtOfNegative", "SELECT SQRT(-1) FROM DUAL", "ORA-01428"},
    {"LnOfZero", "SELECT LN(0) FROM DUAL", "ORA-01428"},
    {"LogBaseOne", "SELECT LOG(1, 10) FROM DUAL", "ORA-01428"},
    {"LogOfOneArgument", "SELECT LOG(100) FROM DUAL", "ORA-00909"},
    {"AcosOutsideOne", "SELECT ACOS(2) FROM DUAL", "ORA-01428"},
    {"NegativeBaseFractionalExponent", "SELECT POWER(-8, 1/3) FROM DUAL", "ORA-01428"},
    {"ZeroToNegativePower", "SELECT POWER(0, -1) FROM DUAL", "ORA-01428"},
    {"ExpOverflow", "SELECT EXP(1000) FROM DUAL", "ORA-01426"},
    {"PowerOverflowThroughItsInverse", "SELECT POWER(0.5, -1000) FROM DUAL", "ORA-01426"},
    // GREATEST and LEAST compare in the first argument's type.
    {"GreatestAndLeastTakeTheFirstType",
     "SELECT LEAST(2, '10'), GREATEST(1, 2.5, '3') + 1, GREATEST('a', 'B'), GREATEST('10', 9) || 'x', LEAST(1, NULL) "
     "FROM DUAL", "2|4|a|9x|~"},
    {"GreatestOfANumberAndNoNumber", "SELECT GREATEST(1, 'x') FROM DUAL", "ORA-01722"},
    // DECODE compares in its first search's type.
    {"DecodeComparesInTheFirstSearchType",
     "SELECT DECODE(1, '1', 'sim', 'nao'), DECODE('01', 1, 'um'), DECODE(ID, 1, 'um', '2', 'dois'), "
     "DECODE(NULL, NULL, 'nulo'), DECODE(1, TO_CHAR(1), 'texto'), DECODE('7', LENGTH('abcdefg'), 'sete') "
     "FROM PRECO WHERE ID = 2", "sim|um|dois|nulo|texto|sete"},
    {"DecodeOfATextAgainstANumber", "SELECT DECODE('a', 1, 'um') FROM DUAL", "ORA-01722"},
    // A text compared with a number is compared as a number, as Oracle converts it.
    {"TextComparedWithANumber",
     "SELECT CASE WHEN 1 = '1' THEN 'a' END || CASE WHEN '01' = 1 THEN 'b' END || CASE WHEN '10' > 9 THEN 'c' END "
     "|| CASE WHEN SUBSTR('X7', 2) = 7 THEN 'd' END || CASE WHEN LENGTH('abc') <> '3' THEN 'X' END || "
     "CASE WHEN TO_CHAR(2024) = 2024 THEN 'e' END || CASE WHEN -1 = '-1' THEN 'f' END FROM DUAL", "abcdef"},
    {"TextInAListOfNumbers",
     "SELECT CASE WHEN 1 IN ('1', '2') THEN 'a' END || CASE WHEN '2' IN (1, 2) THEN 'b' END || "
     "CASE WHEN '3' NOT IN (1, 2) THEN 'c' END || CASE WHEN 'b' IN ('a', 'b') THEN 'd' END FROM DUAL", "abcd"},
    {"TextBetweenNumbers",
     "SELECT CASE WHEN '5' BETWEEN 1 AND 10 THEN 'a' END || CASE WHEN 5 BETWEEN '1' AND '10' THEN 'b' END || "
     "CASE WHEN SUBSTR('A7', 2, 1) NOT BETWEEN 1 AND 5 THEN 'c' END FROM DUAL", "abc"},
    // A VARCHAR2 column compared with a number is read as a number, as Oracle converts it.
    {"TextColumnComparedWithANumber",
     "SELECT (SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO WHERE TEXTO = 1), "
     "(SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO WHERE TEXTO > 9), "
     "(SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO WHERE 7 = TEXTO), "
     "(SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO C WHERE C.TEXTO BETWEEN 2 AND 9.5), "
     "(SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO WHERE TEXTO <> -1 AND TEXTO < 100), "
     "(SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO WHERE TEXTO IN (1, 7, 11)), "
     "(SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM CODIGO WHERE TEXTO NOT IN (1, 10)) FROM DUAL",
     "1|3,5|4|2,4|1,2,3,4,5|1,4|2,4"},
    {"TextColumnDecodedWithNumbers",
     "SELECT ID, DECODE(TEXTO, 1, 'um', 10, 'dez', 'outro'), DECODE(TEXTO, '9', 'nove', 1, 'um') FROM CODIGO "
     "WHERE ID <= 3 ORDER BY ID", "1|um|~;2|outro|nove;3|dez|~"},
    {"NoNumberComparedWithANumber", "SELECT 1 FROM DUAL WHERE 'a' = 1", "ORA-01722"},
    {"NoNumberInAListOfNumbers", "SELECT 1 FROM DUAL WHERE 1 IN (2, 'x')", "ORA-01722"},
    {"TruncOfThird", "SELECT TO_CHAR(TRUNC(1/3, 5)), TO_CHAR(TRUNC(2/3, 10)) FROM DUAL", ".33333|.6666666666"},
    // Equal decimals are equal to SQLite however they were computed.
    {"ComputedEqualsLiteral", "SELECT COUNT(*) FROM DUAL WHERE 0.1 + 0.2 = 0.3 AND 1/3 = 2/6 AND 1e20 + 1 = 100000000000000000001", "1"},
    {"DistinctOfEqualDecimals", "SELECT COUNT(DISTINCT V) FROM (SELECT 1/3 V FROM DUAL UNION ALL SELECT 2/6 FROM DUAL UNION ALL SELECT 3/9 FROM DUAL)", "1"},
    {"GroupByComputedDecimal", "SELECT COUNT(*) FROM PRECO GROUP BY VALOR * 3 / 3 ORDER BY 1", "1;1;1001"},
    // Ordered among other numbers: a number only the exact form carries sorts by its value.
    {"OrderingComparisons", "SELECT COUNT(*) FROM DUAL WHERE 1/3 < 0.4 AND 1/3 > 0.3 AND 10/3 BETWEEN 3 AND 4 AND 0.5 > 1/3", "1"},
    {"QuotientOrderedAmongNumbers",
     "SELECT V FROM (SELECT 1/3 V FROM DUAL UNION ALL SELECT 0.5 FROM DUAL UNION ALL SELECT 0.25 FROM DUAL) ORDER BY 1",
     "0.25;0.3333333333333333333333333333333333333333;0.5"},
    // A number past a double's digits keeps all of them from step to step: read, written, computed on,
    // negated by SQLite itself, summed, rounded where the double sits on the edge.
    {"LongNumbersKeepTheirDigits",
     "SELECT 1/3, TO_CHAR(2/3), 'v=' || -(1/3), (1/3) * 3, ABS(-(2/3)) - 2/3, TO_CHAR(1/3 * 1e20), "
     "9223372036854775807 + 1 FROM DUAL",
     "0.3333333333333333333333333333333333333333|.6666666666666666666666666666666666666667|"
     "v=-.3333333333333333333333333333333333333333|0.9999999999999999999999999999999999999999|0|"
     "33333333333333333333.33333333333333333333|9223372036854775808"},
    {"LongNumbersThroughAggregatesAndSubqueries",
     "SELECT SUM(V), AVG(V), MAX(V) * 3, TO_CHAR(SUM(-V)) FROM (SELECT ID / 3 V FROM PRECO WHERE ID IN (1, 2001))",
     "667.333333333333333333333333333333333333|333.666666666666666666666666666666666667|2001|"
     "-667.333333333333333333333333333333333333"},
    {"LongNumbersRoundedAndTruncated",
     "SELECT ROUND(2/3, 2), ROUND(1/3, 20), TRUNC(-2/3, 3), ROUND(0.4999999999999999999999), "
     "TRUNC(0.9999999999999999999999), ROUND(-0.4999999999999999999999), ROUND(ID / 3, 4) FROM PRECO WHERE ID = 2",
     "0.67|0.33333333333333333333|-0.666|0|0|0|0.6667"},
    {"LongNumbersAsArguments",
     "SELECT CAST(2/3 AS NUMBER(5, 4)), GREATEST(1/3, 0.3) * 3, MOD(10/3, 1) * 3, NVL(1/3, 0) * 3 FROM DUAL",
     "0.6667|0.9999999999999999999999999999999999999999|0.99999999999999999999999999999999999999|"
     "0.9999999999999999999999999999999999999999"},
    // Numbers that share their nearest double still compare, sort and group as their digits do.
    {"LongNumbersOfOneDoubleToldApart",
     "SELECT CASE WHEN 1/3 = MOD(10/3, 1) THEN 'eq' ELSE 'ne' END, CASE WHEN 1/3 > MOD(10/3, 1) THEN 'gt' END, "
     "CASE WHEN 1/3 = 2/6 THEN 'eq' END, ROUND(1/3, 20), 1/3 FROM DUAL",
     "ne|gt|eq|0.33333333333333333333|0.3333333333333333333333333333333333333333"},
    {"LongNumbersOfOneDoubleSortAndGroup",
     "SELECT V, COUNT(*) FROM (SELECT ROUND(1/3, 20) V FROM DUAL UNION ALL SELECT 1/3 FROM DUAL UNION ALL "
     "SELECT 2/6 FROM DUAL UNION ALL SELECT ROUND(1/3, 18) FROM DUAL) GROUP BY V ORDER BY V DESC",
     "0.3333333333333333333333333333333333333333|2;0.33333333333333333333|1;0.333333333333333333|1"},
    // A quotient that does not end gives the same double as a last step as it does inside a chain.
    {"QuotientSameAsLastStepAndInsideChain",
     "SELECT COUNT(*) FROM PRECO P, PRECO Q WHERE P.ID <= 150 AND Q.ID <= 40 AND "
     "((P.ID * 1.37 + 0.01) / (Q.ID * 0.7 - 0.3) <> (P.ID * 1.37 + 0.01) / (Q.ID * 0.7 - 0.3) * 1 "
     "OR -P.ID / (Q.ID * 7) <> -P.ID / (Q.ID * 7) * 1)", "0"},
    {"OrderByComputedDecimal", "SELECT ID FROM PRECO WHERE ID > 2000 ORDER BY VALOR / 3 DESC", "2003;2002;2001"},
    // Text of an exact number: concatenated and masked as Oracle writes it.
    {"ExactNumberAsText", "SELECT 'v=' || 1/8, TO_CHAR(2/3, 'FM0.0000'), -ID FROM PRECO WHERE ID = 1",
     "v=.125|0.6667|-1"},
    // "||" shares the level of "+" and "-", folded from left to right; "*" and "/" bind tighter.
    {"ConcatenationBesideSums",
     "SELECT 1 || 5 + 5, 10 - 2 || 0, 'a' || 2 * 3 || 'b', 2 + 3 || 4 - 1, NULL + 1 || 'x', NULL || NULL - 1, "
     "DATE '2024-03-01' + 1 || '!' FROM DUAL",
     "20|80|a6b|53|x|~|02/03/2024 00:00:00!"},
    // Errors.
    {"ConcatenatedTextSummed", "SELECT 'x' || 1 + 2 FROM DUAL", "ORA-01722"},
    {"DivisionByZero", "SELECT 1/0 FROM DUAL", "ORA-01476"},
    {"DivisionOfDecimalByZero", "SELECT (1/3) / (0.1 - 0.1) FROM DUAL", "ORA-01476"},
    {"PastOracleRange", "SELECT 1e100 * 1e100 FROM DUAL", "ORA-01426"},
    {"SumOfText", "SELECT SUM(V) FROM (SELECT 'abc' V FROM DUAL)", "ORA-01722"},
};
// clang-format on

class OracleNumberTest : public testing::TestWithParam<Case> {};

TEST_P(OracleNumberTest, GivesOracleValues) {
    const Case& c = GetParam();
    TestDatabase database(schema);
    Connection connection = database.open();
    const std::string expected = c.expected;
    if (!expected.starts_with("ORA-")) {
        EXPECT_EQ(rowsText(connection.fetchAll(c.query)), expected) << c.query;
        return;
    }
    try {
        const std::string rows = rowsText(connection.fetchAll(c.query));
        ADD_FAILURE() << c.query << " gave " << rows << " instead of " << expected;
    } catch (const Error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with(expected)) << c.query << ": " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, OracleNumberTest, testing::ValuesIn(cases), caseName<Case>);

// A whole number past a double's digits goes back into the database whole, as a parameter and as a row.
TEST(OracleNumbers, ExactNumbersTravelAsParametersAndRows) {
    TestDatabase database(schema);
    Connection connection = database.open();
    connection.execute("INSERT INTO PRECO (ID, VALOR) VALUES (5000, 123456789012345678 + 1)");
    const ResultSet stored = connection.fetchAll("SELECT VALOR FROM PRECO WHERE ID = 5000");
    ASSERT_EQ(rowsText(stored), "123456789012345679");
    const ResultSet found =
        connection.fetchAll("SELECT ID FROM PRECO WHERE VALOR = :V", Params().set("V", stored.rows[0][0]));
    EXPECT_EQ(rowsText(found), "5000");
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT TO_CHAR(:V * 3) FROM DUAL",
                                           Params().set("V", Value(ExactNumber{"123456789012345678"})))),
              "370370367037037034");
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT COUNT(*) FROM DUAL WHERE :V < 1e30",
                                           Params().set("V", Value(ExactNumber{"123456789012345678901"})))),
              "1")
        << "past int64 a parameter is still a number to SQLite";
    const ResultSet third = connection.fetchAll("SELECT 1/3 FROM DUAL");
    EXPECT_EQ(
        rowsText(connection.fetchAll("SELECT :V * 3, :V FROM DUAL", Params().set("V", third.rows[0][0]))),
        "0.9999999999999999999999999999999999999999|0.3333333333333333333333333333333333333333")
        << "a number read with all its digits goes back with them";
}

} // namespace
} // namespace engine::test
