// Row limiting, ROWNUM, hierarchies, window frames and MEDIAN/KEEP, each against Oracle's answer.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <vector>

namespace engine::test {
namespace {

// T's rows are stored out of ID order, so that ROWNUM (the order rows are read) and ORDER BY differ.
const char* const fixture = R"(
CREATE TABLE T (ID NUMBER, GRUPO VARCHAR2(1), VALOR NUMBER, DIA DATE);
INSERT INTO T VALUES (3, 'A', 20, '2026-01-03 00:00:00'), (1, 'A', 10, '2026-01-01 00:00:00'),
                     (2, 'B', 20, '2026-01-02 00:00:00'), (5, 'B', 40, '2026-01-10 00:00:00'),
                     (4, 'B', 30, '2026-01-04 00:00:00'), (6, 'C', NULL, '2026-01-05 00:00:00');
-- A chart of accounts with two roots, stored out of order; ORDEM orders siblings.
CREATE TABLE CONTA (ID NUMBER, PAI NUMBER, NOME VARCHAR2(20), ORDEM NUMBER);
INSERT INTO CONTA VALUES (2, NULL, 'Passivo', 2), (1, NULL, 'Ativo', 1), (11, 1, 'Caixa', 2),
                         (12, 1, 'Bancos', 1), (121, 12, 'Banco X', 1), (21, 2, 'Fornecedores', 1);
CREATE VIEW V_CONTA AS SELECT * FROM CONTA;
-- 1 -> 2 -> 3 -> 1
CREATE TABLE CICLO (ID NUMBER, PAI NUMBER);
INSERT INTO CICLO VALUES (1, 3), (2, 1), (3, 2);
)";

// One row of the table below: a query and the answer it must give. To check or add a case, work
// from the fixture's rows. WithTiesAfterOffset, for example, sorts VALOR as 10, 20, 20, 30, 40,
// NULL, skips the 10, takes one 20 and then the other 20 because its key is equal, which gives
// "20;20". PercentRoundsUp asks for 34 percent of 6 rows, which is 2.04 and becomes 3.
struct Case {
    // GoogleTest wants the names within one instantiation to be unique and made of letters, digits
    // and underscores, so a new case needs a name of its own without spaces or dashes.
    const char* name;
    // Queries that use ROWNUM depend on the order in which the fixture inserts its rows.
    // RownumBesideSum reads IDs 3, 1 and 2 first, so its sum is 20 + 10 + 20 = 50; reordering the
    // INSERT would change the answer. EveryRowARootWithoutStartWith walks a tree from each of the
    // six accounts: 4 rows from ID 1, 2 from ID 2, 1 from 11, 2 from 12, 1 from 121 and 1 from 21,
    // which makes 11.
    std::string query;
    // Rows are separated by semicolons and columns by bars, a null is a tilde and an empty string
    // means no rows. "A|15;B|30;C|~" is thus three rows of two columns, the last with a null. Text
    // that starts with ORA- is taken as an error, so a case cannot expect a first value that
    // begins that way.
    const char* expected; // rows as rowsText gives them, or "ORA-nnnnn" and a part of the message
    // The default lets most cases leave the list out. A null is bound with Value(), as in
    // NullCountGivesNoRows; that differs from leaving the name out, which would leave the
    // parameter unbound.
    std::vector<std::pair<const char*, Value>> params = {};
};

// clang-format off
const Case cases[] = {
    // Row limiting
    {"FetchFirst", "SELECT ID FROM T ORDER BY ID FETCH FIRST 2 ROWS ONLY", "1;2"},
    {"FetchFirstRowWithoutCount", "SELECT ID FROM T ORDER BY ID DESC FETCH FIRST ROW ONLY", "6"},
    {"OffsetThenFetchNext", "SELECT ID FROM T ORDER BY ID OFFSET 2 ROWS FETCH NEXT 2 ROWS ONLY", "3;4"},
    {"OffsetAlone", "SELECT ID FROM T ORDER BY ID OFFSET 4 ROWS", "5;6"},
    {"OffsetPastTheEnd", "SELECT ID FROM T ORDER BY ID OFFSET 10 ROWS FETCH NEXT 1 ROW ONLY", ""},
    {"NegativeOffsetIsZero", "SELECT ID FROM T ORDER BY ID OFFSET -3 ROWS FETCH FIRST 1 ROW ONLY", "1"},
    {"NullOffsetGivesNoRows", "SELECT ID FROM T ORDER BY ID OFFSET NULL ROWS FETCH FIRST 2 ROWS ONLY", ""},
    {"FractionalCountTruncated", "SELECT ID FROM T ORDER BY ID FETCH FIRST 2.9 ROWS ONLY", "1;2"},
    {"NegativeCountIsZero", "SELECT ID FROM T ORDER BY ID FETCH FIRST -1 ROWS ONLY", ""},
    {"CountFromBind", "SELECT ID FROM T ORDER BY ID OFFSET :o ROWS FETCH NEXT :n ROWS ONLY", "2;3;4",
     {{"o", 1}, {"n", 3}}},
    {"CountFromExpression", "SELECT ID FROM T ORDER BY ID FETCH FIRST :n - 1 ROWS ONLY", "1;2", {{"n", 3}}},
    {"NullCountGivesNoRows", "SELECT ID FROM T ORDER BY ID FETCH FIRST :n ROWS ONLY", "", {{"n", Value()}}},
    {"WithTiesKeepsEqualKeys", "SELECT VALOR FROM T ORDER BY VALOR FETCH FIRST 2 ROWS WITH TIES", "10;20;20"},
    {"WithTiesAfterOffset", "SELECT VALOR FROM T ORDER BY VALOR OFFSET 1 ROW FETCH NEXT 1 ROW WITH TIES",
     "20;20"},
    {"WithTiesByAlias", "SELECT VALOR V FROM T ORDER BY V DESC FETCH FIRST 2 ROWS WITH TIES", "~;40"},
    {"WithTiesOverGroups",
     "SELECT GRUPO, COUNT(*) N FROM T GROUP BY GRUPO ORDER BY 2 FETCH FIRST 1 ROW WITH TIES", "C|1"},
    {"WithTiesWithoutOrderIsOnly", "SELECT COUNT(*) FROM (SELECT ID FROM T FETCH FIRST 2 ROWS WITH TIES)", "2"},
    {"PercentRoundsUp", "SELECT ID FROM T ORDER BY ID FETCH FIRST 34 PERCENT ROWS ONLY", "1;2;3"},
    {"SmallPercentKeepsOneRow", "SELECT ID FROM T ORDER BY ID FETCH FIRST 10 PERCENT ROWS ONLY", "1"},
    {"PercentAfterOffset", "SELECT ID FROM T ORDER BY ID OFFSET 5 ROWS FETCH FIRST 50 PERCENT ROWS ONLY", "6"},
    {"PercentWithTies", "SELECT VALOR FROM T ORDER BY VALOR FETCH FIRST 20 PERCENT ROWS WITH TIES", "10;20;20"},
    {"InsideASubselect",
     "SELECT ID FROM T WHERE VALOR = (SELECT VALOR FROM T ORDER BY VALOR DESC NULLS LAST FETCH FIRST 1 ROW ONLY)",
     "5"},
    {"BindsToTheWholeUnion",
     "SELECT ID FROM T WHERE ID <= 2 UNION SELECT ID FROM T WHERE ID >= 5 ORDER BY 1 DESC FETCH FIRST 3 ROWS ONLY",
     "6;5;2"},
    {"WithTiesOnAUnion",
     "SELECT ID FROM T UNION SELECT ID FROM T ORDER BY 1 FETCH FIRST 1 ROW WITH TIES", "ORA-00900 WITH TIES"},
    {"FetchWithoutOnly", "SELECT ID FROM T ORDER BY ID FETCH FIRST 2 ROWS", "ORA-00905"},

    // ROWNUM numbers the rows as they are read, before grouping, sorting and DISTINCT
    {"RownumBesideCount", "SELECT COUNT(*) FROM T WHERE ROWNUM <= 4", "4"},
    {"RownumBesideSum", "SELECT SUM(VALOR) FROM T WHERE ROWNUM <= 3", "50"},
    {"RownumThenOrderBy", "SELECT ID FROM T WHERE ROWNUM <= 2 ORDER BY ID", "1;3"},
    {"OrderByThenRownum", "SELECT ID FROM (SELECT ID FROM T ORDER BY ID) WHERE ROWNUM <= 2", "1;2"},
    {"RownumBesideDistinct", "SELECT DISTINCT GRUPO FROM T WHERE ROWNUM <= 3 ORDER BY GRUPO", "A;B"},
    {"RownumAfterOtherTerms",
     "SELECT GRUPO, COUNT(*) FROM T WHERE VALOR > 10 AND ROWNUM <= 3 GROUP BY GRUPO ORDER BY GRUPO", "A|1;B|2"},
    {"RownumUnderAnAlias", "SELECT MAX(x.VALOR) FROM T x WHERE ROWNUM < 3", "20"},
    {"RownumThenFetch", "SELECT ID FROM T WHERE ROWNUM <= 3 ORDER BY ID DESC FETCH FIRST 2 ROWS ONLY", "3;2"},
    {"RownumOverAJoinBesideCount", "SELECT COUNT(*) FROM T a, T b WHERE a.ID = b.ID AND ROWNUM <= 2",
     "ORA-00900 join"},

    // Hierarchical queries: depth first, siblings in ORDER SIBLINGS BY order
    {"TwoRootsSiblingsOrdered",
     "SELECT LEVEL, NOME FROM CONTA START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY ORDEM",
     "1|Ativo;2|Bancos;3|Banco X;2|Caixa;1|Passivo;2|Fornecedores"},
    {"SiblingsDescending",
     "SELECT NOME FROM CONTA START WITH ID = 1 CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY NOME DESC",
     "Ativo;Caixa;Bancos;Banco X"},
    {"PriorOnTheRightSiblingsDescending",
     "SELECT ID FROM CONTA START WITH ID = 1 CONNECT BY PAI = PRIOR ID ORDER SIBLINGS BY ORDEM DESC",
     "1;11;12;121"},
    {"PathRootAndLeaf",
     "SELECT SYS_CONNECT_BY_PATH(NOME, '/'), CONNECT_BY_ROOT NOME, CONNECT_BY_ISLEAF FROM CONTA WHERE LEVEL = 3 "
     "START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI", "/Ativo/Bancos/Banco X|Ativo|1"},
    {"LeafPerRow",
     "SELECT ID, CONNECT_BY_ISLEAF FROM CONTA START WITH ID = 1 CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY ORDEM",
     "1|0;12|0;121|1;11|1"},
    {"WhereFiltersAfterTheTree",
     "SELECT ID FROM CONTA WHERE NOME LIKE 'B%' START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI "
     "ORDER SIBLINGS BY ORDEM", "12;121"},
    {"LevelInConnectByLimitsDepth",
     "SELECT COUNT(*) FROM CONTA START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI AND LEVEL <= 2", "5"},
    {"JoinInTheFrom",
     "SELECT c.NOME, p.NOME FROM CONTA c LEFT JOIN CONTA p ON p.ID = c.PAI START WITH c.ID = 12 "
     "CONNECT BY PRIOR c.ID = c.PAI", "Bancos|Ativo;Banco X|Bancos"},
    {"ConnectByBeforeStartWith",
     "SELECT SYS_CONNECT_BY_PATH(ID, '.') FROM CONTA CONNECT BY PRIOR ID = PAI START WITH ID = 2", ".2;.2.21"},
    {"EveryRowARootWithoutStartWith", "SELECT COUNT(*) FROM CONTA CONNECT BY PRIOR ID = PAI", "11"},
    {"OrderByAndFetchAfterTheTree",
     "SELECT NOME FROM CONTA START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI ORDER BY NOME FETCH FIRST 2 ROWS ONLY",
     "Ativo;Banco X"},
    {"RownumInTreeOrder", "SELECT ROWNUM, ID FROM CONTA START WITH ID = 2 CONNECT BY PRIOR ID = PAI", "1|2;2|21"},
    {"TreeInASubselect",
     "SELECT COUNT(*) FROM (SELECT ID FROM CONTA START WITH ID = 1 CONNECT BY PRIOR ID = PAI)", "4"},
    {"CycleIsAnError", "SELECT ID FROM CICLO START WITH ID = 1 CONNECT BY PRIOR ID = PAI", "ORA-01436"},
    {"NocycleStopsAtTheCycle",
     "SELECT ID, CONNECT_BY_ISCYCLE FROM CICLO START WITH ID = 1 CONNECT BY NOCYCLE PRIOR ID = PAI",
     "1|0;2|0;3|1"},
    {"StarReadsTheTableOnly", "SELECT * FROM CICLO START WITH ID = 2 CONNECT BY NOCYCLE PRIOR ID = PAI",
     "2|1;3|2;1|3"},
    {"IscycleNeedsNocycle",
     "SELECT CONNECT_BY_ISCYCLE FROM CICLO START WITH ID = 1 CONNECT BY PRIOR ID = PAI", "ORA-30930"},
    {"CommaJoinedTree",
     "SELECT 1 FROM CONTA a, CICLO b START WITH a.ID = 1 CONNECT BY PRIOR a.ID = a.PAI", "ORA-00900 comma"},
    {"PriorInTheSelectList",
     "SELECT PRIOR NOME FROM CONTA START WITH ID = 1 CONNECT BY PRIOR ID = PAI", "ORA-00900 PRIOR"},
    // A view's rows have no row id for the walk: refused, never taken for a loop or for no rows.
    {"ViewRefusedByName", "SELECT ID FROM V_CONTA START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI",
     "ORA-00900 view V_CONTA"},
    {"ViewRefusedUnderNocycle", "SELECT ID FROM v_conta CONNECT BY NOCYCLE PRIOR ID = PAI", "ORA-00900 view"},
    {"JoinedViewRefused",
     "SELECT c.ID FROM CONTA c JOIN V_CONTA v ON v.ID = c.ID START WITH c.PAI IS NULL CONNECT BY PRIOR c.ID = c.PAI",
     "ORA-00900 view V_CONTA"},

    // Window frames
    {"RowsAroundTheRow",
     "SELECT ID, SUM(VALOR) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) FROM T ORDER BY ID",
     "1|30;2|50;3|70;4|90;5|70;6|40"},
    {"RowsWholePartition",
     "SELECT ID, SUM(VALOR) OVER (PARTITION BY GRUPO ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND "
     "UNBOUNDED FOLLOWING) FROM T ORDER BY ID", "1|30;2|90;3|30;4|90;5|90;6|~"},
    {"RangeCurrentRowTakesEqualKeys",
     "SELECT ID, COUNT(*) OVER (ORDER BY VALOR RANGE BETWEEN CURRENT ROW AND CURRENT ROW) FROM T "
     "WHERE VALOR IS NOT NULL ORDER BY ID", "1|1;2|2;3|2;4|1;5|1"},
    {"RangeNumericOffset",
     "SELECT ID, SUM(VALOR) OVER (ORDER BY VALOR RANGE BETWEEN 10 PRECEDING AND CURRENT ROW) FROM T "
     "WHERE VALOR IS NOT NULL ORDER BY ID", "1|10;2|50;3|50;4|70;5|70"},
    {"RangeFollowingDescending",
     "SELECT ID, SUM(VALOR) OVER (ORDER BY VALOR DESC RANGE BETWEEN CURRENT ROW AND 10 FOLLOWING) FROM T "
     "WHERE VALOR IS NOT NULL ORDER BY ID", "1|10;2|50;3|50;4|70;5|70"},
    {"RangeOfDaysOverDates",
     "SELECT ID, COUNT(*) OVER (ORDER BY DIA RANGE BETWEEN 2 PRECEDING AND CURRENT ROW) FROM T ORDER BY ID",
     "1|1;2|2;3|3;4|3;5|1;6|3"},
    {"RangeOffsetOverText",
     "SELECT COUNT(*) OVER (ORDER BY GRUPO RANGE BETWEEN 1 PRECEDING AND CURRENT ROW) FROM T", "ORA-00902"},

    // MEDIAN and KEEP
    {"MedianOfAnOddCount", "SELECT MEDIAN(VALOR) FROM T WHERE ID <= 5", "20"},
    {"MedianOfAnEvenCountLeavesNullsOut", "SELECT MEDIAN(VALOR) FROM T WHERE ID >= 2", "25"},
    {"MedianOfNullsIsNull", "SELECT MEDIAN(VALOR) FROM T WHERE ID = 6", "~"},
    {"MedianPerGroup", "SELECT GRUPO, MEDIAN(VALOR) FROM T GROUP BY GRUPO ORDER BY GRUPO", "A|15;B|30;C|~"},
    {"MedianOverPartition",
     "SELECT ID, MEDIAN(VALOR) OVER (PARTITION BY GRUPO) FROM T ORDER BY ID", "1|15;2|30;3|15;4|30;5|30;6|~"},
    {"MedianOfDecimals",
     "SELECT MEDIAN(V) FROM (SELECT 0.1 V FROM DUAL UNION ALL SELECT 0.2 FROM DUAL UNION ALL SELECT 1/3 FROM DUAL "
     "UNION ALL SELECT 5 FROM DUAL)",
     "0.2666666666666666666666666666666666666667"},
    {"MedianOfOneLongNumber", "SELECT MEDIAN(1/3) * 3 FROM DUAL", "0.9999999999999999999999999999999999999999"},
    {"MedianOfDates", "SELECT TO_CHAR(MEDIAN(DIA), 'DD/MM') FROM T WHERE ID IN (1, 2, 3, 4)", "02/01"},
    {"KeepFirst", "SELECT MIN(ID) KEEP (DENSE_RANK FIRST ORDER BY VALOR DESC NULLS LAST) FROM T", "5"},
    {"KeepLastTakesNullKeys", "SELECT MAX(ID) KEEP (DENSE_RANK LAST ORDER BY VALOR) FROM T", "6"},
    {"KeepSumAndCountOfTies",
     "SELECT SUM(ID) KEEP (DENSE_RANK FIRST ORDER BY VALOR DESC NULLS LAST, GRUPO DESC), "
     "COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY VALOR DESC), "
     "AVG(ID) KEEP (DENSE_RANK LAST ORDER BY GRUPO, VALOR NULLS FIRST) FROM T WHERE VALOR IN (10, 20)",
     "2|2|2"},
    {"KeepPerGroup",
     "SELECT GRUPO, MAX(VALOR) KEEP (DENSE_RANK FIRST ORDER BY ID) FROM T GROUP BY GRUPO ORDER BY GRUPO",
     "A|10;B|20;C|~"},
    {"KeepOverPartition",
     "SELECT ID, MIN(ID) KEEP (DENSE_RANK LAST ORDER BY VALOR NULLS FIRST) OVER (PARTITION BY GRUPO) FROM T "
     "ORDER BY ID", "1|3;2|5;3|3;4|5;5|5;6|6"},
    {"KeepOfAnotherFunction", "SELECT STDDEV(ID) KEEP (DENSE_RANK FIRST ORDER BY VALOR) FROM T",
     "ORA-00900 STDDEV"},
};
// clang-format on

class RowShapeTest : public ::testing::TestWithParam<Case> {};

// Each case goes down one of two paths, chosen by its expected text: rows are compared whole,
// while an error is compared by its code and, if the case gives one, by a part of its message.
// Only a part is asked for, so the rest of the wording can change without breaking the case.
TEST_P(RowShapeTest, GivesOracleAnswer) {
    const Case& c = GetParam();
    // The tables are built anew for each case, so cases can run alone or in any order and none
    // sees what another did.
    TestDatabase database(fixture);
    Connection connection = database.open();
    Params params;
    // Names are given without the colon. CountFromBind sets o to 1 and n to 3, so the query skips
    // ID 1 and returns "2;3;4".
    for (const auto& [name, value] : c.params)
        params.set(name, value);
    // As a std::string the text can be searched and cut, which the plain character pointer in the
    // case does not offer.
    const std::string expected = c.expected;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. An empty expectation does not match and goes to the row comparison, where it means
    // that the query returns nothing.
    if (expected.rfind("ORA-", 0) != 0) {
        // The whole result is compared as one string, so the order of the rows counts too. A query
        // needs an ORDER BY, a tree walk or a single row for its answer to be fixed.
        // MedianOfAnEvenCountLeavesNullsOut has a single row: the values are 20, 20, 30 and 40
        // once the null is dropped, and the mean of the middle two is 25.
        EXPECT_EQ(rowsText(connection.fetchAll(c.query, params)), expected) << c.query;
        return;
    }
    try {
        // Fetching everything inside the try covers errors found when the statement is prepared as
        // well as those met while rows are read, such as the loop in CICLO.
        const std::string rows = rowsText(connection.fetchAll(c.query, params));
        // Without this line a query that should fail but succeeds would pass the test in silence.
        // The rows are added to show what came back instead.
        ADD_FAILURE() << "no error for " << c.query << ", rows " << rows;
    } catch (const Error& error) {
        const std::string message = error.what();
        // The code takes nine characters, ORA- and five digits. A shorter message is not a problem
        // for substr from position 0; it just compares as different.
        EXPECT_EQ(message.substr(0, 9), expected.substr(0, 9)) << message;
        // A bare code such as "ORA-00905" has 9 characters and no text to look for. The check also
        // protects the substr(10) below, which throws when the string is shorter than 10.
        if (expected.size() > 10) {
            // The wanted part starts after the code and one space: "ORA-00900 view V_CONTA" looks
            // for "view V_CONTA" anywhere in the message, with upper and lower case kept apart. A
            // case written with two spaces would look for a leading space as well.
            EXPECT_NE(message.find(expected.substr(10)), std::string::npos) << message;
        }
    }
}

// Turns each element of the table into a test of its own, so one wrong answer does not hide the
// others and a single case can be picked with a filter. A new construct needs only a new element
// in the table.
INSTANTIATE_TEST_SUITE_P(Constructs, RowShapeTest, ::testing::ValuesIn(cases), caseName<Case>);

// Headings need their own test because rowsText gives the values without the column names. An
// expression with no alias is named after its own text in upper case with the spaces removed:
// CONNECT_BY_ROOT NOME becomes CONNECT_BY_ROOTNOME, and the space after the comma in
// SYS_CONNECT_BY_PATH goes too.
TEST(RowShapeHeadings, PseudoColumnsAloneKeepOracleNames) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    // The extra parentheses around the expected vector are needed: the preprocessor does not treat
    // braces as grouping, so the commas in the list would otherwise split it into several macro
    // arguments.
    EXPECT_EQ(
        connection
            .fetchAll("SELECT LEVEL, CONNECT_BY_ISLEAF, CONNECT_BY_ROOT NOME, SYS_CONNECT_BY_PATH(ID, '/'), "
                      "ROWNUM FROM CONTA START WITH ID = 2 CONNECT BY PRIOR ID = PAI")
            .columns,
        (std::vector<std::string>{"LEVEL", "CONNECT_BY_ISLEAF", "CONNECT_BY_ROOTNOME",
                                  "SYS_CONNECT_BY_PATH(ID,'/')", "ROWNUM"}));
}

} // namespace
} // namespace engine::test
