// Statements Oracle's parser refuses for a name, a group or a type are refused here too, with
// Oracle's error; the statements beside them that Oracle accepts still run.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <vector>

namespace engine::test {
namespace {

// The rows are picked for the cases below. Orders 1 and 2 share property 10, so a sub-query on it
// gives two rows, while property 11 has one order. ID exists in both tables and is therefore
// ambiguous when bare in a join; NOME is only in ORVAN_PEC__PROP. VALOR has a null and sums to
// 10.5 + 0.5 = 11. The CEP of property 10 is numeric text, so CEP - 11101 gives 10 and matches its
// own key, while property 11 gives 11121 and matches nothing. The view renames ID to ID_ORDEM.
// Changing a row here means rechecking the expected texts.
const char* const fixture = R"(
CREATE TABLE ORVAN_PEC__ORDEM (ID NUMBER PRIMARY KEY, SITUACAO VARCHAR2(2), ID_PROP NUMBER,
                               DATA_ABATE DATE, VALOR NUMBER);
CREATE TABLE ORVAN_PEC__PROP (ID NUMBER PRIMARY KEY, CEP VARCHAR2(8), NOME VARCHAR2(40));
CREATE VIEW ORVAN_PEC__V_ORDEM AS SELECT ID AS ID_ORDEM, VALOR FROM ORVAN_PEC__ORDEM;
INSERT INTO ORVAN_PEC__ORDEM VALUES (1, 'AB', 10, '2024-03-01 00:00:00', 10.5),
                                    (2, 'CA', 10, '2024-03-01 00:00:00', NULL),
                                    (3, NULL, 11, '2024-03-02 00:00:00', 0.5);
INSERT INTO ORVAN_PEC__PROP VALUES (10, '11111', 'Fazenda'), (11, '22222', 'Sítio');
)";

// One statement and the one error it must raise. The codes tell near neighbours apart, so a case
// must break a single rule. A bare column beside an aggregate is 937 without a GROUP BY and 979
// when a GROUP BY leaves it out. An aggregate where none may stand is 934, and one inside another
// without GROUP BY is 978. GROUP BY 1 groups by a constant and not by the first item, which leaves
// ID_PROP ungrouped: 979. ORDER BY 2 does mean a position, and past a list of one item it is 1785.
struct Refused {
    const char* name;
    const char* sql;
    // The number alone, without prefix or leading zeros: 904 stands for ORA-00904.
    int code; // Oracle's error
};

// clang-format off
const std::vector<Refused> refused = {
    // names
    {"AliasInWhere", "SELECT VALOR * 2 AS DOBRO FROM ORVAN_PEC.ORDEM WHERE DOBRO > 1", 904},
    {"AliasInGroupBy", "SELECT SITUACAO AS S, COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY S", 904},
    {"AliasInHaving", "SELECT ID_PROP, COUNT(*) AS N FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP HAVING N > 1", 904},
    {"AliasInJoinCondition",
     "SELECT o.ID AS ORDEM_ID FROM ORVAN_PEC.ORDEM o JOIN ORVAN_PEC.PROP p ON ORDEM_ID = p.ID", 904},
    {"AliasInSameSelectList", "SELECT VALOR AS V, V + 1 FROM ORVAN_PEC.ORDEM", 904},
    {"SharedColumnBare", "SELECT ID FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p WHERE o.ID_PROP = p.ID", 918},
    {"SharedColumnInWhere",
     "SELECT o.VALOR FROM ORVAN_PEC.ORDEM o JOIN ORVAN_PEC.PROP p ON o.ID_PROP = p.ID WHERE ID = 1", 918},
    {"SharedColumnInSubquery",
     "SELECT 1 FROM DUAL WHERE EXISTS (SELECT ID FROM ORVAN_PEC.ORDEM, ORVAN_PEC.PROP)", 918},
    {"SharedColumnThroughInlineView",
     "SELECT ID FROM (SELECT ID, VALOR FROM ORVAN_PEC.ORDEM) a, ORVAN_PEC.PROP p", 918},
    // groups
    {"ColumnBesideAggregate", "SELECT SITUACAO, COUNT(*) FROM ORVAN_PEC.ORDEM", 937},
    {"ColumnInExpressionBesideAggregate", "SELECT SUM(VALOR) + ID FROM ORVAN_PEC.ORDEM", 937},
    {"ItemNotGrouped", "SELECT ID_PROP, SITUACAO, COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP", 979},
    {"ItemNotGroupedInFunction", "SELECT UPPER(SITUACAO), COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP", 979},
    {"OrderByNotGrouped", "SELECT ID_PROP, COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP ORDER BY VALOR", 979},
    {"GroupedOnQualifiedItemBare",
     "SELECT o.ID_PROP, p.NOME FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p WHERE o.ID_PROP = p.ID "
     "GROUP BY o.ID_PROP", 979},
    {"AggregateInWhere", "SELECT ID FROM ORVAN_PEC.ORDEM WHERE SUM(VALOR) > 1", 934},
    {"AggregateInGroupBy", "SELECT COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY COUNT(*)", 934},
    {"AggregateInJoinCondition",
     "SELECT 1 FROM ORVAN_PEC.ORDEM o JOIN ORVAN_PEC.PROP p ON MAX(o.ID_PROP) = p.ID", 934},
    {"NestedAggregateWithoutGroupBy", "SELECT MAX(COUNT(*)) FROM ORVAN_PEC.ORDEM", 978},
    {"NestedAggregateWithGroupBy", "SELECT MAX(COUNT(*)) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP", 900},
    {"GroupByPositionIsAConstant", "SELECT ID_PROP, COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY 1", 979},
    {"OrderByPositionPastTheList", "SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY 2", 1785},
    {"DateComparedWithNumber", "SELECT ID FROM ORVAN_PEC.ORDEM WHERE DATA_ABATE = 5", 932},
    {"NumberComparedWithDateLiteral", "SELECT ID FROM ORVAN_PEC.ORDEM WHERE VALOR > DATE '2024-01-01'", 932},
    {"DistinctOrderedByUnselected", "SELECT DISTINCT SITUACAO FROM ORVAN_PEC.ORDEM ORDER BY VALOR", 1791},
    {"DistinctOrderedByOtherTableColumn",
     "SELECT DISTINCT o.SITUACAO FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p WHERE o.ID_PROP = p.ID ORDER BY p.NOME",
     1791},
    // CASE converts nothing
    {"CaseResultsOfTextAndNumber", "SELECT CASE WHEN ID = 1 THEN 'um' ELSE 0 END FROM ORVAN_PEC.ORDEM", 932},
    {"CaseResultsOfTwoColumnTypes",
     "SELECT CASE WHEN ID = 1 THEN VALOR ELSE SITUACAO END FROM ORVAN_PEC.ORDEM", 932},
    {"CaseResultsOfDateAndNumber", "SELECT CASE WHEN ID = 1 THEN DATA_ABATE ELSE 1 END FROM ORVAN_PEC.ORDEM", 932},
    {"SimpleCaseOfTextColumnAndNumbers", "SELECT CASE SITUACAO WHEN 1 THEN 'x' END FROM ORVAN_PEC.ORDEM", 932},
    {"CaseInWhereOfTwoTypes",
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE NVL(VALOR, 0) = CASE WHEN ID > 1 THEN 1 ELSE 'x' END", 932},
    // a sub-query standing for one value, as the rows come
    {"ScalarSubqueryOfTwoRowsInSelectList",
     "SELECT p.ID, (SELECT o.ID FROM ORVAN_PEC.ORDEM o WHERE o.ID_PROP = p.ID) FROM ORVAN_PEC.PROP p", 1427},
    {"ScalarSubqueryOfTwoRowsBesideComparison",
     "SELECT ID FROM ORVAN_PEC.PROP WHERE ID = (SELECT ID_PROP FROM ORVAN_PEC.ORDEM)", 1427},
    {"ScalarSubqueryOfTwoRowsAsArgument",
     "SELECT NVL((SELECT VALOR FROM ORVAN_PEC.ORDEM WHERE VALOR IS NOT NULL), 0) FROM DUAL", 1427},
    {"DistinctScalarSubqueryOfTwoValues", "SELECT (SELECT DISTINCT ID_PROP FROM ORVAN_PEC.ORDEM) FROM DUAL", 1427},
    {"GroupedScalarSubqueryOfTwoGroups",
     "SELECT (SELECT COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP) FROM DUAL", 1427},
    {"UnionScalarSubqueryOfTwoRows", "SELECT (SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL) FROM DUAL", 1427},
    {"ScalarSubqueryInUpdate",
     "UPDATE ORVAN_PEC.PROP SET NOME = (SELECT SITUACAO FROM ORVAN_PEC.ORDEM WHERE ID_PROP = 10)", 1427},
    // set operators
    {"UnionOfNumberAndText", "SELECT ID FROM ORVAN_PEC.ORDEM UNION SELECT NOME FROM ORVAN_PEC.PROP", 1790},
    {"UnionOfDateAndNumber", "SELECT DATA_ABATE FROM ORVAN_PEC.ORDEM UNION ALL SELECT 1 FROM DUAL", 1790},
    {"MinusOfTextAndNumberLiteral", "SELECT 'a' FROM DUAL MINUS SELECT 1 FROM DUAL", 1790},
    {"UnionOfTwoAndOneColumns", "SELECT ID, VALOR FROM ORVAN_PEC.ORDEM UNION SELECT ID FROM ORVAN_PEC.PROP", 1789},
};
// clang-format on

void PrintTo(const Refused& c, std::ostream* out) {
    *out << c.name;
}

class RefusedTest : public ::testing::TestWithParam<Refused> {};

// Passes only if the statement throws an Error with the expected code. Any other exception type is
// not caught here and fails the case through googletest.
TEST_P(RefusedTest, WithOraclesError) {
    // A database for each case: one of the statements is an UPDATE, and were it to run by mistake
    // it would overwrite NOME only in its own copy.
    TestDatabase database(fixture);
    Connection connection = database.open();
    try {
        // Fetching all the rows matters for the sub-query cases, whose error 1427 depends on the
        // data. In the first of them, property 10 has orders 1 and 2, so the single value asked
        // for has two candidates.
        connection.fetchAll(GetParam().sql);
        // FAIL records the failure and returns from the test, so the handler below sees only
        // errors from the statement.
        FAIL() << "no error for " << GetParam().sql;
    } catch (const Error& error) {
        // Only the code is compared; the message is printed to help with a mismatch.
        EXPECT_EQ(error.code(), GetParam().code) << error.what();
    }
}

// The prefix Checks is used again for the accepted statements; the suite name keeps the two sets
// of test names apart.
INSTANTIATE_TEST_SUITE_P(Checks, RefusedTest, ::testing::ValuesIn(refused), caseName<Refused>);

// A statement that must run, and its rows. Many differ from a refused one by a single point. An
// alias that is also a column shows how names resolve: in WHERE VALOR > 1 the column is meant, so
// only order 1 with 10.5 passes and the result is 10; read as the alias ID * 10, all three orders
// would pass. In 1 || 5 + 5 both operators have the same precedence and go left to right: '15' + 5
// = 20.
struct Accepted {
    const char* name;
    const char* sql;
    // Rows are separated by a semicolon, columns by a bar, and a null is written as a tilde:
    // "10|AB;10|CA;11|~" is three rows of two columns. The order of rows counts, so a statement
    // that returns several needs an ORDER BY that settles it. Nulls sort last in ascending order,
    // and the empty string is a null, which is why the union case ends in "~|~".
    const char* expected;
};

// Next to each refusal, what Oracle accepts: the checks must not refuse it.
// clang-format off
const std::vector<Accepted> accepted = {
    {"AliasInOrderBy", "SELECT VALOR * 2 AS DOBRO FROM ORVAN_PEC.ORDEM WHERE VALOR IS NOT NULL ORDER BY DOBRO",
     "1;21"},
    {"AliasThatIsAlsoAColumn", "SELECT ID * 10 AS VALOR FROM ORVAN_PEC.ORDEM WHERE VALOR > 1", "10"},
    {"SharedColumnQualified",
     "SELECT o.ID FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p WHERE o.ID_PROP = p.ID ORDER BY o.ID", "1;2;3"},
    {"SharedColumnInUsing",
     "SELECT ID, NOME FROM ORVAN_PEC.PROP JOIN (SELECT ID_PROP AS ID FROM ORVAN_PEC.ORDEM WHERE ID = 3) "
     "USING (ID)", "11|Sítio"},
    {"SchemaQualifiedColumn", "SELECT ORVAN_PEC.PROP.NOME FROM ORVAN_PEC.PROP WHERE ORVAN_PEC.PROP.ID = 10",
     "Fazenda"},
    {"CorrelatedSubquery",
     "SELECT p.NOME, (SELECT COUNT(*) FROM ORVAN_PEC.ORDEM o WHERE o.ID_PROP = p.ID) FROM ORVAN_PEC.PROP p "
     "ORDER BY p.ID", "Fazenda|2;Sítio|1"},
    {"CorrelatedBareNameOfOuterTable",
     "SELECT NOME FROM ORVAN_PEC.PROP WHERE EXISTS (SELECT 1 FROM ORVAN_PEC.ORDEM o WHERE o.ID_PROP = CEP - 11101)",
     "Fazenda"},
    {"GroupedItems",
     "SELECT ID_PROP, COUNT(*), SUM(VALOR) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP ORDER BY ID_PROP",
     "10|2|10.5;11|1|0.5"},
    {"GroupedExpressionInsideExpression",
     "SELECT ID_PROP + 1, (ID_PROP + 1) * 2, COUNT(*) FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP + 1 "
     "ORDER BY 1", "11|22|2;12|24|1"},
    {"GroupedQualifiedSelectedBare",
     "SELECT ID_PROP, COUNT(*) FROM ORVAN_PEC.ORDEM o GROUP BY o.ID_PROP ORDER BY COUNT(*)", "11|1;10|2"},
    {"ConstantsBesideAggregate", "SELECT 'Total', :P, SYSDATE - SYSDATE, COUNT(*) FROM ORVAN_PEC.ORDEM",
     "Total|7|0|3"},
    {"AnalyticBesideColumns", "SELECT ID, SUM(VALOR) OVER () FROM ORVAN_PEC.ORDEM ORDER BY ID", "1|11;2|11;3|11"},
    {"AggregateInScalarSubqueryOfWhere",
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE VALOR = (SELECT MAX(VALOR) FROM ORVAN_PEC.ORDEM)", "1"},
    {"OrderByAggregateAlias",
     "SELECT ID_PROP, COUNT(*) AS N FROM ORVAN_PEC.ORDEM GROUP BY ID_PROP ORDER BY N DESC", "10|2;11|1"},
    {"DistinctOrderedBySelected",
     "SELECT DISTINCT o.SITUACAO AS S FROM ORVAN_PEC.ORDEM o WHERE SITUACAO IS NOT NULL ORDER BY SITUACAO DESC",
     "CA;AB"},
    {"DistinctOrderedByAliasAndPosition",
     "SELECT DISTINCT ID_PROP AS P, SITUACAO FROM ORVAN_PEC.ORDEM ORDER BY P, 2", "10|AB;10|CA;11|~"},
    {"UnionOfSameGroups",
     "SELECT ID, NOME FROM ORVAN_PEC.PROP UNION SELECT ID, SITUACAO FROM ORVAN_PEC.ORDEM WHERE ID = 1 "
     "UNION SELECT NULL, '' FROM DUAL ORDER BY 1", "1|AB;10|Fazenda;11|Sítio;~|~"},
    {"CaseResultsOfOneTypeWithNull",
     "SELECT CASE WHEN ID = 1 THEN 'um' ELSE NULL END FROM ORVAN_PEC.ORDEM WHERE ID < 3 ORDER BY ID", "um;~"},
    {"NestedCaseOfOneType",
     "SELECT CASE WHEN ID = 1 THEN CASE WHEN VALOR > 1 THEN 'a' ELSE 'b' END ELSE SITUACAO END "
     "FROM ORVAN_PEC.ORDEM WHERE ID < 3 ORDER BY ID", "a;CA"},
    {"CaseResultOfConcatenationSummed",
     "SELECT CASE WHEN ID = 1 THEN 1 || 5 + 5 ELSE 0 END FROM ORVAN_PEC.ORDEM WHERE ID = 1", "20"},
    {"SimpleCaseOfOneType",
     "SELECT CASE ID_PROP WHEN 10 THEN 'dez' ELSE 'outro' END FROM ORVAN_PEC.ORDEM WHERE ID IN (1, 3) "
     "ORDER BY ID", "dez;outro"},
    {"DateComparedWithTextAndDate",
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE DATA_ABATE >= DATE '2024-03-02' AND DATA_ABATE < SYSDATE "
     "AND ID + 1 = 4", "3"},
    {"ScalarSubqueryOfOneRow",
     "SELECT p.NOME, (SELECT o.ID FROM ORVAN_PEC.ORDEM o WHERE o.ID_PROP = p.ID) FROM ORVAN_PEC.PROP p "
     "WHERE p.ID = 11", "Sítio|3"},
    {"ScalarSubqueryOfNoRow", "SELECT (SELECT ID FROM ORVAN_PEC.ORDEM WHERE ID > 5) FROM DUAL", "~"},
    {"ScalarSubqueryKeepsItsDate",
     "SELECT TO_CHAR((SELECT DATA_ABATE FROM ORVAN_PEC.ORDEM WHERE ID = 3), 'DD/MM/YYYY') FROM DUAL",
     "02/03/2024"},
    {"DistinctScalarSubqueryOfOneValue",
     "SELECT (SELECT DISTINCT ID_PROP FROM ORVAN_PEC.ORDEM WHERE ID < 3) FROM DUAL", "10"},
    {"ScalarSubqueryCutByRownum", "SELECT (SELECT ID FROM ORVAN_PEC.ORDEM WHERE ROWNUM = 1) FROM DUAL", "1"},
    {"ScalarAggregateOverManyRows", "SELECT (SELECT SUM(VALOR) FROM ORVAN_PEC.ORDEM) FROM DUAL", "11"},
    {"SubqueriesOfRowsLeftAlone",
     "SELECT COUNT(*) FROM ORVAN_PEC.PROP p WHERE p.ID IN (SELECT ID_PROP FROM ORVAN_PEC.ORDEM) "
     "AND EXISTS (SELECT 1 FROM ORVAN_PEC.ORDEM)", "2"},
    {"WithClauseColumns",
     "WITH t (N, V) AS (SELECT ID, VALOR FROM ORVAN_PEC.ORDEM) SELECT N FROM t WHERE V > 1", "1"},
    {"ViewColumns", "SELECT ID_ORDEM FROM ORVAN_PEC.V_ORDEM WHERE VALOR < 1", "3"},
    {"CorrelatedAliasInNotExists",
     "SELECT COUNT(*) FROM ORVAN_PEC.PROP p WHERE NOT EXISTS (SELECT 1 FROM ORVAN_PEC.ORDEM WHERE ID_PROP = p.ID)",
     "0"},
};
// clang-format on

void PrintTo(const Accepted& c, std::ostream* out) {
    *out << c.name;
}

class AcceptedTest : public ::testing::TestWithParam<Accepted> {};

// There is no handler here: an Error thrown by a check that refuses too much leaves the test body
// and fails the case through googletest.
TEST_P(AcceptedTest, GivesOracleRows) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    Params params;
    // Bound for every case, though only ConstantsBesideAggregate names :P, where the 7 shows up as
    // the second column. A new case with another bind name needs its value set here as well.
    params.set("P", Value(7));
    // The statement is added to the message because the expected rows alone do not show which
    // query gave them.
    EXPECT_EQ(rowsText(connection.fetchAll(GetParam().sql, params)), GetParam().expected) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(Checks, AcceptedTest, ::testing::ValuesIn(accepted), caseName<Accepted>);

// The checks read the schema as it is when a statement is first prepared; a statement prepared
// before a column was added that makes a bare name shared fails as Oracle's would on its next run.
TEST(SemanticChecks, FollowTheSchemaAsItChanges) {
    // The order of steps is the test: the statement has to run once before the column is added, so
    // that this connection has already prepared it under the old schema. Without that first run,
    // both later attempts would be first preparations and a stale check would go unnoticed.
    TestDatabase database(fixture);
    Connection connection = database.open();
    // NOME is left bare on purpose, as the name that becomes shared; ID is in both tables from the
    // start and so has to be qualified. The two conditions pick one order and one property, hence
    // a single row.
    const std::string sql =
        "SELECT NOME FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p WHERE o.ID = 1 AND p.ID = 10";
    EXPECT_EQ(rowsText(connection.fetchAll(sql)), "Fazenda");
    // Goes through the database object and not through the connection, and so uses the table's
    // double-underscore name. From here on both tables have a NOME.
    database.run("ALTER TABLE ORVAN_PEC__ORDEM ADD COLUMN NOME VARCHAR2(10)");
    // Takes the session as a parameter so that the same text and the same expectation serve the
    // old connection and the new one.
    const auto refusedAsShared = [&](Connection& session) {
        try {
            session.fetchAll(sql);
            // ADD_FAILURE records the failure and carries on, so the second session is still tried
            // when the first one wrongly succeeds.
            ADD_FAILURE() << "no error once the name is shared";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 918) << error.what();
        }
    };
    // The connection that ran the statement successfully before the change must now refuse it.
    refusedAsShared(connection);
    // A session opened after the change prepares the statement for the first time, so it covers
    // the check against the new schema with no earlier run behind it.
    Connection fresh = database.open();
    refusedAsShared(fresh);
}

} // namespace
} // namespace engine::test
