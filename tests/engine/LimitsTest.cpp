// The stand-in's limits, each met by a statement just inside and one just past it: inside, the
// statement gives Oracle's answer; past it, an Oracle error that names the limit, never a crash and
// never ORA-00600. The huge statements are generated so that a crash of the adapter shows here as a
// failing case.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

const char* const fixture = R"(
CREATE TABLE ORVAN_PEC__UM (ID NUMBER PRIMARY KEY);
INSERT INTO ORVAN_PEC__UM VALUES (1);
)";

// `text` `times` times, separated by `separator`; each {n} in `text` becomes the 1-based count.
std::string repeated(const std::string& text, int times, const std::string& separator) {
    std::string out;
    for (int i = 1; i <= times; ++i) {
        if (i > 1)
            out += separator;
        std::string item = text;
        for (auto mark = item.find("{n}"); mark != std::string::npos; mark = item.find("{n}", mark))
            item.replace(mark, 3, std::to_string(i));
        out += item;
    }
    return out;
}

std::string sumOf(int terms) {
    return "SELECT " + repeated("1", terms, "+") + " FROM DUAL";
}

struct Limit {
    const char* name;
    std::string sql;
    int code;             // the Oracle error expected; 0 when the statement runs
    const char* expected; // its rows when it runs; words of the error's text when refused
};

// clang-format off
const std::vector<Limit> limits = {
    // Operator chains: cut into parts of one call each, folded left to right as one chain.
    {"SumOfFiveThousandTerms", sumOf(5000), 0, "5000"},
    {"SumInPartsOfParts", sumOf(20000), 0, "20000"},
    {"DecimalSumAcrossParts", "SELECT " + repeated("0.1", 3000, " + ") + " FROM DUAL", 0, "300"},
    {"PrecedenceAcrossParts", "SELECT " + repeated("10 - 2 * 3 + 8 / 4 - 1", 1000, " + ") + " FROM DUAL", 0, "5000"},
    {"DaysAddedAcrossParts",
     "SELECT DATE '2024-01-01' + " + repeated("1", 2999, " + ") + " - DATE '2024-01-01' FROM DUAL", 0, "2999"},
    {"NullInALaterPart", "SELECT " + repeated("1", 500, " + ") + " + NULL + " + repeated("1", 500, " + ") + " FROM DUAL",
     0, "~"},
    {"ZeroDivisorInALaterPart", "SELECT " + repeated("1", 500, " * ") + " / 0 FROM DUAL", 1476, "divisor"},
    {"ConcatenationOfFiveThousand", "SELECT LENGTH(" + repeated("'ab'", 5000, " || ") + ") FROM DUAL", 0, "10000"},
    // Conditions: long runs of OR and AND grouped, precedence and BETWEEN ... AND kept.
    {"OrChainOfFiveThousand", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("1 = 0", 4999, " OR ") + " OR 1 = 1", 0, "1"},
    {"AndBindsTighterThanALongOr", "SELECT COUNT(*) FROM DUAL WHERE 1 = 0 AND " + repeated("1 = 1", 3000, " OR "), 0,
     "1"},
    {"LongAndThenOr", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("1 = 1", 3000, " AND ") + " AND 1 = 0 OR 1 = 0", 0,
     "0"},
    {"AndChainOfBetweens", "SELECT COUNT(*) FROM DUAL WHERE " + repeated("{n} BETWEEN 0 AND 3000", 3000, " AND "), 0,
     "1"},
    {"OrChainsInEachUnionPart",
     "SELECT COUNT(*) FROM (" + repeated("SELECT 1 FROM DUAL WHERE " + repeated("1 = 0", 1500, " OR "), 3, " UNION ALL ") +
         " UNION ALL SELECT 1 FROM DUAL WHERE " + repeated("1 = 1", 1500, " OR ") + ")",
     0, "1"},
    // The whole statement.
    {"StatementOfTenMegabytes", sumOf(5 * 1024 * 1024), 900, "longer than 1048576 bytes"},
    {"StatementJustPastTheSize", "SELECT 1 FROM DUAL" + std::string(1024 * 1024, ' '), 900, "longer than 1048576 bytes"},
    // Lists and columns.
    {"InListOfAThousand", "SELECT COUNT(*) FROM DUAL WHERE 1000 IN (" + repeated("{n}", 1000, ", ") + ")", 0, "1"},
    {"ColumnInListOfFiveThousand",
     "SELECT COUNT(*) FROM (SELECT 4999 X FROM DUAL) WHERE X IN (" + repeated("{n}", 5000, ", ") + ")", 0, "1"},
    {"ThousandColumns", "SELECT COUNT(*) FROM (SELECT " + repeated("{n} C{n}", 1000, ", ") + " FROM DUAL)", 0, "1"},
    {"ThousandAndOneColumns", "SELECT " + repeated("1", 1001, ", ") + " FROM DUAL", 1792,
     "maximum number of columns in a table or view is 1000"},
    {"ThousandAndOneColumnsInASubquery",
     "SELECT COUNT(*) FROM (SELECT " + repeated("{n} C{n}", 1001, ", ") + " FROM DUAL)", 1792, "1000"},
    {"TooManyBindValues", "SELECT COUNT(*) FROM DUAL WHERE 1 IN (" + repeated(":P{n}", 32767, ", ") + ")", 900,
     "32766 bind values"},
    {"TooManyFunctionArguments", "SELECT GREATEST(" + repeated("{n}", 200, ", ") + ") FROM DUAL", 939,
     "too many arguments for function"},
    // Nesting.
    {"FunctionCallsNestedTooDeep", "SELECT " + repeated("ABS(", 40, "") + "1" + std::string(40, ')') + " FROM DUAL",
     900, "nested too deeply"},
    // Queries joined and tables read.
    {"FiveHundredUnionParts", "SELECT COUNT(*) FROM (" + repeated("SELECT {n} FROM DUAL", 500, " UNION ALL ") + ")", 0,
     "500"},
    {"FiveHundredAndOneUnionParts", "SELECT COUNT(*) FROM (" + repeated("SELECT {n} FROM DUAL", 501, " UNION ") + ")",
     900, "500 queries"},
    {"SixtyFourTablesInAJoin", "SELECT COUNT(*) FROM " + repeated("ORVAN_PEC.UM T{n}", 64, ", "), 0, "1"},
    {"SixtyFiveTablesInAJoin", "SELECT COUNT(*) FROM " + repeated("ORVAN_PEC.UM T{n}", 65, ", "), 900, "64 tables"},
    {"LikePatternTooLong", "SELECT COUNT(*) FROM DUAL WHERE 'a' LIKE '" + std::string(50001, '%') + "'", 900,
     "50000 bytes"},
};
// clang-format on

void PrintTo(const Limit& c, std::ostream* out) {
    *out << c.name;
}

class LimitsTest : public ::testing::TestWithParam<Limit> {};

TEST_P(LimitsTest, AnsweredOrRefusedNamingTheLimit) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    const Limit& c = GetParam();
    try {
        const auto result = connection.fetchAll(c.sql);
        EXPECT_EQ(c.code, 0) << "ran: " << c.name;
        EXPECT_EQ(rowsText(result), c.expected);
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), c.code) << error.what();
        EXPECT_NE(error.text().find(c.expected), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, LimitsTest, ::testing::ValuesIn(limits), caseName<Limit>);

} // namespace
} // namespace engine::test
