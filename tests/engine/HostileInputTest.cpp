// Statements nobody should write, as a caller's search or a support session may hand them over: each
// is refused with its Oracle error or runs with Oracle's result, and nothing is changed on the way.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

// The statements under test name these tables as ORVAN_PEC.ORDEM and ORVAN_PEC.PROP; here they are
// created with a double underscore in place of the dot. Two orders and one property are what the
// closing check of the test counts on, so a row added here changes its expected text.
const char* const fixture = R"(
CREATE TABLE ORVAN_PEC__ORDEM (ID NUMBER PRIMARY KEY, ID_PROP NUMBER, DATA_ABATE DATE);
CREATE TABLE ORVAN_PEC__PROP (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40));
INSERT INTO ORVAN_PEC__ORDEM VALUES (1, 10, '2024-03-01 00:00:00'), (2, 11, '2024-03-02 00:00:00');
INSERT INTO ORVAN_PEC__PROP VALUES (10, 'Fazenda');
)";

// The separator goes before every item except the first: repeated("1", 3, " + ") gives "1 + 1 +
// 1", and a count of zero gives an empty text.
std::string repeated(const std::string& text, int times, const std::string& separator = "") {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += (i ? separator : "") + text;
    return out;
}

struct Hostile {
    const char* name;
    // A std::string and not a C string, because some statements carry a NUL byte. Those are built
    // with an explicit length (41 and 49 bytes), which must be corrected whenever their text is
    // edited, or the end is lost or bytes past the literal are read.
    std::string sql;
    int code;             // the Oracle error expected; 0 when the statement runs
    // Null for a refused statement, which has no rows to compare.
    const char* expected; // its rows when it runs
};

// clang-format off
const std::vector<Hostile> hostile = {
    {"EmptyFromItemBesideOuterJoin",
     "SELECT 1 FROM ORVAN_PEC.ORDEM a, , ORVAN_PEC.PROP b WHERE a.ID_PROP = b.ID(+)", 903, nullptr},
    {"EmptyFromListBesideOuterJoin", "SELECT 1 FROM WHERE a.ID(+) = 1", 903, nullptr},
    {"TrailingCommaBesideOuterJoin", "SELECT 1 FROM ORVAN_PEC.ORDEM a, WHERE a.ID_PROP(+) = 1", 903, nullptr},
    {"ParenthesesNestedTooDeep",
     "SELECT " + repeated("(", 100000) + "1" + repeated(")", 100000) + " FROM DUAL", 900, nullptr},
    {"UnbalancedParenthesesTooDeep", "SELECT " + repeated("(", 100000), 900, nullptr},
    {"ParenthesesWithinTheLimit", "SELECT " + repeated("(", 80) + "1" + repeated(")", 80) + " FROM DUAL", 0, "1"},
    {"MissingRightParenthesis", "SELECT (1 FROM DUAL", 907, nullptr},
    {"UnaryMinusChainTooLong", "SELECT " + repeated("-", 100000, " ") + " 1 FROM DUAL", 900, nullptr},
    {"UnaryMinusChain", "SELECT - - - 1 FROM DUAL", 0, "-1"},
    {"NulCutsDelete", std::string("DELETE FROM ORVAN_PEC.ORDEM \0 WHERE 1 = 0", 41), 911, nullptr},
    {"NulInsideLiteral", std::string("UPDATE ORVAN_PEC.PROP SET NOME = 'a\0' WHERE 1 = 0", 49), 911, nullptr},
    {"ControlCharacter", "DELETE FROM ORVAN_PEC.ORDEM \x01 WHERE 1 = 0", 911, nullptr},
    {"BracketsSqliteWouldQuote", "DELETE FROM ORVAN_PEC.ORDEM [WHERE 1 = 0]", 911, nullptr},
    {"TextAfterTheStatement", "DELETE FROM ORVAN_PEC.ORDEM; WHERE 1 = 0", 911, nullptr},
    {"CommentAfterTheStatement", "SELECT COUNT(*) FROM ORVAN_PEC.ORDEM; -- all of them", 0, "2"},
    {"NationalLettersInAlias", "SELECT 1 descrição FROM DUAL", 0, "1"},
    {"ThousandTermSum", "SELECT " + repeated("1", 1000, " + ") + " FROM DUAL", 0, "1000"},
    {"ThousandTermDecimalSum", "SELECT " + repeated("0.1", 1000, " + ") + " FROM DUAL", 0, "100"},
    {"LongProductAndConcatenation",
     "SELECT " + repeated("1", 300, " * ") + ", LENGTH(" + repeated("'ab'", 300, " || ") + ") FROM DUAL", 0,
     "1|600"},
    {"MixedPrecedence", "SELECT 10 - 2 * 3 + 8 / 4 - 1, 2 * 3 / 4 FROM DUAL", 0, "5|1.5"},
    {"DateChain", "SELECT DATA_ABATE + 3 - DATA_ABATE - 1 FROM ORVAN_PEC.ORDEM WHERE ID = 1", 0, "2"},
    {"ChainOfTenThousandTerms", "SELECT " + repeated("1", 10000, " + ") + " FROM DUAL", 0, "10000"},
};
// clang-format on

void PrintTo(const Hostile& c, std::ostream* out) {
    *out << c.name;
}

class HostileInputTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInputTest, RefusedOrRunAsOracleDoes) {
    // Each case loads its own database, so a statement that did change data could not disturb the
    // next case.
    TestDatabase database(fixture);
    Connection connection = database.open();
    const Hostile& c = GetParam();
    try {
        const auto result = connection.fetchAll(c.sql);
        // Reached only when nothing was thrown, so a statement that should have been refused fails
        // here, with its name in the message.
        EXPECT_EQ(c.code, 0) << "ran: " << c.name;
        if (c.expected) {
            EXPECT_EQ(rowsText(result), c.expected);
        }
    } catch (const Error& error) {
        // A statement meant to run has code 0, so an unexpected Oracle error fails here too.
        EXPECT_EQ(error.code(), c.code) << error.what();
    }
    // Runs after a refusal as well as after a success, on the same connection, which must still be
    // usable. The join without a condition gives 1 x 2 = 2 rows. Had a DELETE lost its WHERE 1 =
    // 0, the count would be 0; had an UPDATE lost it, MIN(NOME) would no longer be Fazenda.
    EXPECT_EQ(
        rowsText(connection.fetchAll("SELECT COUNT(*), MIN(NOME) FROM ORVAN_PEC.PROP, ORVAN_PEC.ORDEM")),
        "2|Fazenda");
}

INSTANTIATE_TEST_SUITE_P(Statements, HostileInputTest, ::testing::ValuesIn(hostile), caseName<Hostile>);

} // namespace
} // namespace engine::test
