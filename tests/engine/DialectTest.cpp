// Each Oracle construct the adapter handles, run on a tiny database, against the rows Oracle gives.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <vector>

namespace engine::test {
namespace {

// Runs Oracle SQL through the adapter on a SQLite database and compares what comes back with
// Oracle's answer: rows for the supported constructs, an error for the refused ones. Two tables of
// cases feed two parameterised tests, and three plain tests check column names, division by zero
// and statements strung together outside a block. The tests share no state but these constants:
// each builds its own database from this script, so a case may delete rows or step the sequence
// and the next still finds the values written here.
const char* const fixture = R"(
CREATE TABLE ORVAN_PEC__ORDEM (ID NUMBER PRIMARY KEY, SITUACAO VARCHAR2(2), ID_PROP NUMBER,
                               DATA_ABATE DATE, VALOR NUMBER);
CREATE TABLE ORVAN_PEC__PROP (ID NUMBER PRIMARY KEY, CEP VARCHAR2(8), NOME VARCHAR2(40));
CREATE TABLE ORVAN_FIN__CEP (CEP VARCHAR2(8) PRIMARY KEY, CODIGO_CIDADE NUMBER);
CREATE TABLE ORVAN_FIN__CIDADE (ID_CIDADE NUMBER PRIMARY KEY, UF VARCHAR2(2), TIPO VARCHAR2(1));
INSERT INTO ORVAN_PEC__ORDEM VALUES (1, 'AB', 10, '2024-03-01 00:00:00', 10.5),
                                    (2, 'CA', 11, '2024-03-01 00:00:00', NULL),
                                    (3, NULL, 12, '2024-03-02 00:00:00', 0.5);
INSERT INTO ORVAN_PEC__PROP VALUES (10, '11111', 'Fazenda Água'), (11, '22222', 'Sítio'), (12, NULL, 'joão');
INSERT INTO ORVAN_FIN__CEP VALUES ('11111', 100), ('22222', 999);
INSERT INTO ORVAN_FIN__CIDADE VALUES (100, 'SP', 'x');
CREATE TABLE ORACLE_SEQUENCES (SEQUENCE_NAME TEXT PRIMARY KEY, LAST_NUMBER INTEGER NOT NULL,
                               INCREMENT_BY INTEGER NOT NULL DEFAULT 1);
INSERT INTO ORACLE_SEQUENCES VALUES ('ORVAN_PEC.SQ_TESTE', 5, 1);
)";

// The order -> property -> postal code -> city chain; order 2's postal code names a missing city.
const char* const chain = "FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p, ORVAN_FIN.CEP ce, ORVAN_FIN.CIDADE c "
                          "WHERE o.ID_PROP = p.ID ";

// One construct with its answer. A case that changes data puts the change in `before` and lets
// `query` read what it left: DeleteWithoutFrom deletes one of the two postal codes, so COUNT(*)
// gives 1.
struct Case {
    const char* name;
    // Session state made here lasts into the query. SequenceCurrValAfterNextVal steps the sequence
    // from 5 to 6 first, and CURRVAL then reads 6; the Nls cases call SET_NLS_PARAMETERS here, so
    // '10,5' in a query compares as the number 10.5.
    std::vector<const char*> before; // executed first, in order
    // A std::string because the outer-join cases splice `chain` into the middle of a statement.
    // `chain` ends inside the WHERE with a blank, so what follows it has to go on from there, with
    // AND for instance.
    std::string query;
    // Names go without the colon. An empty text counts as NULL, which is why EmptyBoundValueIsNull
    // gets 'nulo' from NVL. With :n = 2, ROWNUM <= :n lets rows 1 and 2 through and ROWNUM < :n
    // just row 1.
    std::vector<std::pair<const char*, Value>> params;
    // The rows as rowsText writes them: `|` between columns, `;` between rows, `~` for NULL, and
    // an empty string when no row comes back. OuterJoinChainThroughMissingRow reads
    // 1|100|SP;2|999|~;3|~|~ because order 1 reaches city 100, order 2 stops at code 999, which no
    // city has, and order 3's property has no postal code. Separators inside a value are not
    // escaped: in DateMasksWithNls the first bar of `||` belongs to the text and shows that Month
    // is padded to nine characters.
    const char* expected;
};

// clang-format off
const std::vector<Case> cases = {
    {"OuterJoinChainThroughMissingRow", {},
     std::string("SELECT o.ID, ce.CODIGO_CIDADE, c.UF ") + chain +
         "AND p.CEP = ce.CEP(+) AND ce.CODIGO_CIDADE = c.ID_CIDADE(+) ORDER BY o.ID",
     {}, "1|100|SP;2|999|~;3|~|~"},
    {"OuterJoinMarkWithBlanks", {},
     std::string("SELECT o.ID, c.UF ") + chain +
         "AND p.CEP = ce.CEP ( + ) AND ce.CODIGO_CIDADE = c.ID_CIDADE( +) ORDER BY o.ID",
     {}, "1|SP;2|~;3|~"},
    {"OuterJoinListedBeforeItsPartner", {},
     "SELECT o.ID, c.UF FROM ORVAN_FIN.CIDADE c, ORVAN_FIN.CEP ce, ORVAN_PEC.PROP p, ORVAN_PEC.ORDEM o "
     "WHERE o.ID_PROP = p.ID AND ce.CODIGO_CIDADE = c.ID_CIDADE(+) AND p.CEP = ce.CEP(+) ORDER BY o.ID",
     {}, "1|SP;2|~;3|~"},
    {"ConstantFilterOnOuterSideStaysInJoin", {},
     std::string("SELECT o.ID, c.UF ") + chain +
         "AND p.CEP = ce.CEP(+) AND ce.CODIGO_CIDADE = c.ID_CIDADE(+) AND c.TIPO(+) = 'y' ORDER BY o.ID",
     {}, "1|~;2|~;3|~"},
    {"PlainFilterOnOuterSideRemovesRows", {},
     std::string("SELECT o.ID, c.UF ") + chain +
         "AND p.CEP = ce.CEP(+) AND ce.CODIGO_CIDADE = c.ID_CIDADE(+) AND c.TIPO = 'x' ORDER BY o.ID",
     {}, "1|SP"},
    {"OuterJoinInsideSubSelect", {},
     "SELECT (SELECT COUNT(*) FROM ORVAN_PEC.PROP p, ORVAN_FIN.CEP ce WHERE p.CEP = ce.CEP(+) "
     "AND ce.CODIGO_CIDADE IS NULL) N FROM DUAL",
     {}, "1"},
    {"BetweenInsideOuterJoinedQuery", {},
     std::string("SELECT o.ID ") + chain + "AND p.CEP = ce.CEP(+) AND o.ID BETWEEN 2 AND 3 ORDER BY o.ID",
     {}, "2;3"},
    {"UnaliasedSchemaTableTakesBareName", {},
     "SELECT CEP.CODIGO_CIDADE FROM ORVAN_FIN.CEP WHERE CEP.CEP = '11111'", {}, "100"},
    {"DecodeMatchesNullWithNull", {},
     "SELECT ID, DECODE(SITUACAO, NULL, 'nula', 'CA', 'canc', 'outra') FROM ORVAN_PEC.ORDEM ORDER BY ID",
     {}, "1|outra;2|canc;3|nula"},
    {"DecodeEmptyStringIsNull", {},
     "SELECT DECODE(SITUACAO, '', 'vazia', 'x') FROM ORVAN_PEC.ORDEM WHERE ID = 3", {}, "vazia"},
    {"DecodeWithoutDefaultGivesNull", {},
     "SELECT DECODE(ID, 1, 'um') FROM ORVAN_PEC.ORDEM ORDER BY ID", {}, "um;~;~"},
    {"DecodeOverWindowFunction", {},
     "SELECT ID, DECODE(SUM(VALOR) OVER(), 0, 0, ROUND((NVL(VALOR, 0) * 100) / SUM(VALOR) OVER(), 2)) "
     "FROM ORVAN_PEC.ORDEM ORDER BY ID",
     {}, "1|95.45;2|0;3|4.55"},
    {"Nvl", {}, "SELECT NVL(VALOR, -1) FROM ORVAN_PEC.ORDEM ORDER BY ID", {}, "10.5;-1;0.5"},
    // The second argument when the first has a value, the third when it is null ('' included).
    {"Nvl2", {},
     "SELECT NVL2(VALOR, 'tem', 'nulo'), NVL2(SITUACAO, ID, -ID), NVL2('', 1, 0) FROM ORVAN_PEC.ORDEM "
     "ORDER BY ID", {},
     "tem|1|0;nulo|2|0;tem|-3|0"},
    {"SubstrFromZeroAndNumbers", {},
     "SELECT SUBSTR('abcdef', 0, 3), SUBSTR('abcdef', -2), SUBSTR('abc', 5), SUBSTR(VALOR, 1, 2), "
     "SUBSTR('joão', 3, 1) FROM ORVAN_PEC.ORDEM WHERE ID = 3",
     {}, "abc|ef|~|.5|ã"},
    // Two text literals are CHAR to Oracle and compare blank-padded (a tab sorts below the padding
    // blank); a VARCHAR2 column beside a literal compares without padding.
    {"TextLiteralsCompareBlankPadded", {},
     "SELECT CASE WHEN 'a ' = 'a' THEN 1 ELSE 0 END, CASE WHEN 'a' < 'a  ' THEN 1 ELSE 0 END, "
     "CASE WHEN 'a' IN ('b', 'a   ') THEN 1 ELSE 0 END, CASE WHEN 'ab ' BETWEEN 'ab' AND 'ab' THEN 1 ELSE 0 END, "
     "CASE WHEN 'a' || ' ' = 'a' THEN 1 ELSE 0 END, CASE WHEN 'a' NOT IN ('a ') THEN 1 ELSE 0 END, "
     "CASE WHEN 'a' > 'a\t' THEN 1 ELSE 0 END, "
     "(SELECT COUNT(*) FROM ORVAN_PEC.PROP WHERE NOME = 'Sítio ' OR NOME IN ('joão ', 'x')) FROM DUAL", {},
     "1|0|1|1|1|0|1|0"},
    {"TruncDatesAndNumbers", {},
     "SELECT TRUNC('2024-03-01 13:45:10'), TRUNC(12.789, 1), TRUNC(-1.5) FROM DUAL", {},
     "2024-03-01 00:00:00|12.7|-1"},
    {"RoundLikeDecimalNumbers", {},
     "SELECT ROUND(2.675, 2), ROUND(-2.5), ROUND(1.005, 2), ROUND(7) FROM DUAL", {}, "2.68|-3|1.01|7"},
    {"ArithmeticIsDecimal", {},
     "SELECT 300.2 + 0.15, CASE WHEN VALOR * 30 - 0.5 + 0.15 = 314.65 THEN 'igual' END, 1.1 * 1.1, "
     "301.2 - 9.04, (SELECT COUNT(*) FROM ORVAN_PEC.ORDEM WHERE ID = 1) * 2 FROM ORVAN_PEC.ORDEM WHERE ID = 1",
     {}, "300.35|igual|1.21|292.16|2"},
    {"ArithmeticKeepsFifteenDigitsAtEveryScale", {},
     "SELECT 0.1 + 0.2, 1000 - 0.0000001, 99999999999.99 + 0.01, 0.000123 * 3, 10000000000000 + 0.5 FROM DUAL",
     {}, "0.3|999.9999999|100000000000|0.000369|10000000000000.5"},
    {"DateAndNumberFormats", {},
     "SELECT TO_CHAR(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI'), 'YYYY-MM-DD HH24:MI:SS'), "
     "TO_CHAR(TO_DATE('2024-03-05'), 'DD/MM/RR'), TO_CHAR(1234.5, '9990.00'), TO_NUMBER('12.5') * 2 FROM DUAL",
     {}, "2024-03-05 14:07:00|05/03/24| 1234.50|25"},
    {"DivisionIsDecimal", {},
     "SELECT 5 / 2, ID * 100 / 8, 7 - 6 / 4 * 2, 'r' || 10 / 4 FROM ORVAN_PEC.ORDEM WHERE ID = 3", {},
     "2.5|37.5|4|r2.5"},
    {"DateArithmeticCountsDays", {},
     "SELECT TRUNC('2024-03-01 13:00:00') + 1, TO_DATE('2024-03-05') - TO_DATE('2024-03-01'), "
     "TRUNC(SYSDATE) - TRUNC(SYSDATE - 2), TO_DATE('2024-03-01') - 1 / 24, "
     "ADD_MONTHS(TO_DATE('2024-01-31'), 1), LAST_DAY(TO_DATE('2023-02-10')) FROM DUAL",
     {}, "2024-03-02 00:00:00|4|2|2024-02-29 23:00:00|2024-02-29 00:00:00|2023-02-28 00:00:00"},
    {"DateColumnArithmetic", {},
     "SELECT DATA_ABATE + 1, DATA_ABATE - DATE '2024-02-28', VALOR - 0.5 + ID, 2 - 1 FROM ORVAN_PEC.ORDEM "
     "WHERE ID = 1 AND DATA_ABATE > DATE '2024-03-02' - 2",
     {}, "2024-03-02 00:00:00|2|11|1"},
    {"NullsSortLastAscendingFirstDescending", {},
     "SELECT (SELECT GROUP_CONCAT(NVL(SITUACAO, '~'), ',') FROM "
     "(SELECT SITUACAO FROM ORVAN_PEC.ORDEM ORDER BY SITUACAO)), "
     "(SELECT GROUP_CONCAT(NVL(SITUACAO, '~'), ',') FROM "
     "(SELECT SITUACAO FROM ORVAN_PEC.ORDEM ORDER BY SITUACAO DESC)) FROM DUAL",
     {}, "AB,CA,~|~,CA,AB"},
    {"NullsInWindowOrder", {},
     "SELECT ID, ROW_NUMBER() OVER (ORDER BY SITUACAO) FROM ORVAN_PEC.ORDEM ORDER BY ID", {},
     "1|1;2|2;3|3"},
    {"UserIsTheLogin", {}, "SELECT USER, TRIM(user) FROM DUAL", {}, "TESTER|TESTER"},
    {"DualWithAlias", {}, "SELECT d.DUMMY FROM DUAL d", {}, "X"},
    {"PackageFunctionWithAndWithoutParentheses", {},
     "SELECT ORVAN_PEC.PKG_TESTE.DOBRO(o.ID), ORVAN.PERMISSAO_EMPRESA(o.ID) "
     "FROM ORVAN_PEC.ORDEM o ORDER BY o.ID",
     {}, "2|0;4|1;6|1"},
    {"SequenceNextValBesideColumn", {},
     "SELECT ORVAN_PEC.SQ_TESTE.NEXTVAL, o.ID FROM ORVAN_PEC.ORDEM o WHERE o.ID = 1", {}, "6|1"},
    {"SequenceCurrValAfterNextVal", {"SELECT ORVAN_PEC.SQ_TESTE.NEXTVAL FROM DUAL"},
     "SELECT ORVAN_PEC.SQ_TESTE.CURRVAL FROM DUAL", {}, "6"},
    {"AnonymousBlockRunsInOrder",
     {"begin\n  ORVAN.SET_NLS_PARAMETERS;\n  ORVAN.PKG_ORVAN.SET_EMPRESA(:empresa);\n"
      "  insert into ORVAN_FIN.CIDADE (ID_CIDADE, UF) values (ORVAN_PEC.SQ_TESTE.NEXTVAL, 'MG');\n"
      "  update ORVAN_FIN.CIDADE c set c.TIPO = 'n' where c.UF = 'MG';\nend;"},
     "SELECT ORVAN.PKG_ORVAN.Get_Empresa EMPRESA, c.ID_CIDADE, c.TIPO FROM ORVAN_FIN.CIDADE c WHERE c.UF = 'MG'",
     {{"EMPRESA", 3}}, "3|6|n"},
    {"BlockWithoutBlanksAroundKeywords", {"BEGIN  ORVAN.SET_NLS_PARAMETERS;  DELETE ORVAN_FIN.CIDADE;END;"},
     "SELECT COUNT(*) FROM ORVAN_FIN.CIDADE", {}, "0"},
    {"DeleteWithoutFrom", {"delete ORVAN_FIN.CEP where CEP = '22222'"},
     "SELECT COUNT(*) FROM ORVAN_FIN.CEP", {}, "1"},
    {"UpdateAliasedColumns",
     {"update ORVAN_PEC.ORDEM o set o.VALOR = o.ID * 2, o.SITUACAO = 'X' where o.ID = 2"},
     "SELECT VALOR, SITUACAO FROM ORVAN_PEC.ORDEM WHERE ID = 2", {}, "4|X"},
    {"EmptyStringLiteralIsNull", {},
     "SELECT COUNT(*), NVL('', 'x') FROM ORVAN_PEC.ORDEM WHERE SITUACAO = ''", {}, "0|x"},
    {"EmptyBoundValueIsNull", {}, "SELECT NVL(:s, 'nulo') FROM DUAL", {{"s", ""}}, "nulo"},
    {"ConcatenationIgnoresNull", {},
     "SELECT 'a' || NULL || 'b', NULL || NULL, 'v=' || 1 || ';' || 0.5 || ';' || 10.0 || ';' || -0.25 "
     "FROM DUAL",
     {}, "ab|~|v=1;.5;10;-.25"},
    {"ConcatenationOfCallsAndCase", {},
     "SELECT '(' || o.ID || ') ' || UPPER(p.NOME) || CASE WHEN o.ID = 1 THEN '!' END "
     "FROM ORVAN_PEC.ORDEM o, ORVAN_PEC.PROP p WHERE o.ID_PROP = p.ID ORDER BY o.ID",
     {}, "(1) FAZENDA ÁGUA!;(2) SÍTIO;(3) JOÃO"},
    {"LikeIsCaseSensitive", {},
     "SELECT (SELECT COUNT(*) FROM ORVAN_PEC.PROP WHERE NOME LIKE 'sít%'), "
     "(SELECT COUNT(*) FROM ORVAN_PEC.PROP WHERE NOME LIKE 'Sít%'), "
     "(SELECT COUNT(*) FROM ORVAN_PEC.PROP WHERE UPPER(NOME) LIKE '%JOÃO%') FROM DUAL",
     {}, "0|1|1"},
    {"ScalarSubSelect", {},
     "SELECT o.ID, (SELECT p.NOME FROM ORVAN_PEC.PROP p WHERE p.ID = o.ID_PROP) "
     "FROM ORVAN_PEC.ORDEM o WHERE o.ID = 1",
     {}, "1|Fazenda Água"},
    {"InSubSelectAndCountDistinct", {},
     "SELECT COUNT(DISTINCT DATA_ABATE), COUNT(*) FROM ORVAN_PEC.ORDEM "
     "WHERE ID_PROP IN (SELECT ID FROM ORVAN_PEC.PROP WHERE CEP IS NOT NULL)",
     {}, "1|2"},
    {"SelectUnique", {}, "SELECT UNIQUE DATA_ABATE FROM ORVAN_PEC.ORDEM ORDER BY 1", {},
     "2024-03-01 00:00:00;2024-03-02 00:00:00"},
    {"MinusIsExcept", {}, "SELECT ID FROM ORVAN_PEC.ORDEM MINUS SELECT 2 FROM DUAL ORDER BY 1", {}, "1;3"},
    {"CommentsAreIgnored", {}, "SELECT /* a comment */ 1 -- another\nFROM DUAL", {}, "1"},
    {"RowidPseudoColumn", {},
     "SELECT COUNT(*) FROM (SELECT ROWID, NOME FROM ORVAN_PEC.PROP) WHERE ROWID > 0", {}, "3"},
    // The first rows of an ordered sub-select, and rows numbered in the select list.
    {"RownumOverOrderedSubselect", {}, "SELECT * FROM (SELECT ID FROM ORVAN_PEC.PROP ORDER BY ID DESC) WHERE ROWNUM <= 2",
     {}, "12;11"},
    {"RownumLessThanBesideOtherTerms", {},
     "SELECT ID FROM (SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY ID) WHERE ID > 1 AND ROWNUM < 2", {}, "2"},
    {"RownumEqualsOne", {}, "SELECT ID FROM (SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY ID DESC) WHERE ROWNUM = 1",
     {}, "3"},
    {"RownumEqualsTwoKeepsNothing", {}, "SELECT ID FROM ORVAN_PEC.ORDEM WHERE ROWNUM = 2", {}, ""},
    {"RownumBoundAsParameter", {},
     "SELECT ID FROM (SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY ID) WHERE ROWNUM <= :n AND ID >= 1",
     {{"n", Value(2)}}, "1;2"},
    {"RownumBelowBoundParameter", {},
     "SELECT ID FROM (SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY ID) WHERE ROWNUM < :n", {{"n", Value(2)}}, "1"},
    // A fractional bound counts as Oracle compares it: row 2 is both <= 2.5 and < 2.5.
    {"RownumAtMostFractionalBoundParameter", {},
     "SELECT ID FROM (SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY ID) WHERE ROWNUM <= :n", {{"n", Value(2.5)}},
     "1;2"},
    {"RownumBelowFractionalBoundParameter", {},
     "SELECT ID FROM (SELECT ID FROM ORVAN_PEC.ORDEM ORDER BY ID) WHERE ROWNUM < :n", {{"n", Value(2.5)}},
     "1;2"},
    {"RownumBoundBeyondAnyTable", {}, "SELECT COUNT(*) FROM (SELECT ID FROM ORVAN_PEC.ORDEM WHERE ROWNUM <= 1e30)",
     {}, "3"},
    {"RownumInSelectList", {}, "SELECT ROWNUM, NOME FROM (SELECT NOME FROM ORVAN_PEC.PROP ORDER BY NOME)", {},
     "1|Fazenda Água;2|Sítio;3|joão"},
    // A row generator: the first level always, then each one the condition allows.
    {"ConnectByLevel", {}, "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", {}, "1;2;3"},
    {"ConnectByLevelInExpressions", {},
     "SELECT LEVEL * 2 n, TO_CHAR(ADD_MONTHS(DATE '2026-01-31', LEVEL), 'DD/MM') m FROM DUAL "
     "CONNECT BY LEVEL < 3 ORDER BY n DESC", {}, "4|31/03;2|28/02"},
    {"ConnectByLevelBelowOneGivesOneRow", {}, "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 0", {}, "1"},
    {"ListaggOrdered", {}, "SELECT LISTAGG(NOME, ', ') WITHIN GROUP (ORDER BY NOME) FROM ORVAN_PEC.PROP", {},
     "Fazenda Água, Sítio, joão"},
    {"ListaggDescendingNullsFirstPerGroup", {},
     "SELECT DATA_ABATE, LISTAGG(ID, '-') WITHIN GROUP (ORDER BY VALOR DESC) FROM ORVAN_PEC.ORDEM "
     "GROUP BY DATA_ABATE ORDER BY DATA_ABATE", {}, "2024-03-01 00:00:00|2-1;2024-03-02 00:00:00|3"},
    {"ListaggLeavesNullsOut", {}, "SELECT LISTAGG(SITUACAO) WITHIN GROUP (ORDER BY ID) FROM ORVAN_PEC.ORDEM", {},
     "ABCA"},
    {"Extract", {},
     "SELECT EXTRACT(YEAR FROM DATA_ABATE), EXTRACT(MONTH FROM DATA_ABATE), EXTRACT(DAY FROM DATA_ABATE) "
     "FROM ORVAN_PEC.ORDEM WHERE ID = 3", {}, "2024|3|2"},
    // Masks under the engine's default settings: '.' before decimals, English month names.
    {"NumberMasksWithoutNls", {},
     "SELECT TO_CHAR(-1234.5, '9999.99'), TO_CHAR(0.5, '9990.99'), TO_CHAR(0, '9999'), TO_CHAR(12345, '999'), "
     "TO_CHAR(1234567.891, 'FM999G999G990D00'), TO_CHAR(5, 'FM9999.99'), TO_CHAR(1234.5, 'FM9999.99') FROM DUAL",
     {}, "-1234.50|    0.50|    0|####|1,234,567.89|5.|1234.5"},
    {"DateMasksWithoutNls", {},
     "SELECT TO_CHAR(DATA_ABATE, 'FMDD/MM/YYYY'), TO_CHAR(DATA_ABATE, 'DD-Mon-YYYY'), "
     "TO_CHAR(TO_DATE('15/12/80 23:59:58', 'DD/MM/RR HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') "
     "FROM ORVAN_PEC.ORDEM WHERE ID = 3", {}, "2/3/2024|02-Mar-2024|1980-12-15 23:59:58"},
    // Brazil's settings, as the suite's sessions run them.
    {"NumberMasksWithNls", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;"},
     "SELECT TO_CHAR(1234.5, 'FM999G990D00'), TO_CHAR(1234.5, '9999.99'), TO_NUMBER('1.234,50', '9G999D99'), "
     "TO_NUMBER('1234,5') FROM DUAL", {}, "1.234,50| 1234.50|1234.5|1234.5"},
    {"DateMasksWithNls", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;"},
     "SELECT TO_CHAR(DATE '2026-12-05', 'DD-MON-YYYY'), TO_CHAR(DATE '2026-03-05', 'FMMonth'), "
     "TO_CHAR(DATE '2026-03-05', 'Month') || '|', TO_DATE('15-dez-2026', 'DD-MON-YYYY'), TO_DATE('15/12/2026') "
     "FROM DUAL", {}, "05-DEZ-2026|Março|Março    ||2026-12-15 00:00:00|2026-12-15 00:00:00"},
    {"DateColumnAgainstTextWithNls", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;"},
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE DATA_ABATE = '01/03/2024' OR '02/03/2024' <= DATA_ABATE ORDER BY ID",
     {}, "1;2;3"},
    {"DayAloneColumnAgainstTextWithNls", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;", "UPDATE ORVAN_PEC.ORDEM SET DATA_ABATE = '2024-03-05' WHERE ID = 2"},
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE DATA_ABATE = '05/03/2024'", {}, "2"},
    {"DateColumnBetweenTextsWithNls", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;"},
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE DATA_ABATE BETWEEN '2/3/2024' AND '31/12/2024'", {}, "3"},
    {"NumberColumnAgainstTextWithNls", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;"},
     "SELECT ID FROM ORVAN_PEC.ORDEM WHERE VALOR = '10,5' OR VALOR < '0,75' ORDER BY ID", {}, "1;3"},
    {"TextColumnAgainstNlsShapedTextStaysText", {"BEGIN ORVAN.SET_NLS_PARAMETERS; END;"},
     "SELECT COUNT(*) FROM ORVAN_PEC.PROP WHERE NOME = '1,5' OR CEP >= '1/1'", {}, "2"},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class DialectTest : public ::testing::TestWithParam<Case> {};

// Numbers are compared as text, so an expected value must be Oracle's decimal result to the last
// digit: 0.1 + 0.2 has to give 0.3, where binary floating point gives 0.30000000000000004.
// DecodeOverWindowFunction works out as SUM(VALOR) = 10.5 + 0.5 = 11 with the NULL skipped, then
// 1050 / 11 = 95.45, 0 / 11 = 0 and 50 / 11 = 4.55. A number turned into text by || or SUBSTR
// loses its leading zero, so 0.5 shows as .5 there but as 0.5 when fetched as a column.
TEST_P(DialectTest, GivesOracleRows) {
    const Case& c = GetParam();
    // The script names its tables ORVAN_PEC__ORDEM while the queries say ORVAN_PEC.ORDEM: schema
    // and table become one SQLite name joined by two underscores, and a table added to the script
    // has to follow that. The ORACLE_SEQUENCES row holds last number 5 and step 1, so the first
    // NEXTVAL gives 6. The script creates no functions, so PKG_TESTE.DOBRO and the like have to be
    // known to the connection already.
    TestDatabase database(fixture);
    // One connection serves the whole case, because CURRVAL belongs to the session, as the NLS
    // settings do. Declared after the database, it is also destroyed before it.
    Connection connection = database.open();
    Params params;
    // AnonymousBlockRunsInOrder gives EMPRESA and its block writes :empresa, so names have to
    // match whatever their case.
    for (const auto& [name, value] : c.params)
        params.set(name, value);
    // The same params go to these statements and to the query, even where one side has no
    // placeholder for them. In AnonymousBlockRunsInOrder the block uses :empresa and the query
    // does not: the block stores 3, inserts city 6 from the sequence and then sets TIPO on it, and
    // the query reads back 3|6|n. The update finds the new city because the insert ran first.
    for (const char* statement : c.before)
        connection.execute(statement, params);
    // The result is compared as one string, so row order counts: a query giving several rows needs
    // its own ORDER BY, an ordered sub-select or a level generator. The query is printed on
    // failure because PrintTo shows just the case's name.
    EXPECT_EQ(rowsText(connection.fetchAll(c.query, params)), c.expected) << c.query;
}

// The prefix keeps two suites apart: these cases run as Constructs/DialectTest, while the plain
// TESTs further down run as DialectTest with another fixture class, and googletest fails a suite
// that mixes fixture classes. Case names must be unique and made of letters, digits and
// underscores, as googletest demands of generated test names.
INSTANTIATE_TEST_SUITE_P(Constructs, DialectTest, ::testing::ValuesIn(cases), caseName<Case>);

// SQL that must be refused with an error naming the cause. When the adapter learns one of these
// constructs its case fails, and then belongs in `cases` with the rows it gives. Some entries mark
// the edge of a supported construct: LEVEL generates rows from DUAL but not from a table, and a
// ROWNUM bound may stand beside AND terms but not under OR.
struct Unsupported {
    const char* name;
    const char* sql;
    // A piece of the message, matched with its exact case. Some entries hold the reason instead of
    // a keyword: `two tables` for a (+) on both sides of one comparison, `cycle` for two tables
    // each outer-joined to the other.
    const char* construct; // the error text names it
};

// clang-format off
const std::vector<Unsupported> unsupported = {
    {"Merge", "MERGE INTO ORVAN_PEC.PROP p USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET NOME = 'x'",
     "MERGE"},
    {"OuterJoinUnderOr", "SELECT 1 FROM ORVAN_PEC.PROP p, ORVAN_FIN.CEP c WHERE p.CEP = c.CEP(+) OR p.ID = 1",
     "OR"},
    {"OuterJoinOnTwoTables",
     "SELECT 1 FROM ORVAN_PEC.PROP p, ORVAN_FIN.CEP c, ORVAN_FIN.CIDADE ci WHERE p.CEP(+) = c.CEP(+)",
     "two tables"},
    {"OuterJoinOnUnknownTable", "SELECT 1 FROM ORVAN_PEC.PROP p WHERE p.CEP = x.CEP(+)",
     "not in the FROM list"},
    {"OuterJoinBesideAnsiJoin",
     "SELECT 1 FROM ORVAN_PEC.PROP p JOIN ORVAN_FIN.CEP c ON c.CEP = p.CEP, ORVAN_FIN.CIDADE ci "
     "WHERE c.CODIGO_CIDADE = ci.ID_CIDADE(+)",
     "ANSI"},
    {"OuterJoinInCycle",
     "SELECT 1 FROM ORVAN_PEC.PROP p, ORVAN_FIN.CEP c WHERE p.CEP(+) = c.CEP AND c.CEP(+) = p.CEP", "cycle"},
    {"OuterJoinInSelectList", "SELECT p.CEP(+) FROM ORVAN_PEC.PROP p", "outside the WHERE"},
    {"DeclareSection", "DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"},
    {"IfInsideBlock", "BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF"},
    {"SelectIntoInsideBlock", "BEGIN SELECT 1 INTO x FROM DUAL; END;", "SELECT"},
    {"RownumGreaterThan", "SELECT ID FROM ORVAN_PEC.PROP WHERE ROWNUM > 1", "ROWNUM"},
    {"RownumBesideAnAggregateOverAJoin",
     "SELECT COUNT(*) FROM ORVAN_PEC.PROP p, ORVAN_FIN.CEP c WHERE p.CEP = c.CEP AND ROWNUM <= 2", "join"},
    {"RownumUnderOr", "SELECT ID FROM ORVAN_PEC.PROP WHERE ID = 1 OR ROWNUM <= 2", "ROWNUM"},
    {"ConnectByOverATable", "SELECT LEVEL FROM ORVAN_PEC.PROP CONNECT BY LEVEL <= 2", "CONNECT BY"},
    {"ListaggDistinct", "SELECT LISTAGG(DISTINCT NOME) WITHIN GROUP (ORDER BY NOME) FROM ORVAN_PEC.PROP",
     "LISTAGG(DISTINCT"},
    {"ExtractHour", "SELECT EXTRACT(HOUR FROM SYSDATE) FROM DUAL", "EXTRACT(HOUR"},
    {"NumberMaskElement", "SELECT TO_CHAR(5, 'L999') FROM DUAL", "format element L"},
    {"DateMaskElement", "SELECT TO_CHAR(SYSDATE, 'J DD/MM') FROM DUAL", "format element J"},
    {"ForUpdate", "SELECT ID FROM ORVAN_PEC.PROP FOR UPDATE", "FOR UPDATE"},
    {"QuotedLiteral", "SELECT q'[x]' FROM DUAL", "q'"},
};
// clang-format on

void PrintTo(const Unsupported& c, std::ostream* out) {
    *out << c.name;
}

class UnsupportedTest : public ::testing::TestWithParam<Unsupported> {};

// Works in the opposite sense to GivesOracleRows: a normal return is the failure. The code is
// checked as well as the message, because a slip in a case's SQL can raise an error too, and a
// case that accepted whatever error came would pass without reaching its construct.
TEST_P(UnsupportedTest, FailsNamingTheConstruct) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    try {
        connection.fetchAll(GetParam().sql);
        FAIL() << "no error for " << GetParam().sql;
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::UnsupportedSyntax) << error.what();
        // text() is the message alone; what() puts the ORA code before it and serves for the
        // failure output.
        EXPECT_NE(error.text().find(GetParam().construct), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Constructs, UnsupportedTest, ::testing::ValuesIn(unsupported),
                         caseName<Unsupported>);

// An expression without an alias is named by its own text with the blanks taken out, so NVL(VALOR,
// 0) becomes NVL(VALOR,0). SQLite runs a rewritten statement, with other table names for one
// thing, so the column names have to follow the SQL as the caller wrote it.
TEST(DialectTest, UnaliasedExpressionsKeepOracleNames) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    const auto result =
        connection.fetchAll("SELECT NVL(VALOR, 0), SYSDATE, USER, ORVAN_PEC.SQ_TESTE.NEXTVAL, "
                            "COUNT(*) OVER (), o.ID, ID + 1 \"Next\", 'x' || ID AS ROTULO "
                            "FROM ORVAN_PEC.ORDEM o WHERE ID = 1");
    // Three departures from the text rule: a sequence gives NEXTVAL without its schema and name,
    // o.ID drops its table alias, and a written alias wins, a quoted one keeping its case as in
    // Next.
    EXPECT_EQ(result.columns, (std::vector<std::string>{"NVL(VALOR,0)", "SYSDATE", "USER", "NEXTVAL",
                                                        "COUNT(*)OVER()", "ID", "Next", "ROTULO"}));
    // A statement of its own because LEVEL needs CONNECT BY, which the adapter accepts over DUAL
    // and refuses over a table such as ORDEM. Even the blanks between keywords go, which gives
    // EXTRACT(YEARFROMSYSDATE).
    EXPECT_EQ(
        connection
            .fetchAll("SELECT ROWNUM, LEVEL, EXTRACT(YEAR FROM SYSDATE) FROM DUAL CONNECT BY LEVEL <= 1")
            .columns,
        (std::vector<std::string>{"ROWNUM", "LEVEL", "EXTRACT(YEARFROMSYSDATE)"}));
}

// SQLite answers NULL where Oracle raises an error, so the adapter has to see to the divisor
// itself. Here it is ID - 1 on the row with ID 1, hence 10.5 / 0: it is known when the row is
// read, not from the SQL text, so looking for a literal zero would not be enough.
TEST(DialectTest, DivisionByZeroIsAnError) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    try {
        connection.fetchAll("SELECT VALOR / (ID - 1) FROM ORVAN_PEC.ORDEM WHERE ID = 1");
        FAIL() << "SQLite's NULL for a zero divisor went through";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 1476);
    }
}

// A semicolon may separate statements inside BEGIN and END, not outside them. SQLite's prepare
// call compiles the first statement and hands back the rest of the text, so an adapter that
// ignored the rest would run half of it and report success.
TEST(DialectTest, SeveralStatementsNeedABlock) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    try {
        connection.execute("DELETE ORVAN_FIN.CEP; DELETE ORVAN_FIN.CIDADE");
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::InvalidCharacter);
    }
    // The fixture holds two postal codes and both must still be there: the text has to be refused
    // before its first DELETE takes effect.
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT COUNT(*) FROM ORVAN_FIN.CEP")), "2");
}

} // namespace
} // namespace engine::test
