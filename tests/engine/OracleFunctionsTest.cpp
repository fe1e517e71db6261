// Oracle's text, pattern and month functions, each against the value Oracle gives.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Runs Oracle text, pattern and month functions as queries and compares the text of their rows
// with the expected answer. Each table entry becomes one parameterized test with its own database,
// so no state passes between entries. A separate test covers a match parameter that must end in an
// error instead of a value.
struct Case {
    const char* name;
    // A backslash is doubled for C++, so '\\3, \\1 \\2' reaches the engine as '\3, \1 \2'.
    const char* query;
    // Columns are joined by | and NULL is written ~. For INSTR('CORPORATE FLOOR', 'OR', -3, 2) the
    // search starts at character 13 and goes left, meeting OR at 5 and then at 2, hence "2".
    const char* expected;
};

// clang-format off
const Case cases[] = {
    {"InitcapWords", "SELECT INITCAP('joão da SILVA-costa 2x') FROM DUAL", "João Da Silva-Costa 2x"},
    {"InitcapNull", "SELECT INITCAP(NULL) FROM DUAL", "~"},
    {"TranslateDropsUnmatched", "SELECT TRANSLATE('ÁÉÍ-123', 'ÁÉÍ-', 'AEI') FROM DUAL", "AEI123"},
    {"TranslateEmptyIsNull", "SELECT TRANSLATE('abc', 'a', '') FROM DUAL", "~"},
    {"InstrOccurrence", "SELECT INSTR('CORPORATE FLOOR', 'OR', 3, 2) FROM DUAL", "14"},
    {"InstrBackwards", "SELECT INSTR('CORPORATE FLOOR', 'OR', -3, 2) FROM DUAL", "2"},
    {"InstrCountsCharacters", "SELECT INSTR('ação', 'o'), INSTR('abc', 'z') FROM DUAL", "4|0"},
    {"MonthsBetweenFraction",
     "SELECT ROUND(MONTHS_BETWEEN(TO_DATE('1995-02-02', 'YYYY-MM-DD'), TO_DATE('1995-01-01', 'YYYY-MM-DD')), 6) "
     "FROM DUAL", "1.032258"},
    {"MonthsBetweenLastDays",
     "SELECT MONTHS_BETWEEN(TO_DATE('2024-03-31', 'YYYY-MM-DD'), TO_DATE('2024-02-29', 'YYYY-MM-DD')) FROM DUAL",
     "1"},
    {"RegexpLikeAsCondition",
     "SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('ABC123', '^[A-Z]+[0-9]+$') AND REGEXP_LIKE('abc', 'ABC', 'i')",
     "1"},
    {"RegexpSubstr", "SELECT REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') FROM DUAL",
     ", Redwood Shores,"},
    {"RegexpOfANumberReadsEveryDigit",
     "SELECT REGEXP_SUBSTR(123456789012345678, '[0-9]+$'), REGEXP_SUBSTR(1/3, '3+$') FROM DUAL",
     "123456789012345678|3333333333333333333333333333333333333333"},
    {"RegexpSubstrGroup", "SELECT REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4) FROM DUAL", "78"},
    {"RegexpInstrOccurrence", "SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) FROM DUAL",
     "37"},
    {"RegexpCountFromPosition", "SELECT REGEXP_COUNT('123123123123123', '123', 3, 'i') FROM DUAL", "4"},
    {"RegexpReplaceAll", "SELECT REGEXP_REPLACE('500   Oracle     Parkway', '( ){2,}', ' ') FROM DUAL",
     "500 Oracle Parkway"},
    {"RegexpReplaceGroups", "SELECT REGEXP_REPLACE('Ellen Hildi Smith', '(.*) (.*) (.*)', '\\3, \\1 \\2') FROM DUAL",
     "Smith, Ellen Hildi"},
};
// clang-format on

class OracleFunctionsTest : public testing::TestWithParam<Case> {};

TEST_P(OracleFunctionsTest, GivesOracleValues) {
    const Case& c = GetParam();
    // No fixture is needed while the queries select only from DUAL; an entry that reads a table
    // would need one.
    TestDatabase database;
    Connection connection = database.open();
    EXPECT_EQ(rowsText(connection.fetchAll(c.query)), c.expected) << c.query;
}

// GoogleTest requires the generated names to be unique within the suite and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Functions, OracleFunctionsTest, testing::ValuesIn(cases), caseName<Case>);

TEST(OracleFunctions, AMatchParameterTheAdapterCannotHonourIsRefusedByName) {
    TestDatabase database;
    Connection connection = database.open();
    try {
        // The text holds no newline, so 'n' could not change the match and a returned value would
        // not show whether it was honoured.
        connection.fetchAll("SELECT REGEXP_SUBSTR('ab', 'a.', 1, 1, 'n') FROM DUAL");
        // Without this a query that succeeds would let the test pass.
        ADD_FAILURE() << "the match parameter n was ignored";
    } catch (const Error& error) {
        // Checking for the parameter's name keeps an unrelated engine error from counting as the
        // refusal.
        EXPECT_NE(std::string(error.what()).find("match parameter 'n'"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace engine::test
