// Dates, their format elements, INTERVAL arithmetic and the byte functions of text, each against the
// value or the error Oracle gives, under the engine's own NLS settings and under Brazil's.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <string>

namespace engine::test {
namespace {

// Two days that differ in their NLS text and their stored form in opposite orders.
const char* const fixture = R"(
CREATE TABLE ORDEM (ID NUMBER PRIMARY KEY, DATA DATE, NOME VARCHAR2(40));
INSERT INTO ORDEM VALUES (1, '2023-12-31 00:00:00', 'dez'), (2, '2024-01-05 13:45:00', 'jan'),
                         (3, NULL, '05/01/2024');
)";

enum class Nls { Engine, Brazil };

void setNls(Connection& connection, Nls nls) {
    if (nls == Nls::Brazil)
        connection.fetchAll("SELECT orvan_set_nls('DD/MM/YYYY', ',.', 'BRAZILIAN PORTUGUESE') FROM DUAL");
}

struct Case {
    const char* name;
    Nls nls;
    const char* query;
    const char* expected;
};

// clang-format off
const Case cases[] = {
    // Dates written without a mask follow NLS_DATE_FORMAT; sorting and comparing stay on the date.
    {"ToCharWithoutMask", Nls::Engine, "SELECT TO_CHAR(DATA) FROM ORDEM WHERE ID = 2", "05/01/2024 13:45:00"},
    {"ToCharWithoutMaskBrazil", Nls::Brazil, "SELECT TO_CHAR(DATA) FROM ORDEM WHERE ID = 2", "05/01/2024"},
    {"ConcatenatedDate", Nls::Brazil,
     "SELECT 'Abate ' || DATA || '.', CONCAT(DATA, '!') FROM ORDEM WHERE ID = 1", "Abate 31/12/2023.|31/12/2023!"},
    {"LikeMatchesTheNlsText", Nls::Brazil,
     "SELECT ID FROM ORDEM WHERE DATA LIKE '%/2024' OR DATA LIKE '31/%' ORDER BY DATA DESC", "2;1"},
    {"NotLikeOnAnExpression", Nls::Brazil,
     "SELECT ID FROM ORDEM WHERE TRUNC(DATA) NOT LIKE '05/%' ORDER BY ID", "1"},
    {"LikeOnTextStaysText", Nls::Brazil, "SELECT ID FROM ORDEM WHERE NOME LIKE '05/%'", "3"},
    // Numbers written without a mask take the session's decimal character, as TO_CHAR writes them.
    {"NumbersWrittenWithTheDecimalCharacter", Nls::Brazil,
     "SELECT TO_CHAR(1.5), 'Preço ' || 1234.5, CONCAT(-0.25, '!'), TO_CHAR(10) || ID FROM ORDEM WHERE ID = 1",
     "1,5|Preço 1234,5|-,25!|101"},
    // TO_CHAR with a mask and TO_NUMBER write and read every digit a NUMBER holds.
    {"MaskedNumbersInDecimals", Nls::Brazil,
     "SELECT TO_CHAR(123456789012345678, 'FM999G999G999G999G999G999'), TO_CHAR(1/3, 'FM0D00000000000000000000'), "
     "TO_CHAR(1.005, '9D99'), TO_CHAR(-0.004, 'FM990D00'), TO_NUMBER('123456789012345678') + 1, "
     "TO_NUMBER('0,333333333333333333333') * 3, TO_NUMBER('12.345.678.901.234.567,89', '99G999G999G999G999G999D99') "
     "FROM DUAL",
     "123.456.789.012.345.678|0,33333333333333333333| 1,01|0,00|123456789012345679|0.999999999999999999999|"
     "12345678901234567.89"},
    {"NumbersWrittenWithThePoint", Nls::Engine, "SELECT TO_CHAR(1.5) || '|' || (ID + 0.25) FROM ORDEM WHERE ID = 1",
     "1.5|1.25"},
    // A concatenation summed reads its text as TO_NUMBER would, with the session's decimal character.
    {"ConcatenationSummedWithTheDecimalCharacter", Nls::Brazil,
     "SELECT 1.5 || 0 + 1, DATE '2024-03-01' + 1 || '!' FROM DUAL", "2.5|02/03/2024!"},
    // CAST to a date reads NLS_DATE_FORMAT; CAST to text writes as TO_CHAR does, within its length.
    {"CastToDateAndText", Nls::Brazil,
     "SELECT TO_CHAR(CAST('05/01/2024' AS DATE), 'YYYY-MM-DD'), CAST(DATA AS VARCHAR2(10)), CAST(0.5 AS VARCHAR2(3)), "
     "CAST('ab' AS CHAR(4)) || '|', CAST('ção' AS VARCHAR2(3 CHAR)), CAST(NULL AS DATE) FROM ORDEM WHERE ID = 1",
     "2024-01-05|31/12/2023|,5|ab  ||ção|~"},
    // The text functions take a date or a number as that same text.
    {"TextFunctionsOfADate", Nls::Brazil,
     "SELECT SUBSTR(DATA, 4), LENGTH(DATA), INSTR(DATA, '/', 1, 2), REPLACE(DATA, '/', '-'), LPAD(DATA, 11, '*'), "
     "UPPER(TO_DATE('05/01/2024') + 1), TRANSLATE(DATA, '0', 'o'), RTRIM(DATA, '0123456789') FROM ORDEM WHERE ID = 2",
     "01/2024|10|6|05-01-2024|*05/01/2024|06/01/2024|o5/o1/2o24|05/01/"},
    {"TextFunctionsOfANumber", Nls::Brazil,
     "SELECT SUBSTR(1234.5, 5), INSTR(0.25, ','), REPLACE(MAX(ID) + 0.5, ',', '.'), LISTAGG(ID / 2, ';') WITHIN GROUP "
     "(ORDER BY ID) FROM ORDEM WHERE ID = 1",
     ",5|1|1.5|,5"},
    {"TextFunctionsOfADateWithTheEngineSettings", Nls::Engine,
     "SELECT SUBSTR(DATA, 1, 10), LENGTH(DATA), SUBSTR(NOME, 4) FROM ORDEM WHERE ID IN (2, 3) ORDER BY ID",
     "05/01/2024|19|~;~|~|01/2024"},
    {"LengthOfANumberCountsItsText", Nls::Engine, "SELECT LENGTH(0.5), LENGTH(-0.5), LENGTH(1e20), LENGTH('ção') FROM DUAL",
     "2|3|21|3"},
    {"LikeMatchesTheNumberText", Nls::Brazil,
     "SELECT ID FROM ORDEM WHERE ID + 0.5 LIKE '1,%' OR ID / 4 LIKE ',5' OR ID LIKE '3' ORDER BY ID", "1;2;3"},
    {"TextMissingFieldsTakeThisMonth", Nls::Engine,
     "SELECT TO_CHAR(TO_DATE('15 10', 'DD HH24'), 'YYYYMM') - TO_CHAR(SYSDATE, 'YYYYMM'), "
     "TO_CHAR(TO_DATE('15 10', 'DD HH24'), 'DD HH24:MI:SS') FROM DUAL", "0|15 10:00:00"},
    // A text read as a date may leave out the time that ends the format; where a field does not
    // match, Oracle tries MON for MM and YYYY or RRRR for YY or RR.
    {"TextReadAsDateByOracleRules", Nls::Engine,
     "SELECT TO_DATE('31/DEC/2023', 'DD/MM/YYYY'), TO_DATE('15/12/2026', 'DD/MM/YY'), TO_DATE('801215', 'RRMMDD'), "
     "TO_DATE('261215', 'YYMMDD'), (SELECT COUNT(*) FROM ORDEM WHERE DATA >= '05/01/2024 13' OR DATA = '31/12/2023') "
     "FROM DUAL",
     "2023-12-31 00:00:00|2026-12-15 00:00:00|1980-12-15 00:00:00|2026-12-15 00:00:00|2"},
    {"LeapDay", Nls::Engine,
     "SELECT TO_CHAR(TO_DATE('29/02/2000', 'DD/MM/YYYY'), 'DDD'), TO_CHAR(TO_DATE('2024 060', 'YYYY DDD'), 'DD/MM') "
     "FROM DUAL", "060|29/02"},
    // HH is the 12-hour hour; 12 AM is midnight, 12 PM noon.
    {"TwelveHourClock", Nls::Engine,
     "SELECT TO_CHAR(DATE '2024-03-05', 'HH:MI AM'), TO_CHAR(DATA, 'HH12:MI PM'), TO_CHAR(DATA, 'fmHH a.m.') "
     "FROM ORDEM WHERE ID = 2", "12:00 AM|01:45 PM|1 p.m."},
    {"TwelveHourClockRead", Nls::Engine,
     "SELECT TO_CHAR(TO_DATE('05/03/2024 12:15 AM', 'DD/MM/YYYY HH:MI AM'), 'HH24:MI'), "
     "TO_CHAR(TO_DATE('05/03/2024 12:15 pm', 'DD/MM/YYYY HH:MI PM'), 'HH24:MI'), "
     "TO_CHAR(TO_DATE('05/03/2024 01:15 P.M.', 'DD/MM/YYYY HH12:MI A.M.'), 'HH24:MI'), "
     "TO_CHAR(TO_DATE('05/03/2024 11', 'DD/MM/YYYY HH'), 'HH24') FROM DUAL", "00:15|12:15|13:15|11"},
    // Days, weeks and quarters: 2024-12-31 is a leap year's 366th day, in ISO week 1 of 2025; 2021-01-01
    // is in ISO week 53 of 2020.
    {"DayWeekAndQuarterNumbers", Nls::Engine,
     "SELECT TO_CHAR(DATE '2024-12-31', 'DDD D Q WW IW W'), TO_CHAR(DATE '2021-01-01', 'DDD D Q WW IW W'), "
     "TO_CHAR(DATE '2026-01-04', 'D IW'), TO_CHAR(DATE '2026-01-05', 'D IW fmDDD') FROM DUAL",
     "366 3 4 53 01 5|001 6 1 01 53 1|1 01|2 02 5"},
    {"EnglishNames", Nls::Engine,
     "SELECT TO_CHAR(DATE '2024-05-01', 'Day|DAY|day|Dy|dy|Month|MONTH|month|fmDay|Month') FROM DUAL",
     "Wednesday|WEDNESDAY|wednesday|Wed|wed|May      |MAY      |may      |Wednesday|May"},
    {"PortugueseNames", Nls::Brazil,
     "SELECT TO_CHAR(DATE '2024-03-04', 'Day|DAY|fmday|Dy'), TO_CHAR(DATE '2024-03-09', 'Day|DY|FMMonth') "
     "FROM DUAL", "Segunda-Feira|SEGUNDA-FEIRA|segunda-feira|Seg|Sábado       |SÁB|Março"},
    {"DayNamesRead", Nls::Brazil,
     "SELECT TO_DATE('terça-feira, 05/03/2024', 'DAY, DD/MM/YYYY'), TO_DATE('TER 05/03/2024', 'DY DD/MM/YYYY'), "
     "TO_DATE('3 05/03/2024', 'D DD/MM/YYYY') FROM DUAL",
     "2024-03-05 00:00:00|2024-03-05 00:00:00|2024-03-05 00:00:00"},
    // ROUND of a date goes to the nearer start of its unit: a year from 1 July, a quarter from the 16th of
    // its second month, a month from the 16th, a week from half its days, a day from noon. 2026 begins
    // on a Thursday, so its WW weeks do too, while IW weeks begin on Mondays and DAY on Sundays.
    {"RoundDateToCalendarUnits", Nls::Engine,
     "SELECT ROUND(DATE '2024-06-30', 'YYYY'), ROUND(DATE '2024-07-01', 'year'), ROUND(DATE '2024-05-15', 'Q'), "
     "ROUND(DATE '2024-05-16', 'Q'), ROUND(DATE '2024-11-20', 'Q'), ROUND(DATE '2024-02-15', 'MM'), "
     "ROUND(DATE '2024-02-16', 'MON'), ROUND(DATE '2024-12-16', 'RM') FROM DUAL",
     "2024-01-01 00:00:00|2025-01-01 00:00:00|2024-04-01 00:00:00|2024-07-01 00:00:00|2025-01-01 00:00:00|"
     "2024-02-01 00:00:00|2024-03-01 00:00:00|2025-01-01 00:00:00"},
    {"RoundDateToWeeks", Nls::Engine,
     "SELECT ROUND(DATE '2026-01-14', 'WW'), ROUND(DATE '2026-01-14', 'IW'), ROUND(DATE '2026-01-15', 'IW'), "
     "ROUND(TO_DATE('2026-01-15 12:00', 'YYYY-MM-DD HH24:MI'), 'IW'), ROUND(DATE '2024-03-11', 'W'), "
     "ROUND(DATE '2024-03-12', 'W'), ROUND(DATE '2024-03-06', 'DAY'), "
     "ROUND(TO_DATE('2024-03-06 12:00', 'YYYY-MM-DD HH24:MI'), 'DY') FROM DUAL",
     "2026-01-15 00:00:00|2026-01-12 00:00:00|2026-01-12 00:00:00|2026-01-19 00:00:00|2024-03-08 00:00:00|"
     "2024-03-15 00:00:00|2024-03-03 00:00:00|2024-03-10 00:00:00"},
    {"RoundDateToDaysHoursMinutes", Nls::Engine,
     "SELECT ROUND(DATA), ROUND(DATA, 'DD'), ROUND(TO_DATE('2024-03-05 11:59:59', 'YYYY-MM-DD HH24:MI:SS'), 'J'), "
     "ROUND(DATA, 'HH'), ROUND(TO_DATE('2024-03-05 10:29:59', 'YYYY-MM-DD HH24:MI:SS'), 'HH24'), "
     "ROUND(TO_DATE('2024-03-05 10:29:30', 'YYYY-MM-DD HH24:MI:SS'), 'MI'), "
     "ROUND(TO_DATE('2024-12-31 23:59:30', 'YYYY-MM-DD HH24:MI:SS'), 'mi') FROM ORDEM WHERE ID = 2",
     "2024-01-06 00:00:00|2024-01-06 00:00:00|2024-03-05 00:00:00|2024-01-05 14:00:00|2024-03-05 10:00:00|"
     "2024-03-05 10:30:00|2025-01-01 00:00:00"},
    {"TruncDateToEveryUnit", Nls::Engine,
     "SELECT TRUNC(DATE '2024-05-31', 'Q'), TRUNC(DATE '2026-01-14', 'WW'), TRUNC(DATE '2026-01-14', 'IW'), "
     "TRUNC(DATE '2026-01-01', 'IW'), TRUNC(DATE '2024-03-14', 'W'), TRUNC(DATE '2024-03-09', 'D'), "
     "TRUNC(DATA, 'DAY'), TRUNC(DATA, 'HH12'), TRUNC(DATA, 'MONTH'), TRUNC(DATA, 'SYYYY'), TRUNC(DATA, 'DDD'), "
     "TRUNC(DATE '2000-12-31', 'CC'), TRUNC(DATE '2021-01-01', 'IYYY'), TRUNC(DATE '2024-12-31', 'IYYY') "
     "FROM ORDEM WHERE ID = 2",
     "2024-04-01 00:00:00|2026-01-08 00:00:00|2026-01-12 00:00:00|2025-12-29 00:00:00|2024-03-08 00:00:00|"
     "2024-03-03 00:00:00|2023-12-31 00:00:00|2024-01-05 13:00:00|2024-01-01 00:00:00|2024-01-01 00:00:00|"
     "2024-01-05 00:00:00|1901-01-01 00:00:00|2019-12-30 00:00:00|2024-12-30 00:00:00"},
    // TRIM's ANSI forms; a character, never a byte, is trimmed.
    {"TrimForms", Nls::Engine,
     "SELECT TRIM(LEADING '0' FROM '00120'), TRIM(TRAILING 'x' FROM 'axxx'), TRIM(BOTH '*' FROM '**a*b**'), "
     "TRIM('ç' FROM 'çãoç'), TRIM(LEADING FROM '  a  ') || '|', TRIM('x' FROM 'xxx'), TRIM(NULL FROM 'a') FROM DUAL",
     "120|a|a*b|ão|a  ||~|~"},
    {"TrimSetsOfMultibyteCharacters", Nls::Engine,
     "SELECT LTRIM('ãb', 'ç'), RTRIM('aççã', 'ãç'), LTRIM('ççx', 'ç') FROM DUAL", "ãb|a|x"},
    // Bytes of AL32UTF8: ç and ã take two, € three.
    {"LengthInBytes", Nls::Brazil,
     "SELECT LENGTHB('ação'), LENGTHB(12.5), LENGTHB(NULL), LENGTHB(DATE '2024-03-05') FROM DUAL", "6|4|~|10"},
    {"SubstringInBytes", Nls::Engine,
     "SELECT SUBSTRB('ação', 1, 3), SUBSTRB('ação', -3), SUBSTRB('ação', 0, 1), SUBSTRB('abc', 5), "
     "SUBSTRB('abc', 2, 0) FROM DUAL", "aç|ão|a|~|~"},
    {"PositionInBytes", Nls::Engine,
     "SELECT INSTRB('ação ação', 'ão'), INSTRB('ação ação', 'ão', 1, 2), INSTRB('ação ação', 'ão', -1), "
     "INSTRB('ação ação', 'ão', 5), INSTRB('ação', 'x') FROM DUAL", "4|11|11|11|0"},
    {"AsciiOfTheEncodedCharacter", Nls::Engine,
     "SELECT ASCII('A'), ASCII('ção'), ASCII('€'), ASCII(NULL) FROM DUAL", "65|50087|14844588|~"},
    // INTERVAL literals move dates; MONTH and YEAR steps keep the day.
    {"IntervalLiterals", Nls::Engine,
     "SELECT DATE '2024-03-05' + INTERVAL '1' DAY, DATE '2024-03-05' + INTERVAL '2' HOUR - INTERVAL '30' MINUTE, "
     "DATE '2024-01-31' + INTERVAL '1-2' YEAR TO MONTH, DATE '2024-03-05' + INTERVAL '1 02:03:04' DAY TO SECOND, "
     "INTERVAL '1' DAY + DATE '2024-03-05', DATE '2024-03-05' + INTERVAL '100' DAY(3), "
     "DATE '2024-03-05' - INTERVAL '-1' MONTH, DATA + INTERVAL '15' SECOND FROM ORDEM WHERE ID = 2",
     "2024-03-06 00:00:00|2024-03-05 01:30:00|2025-03-31 00:00:00|2024-03-06 02:03:04|2024-03-06 00:00:00|"
     "2024-06-13 00:00:00|2024-04-05 00:00:00|2024-01-05 13:45:15"},
    {"NumberToInterval", Nls::Engine,
     "SELECT DATE '2024-03-05' + NUMTODSINTERVAL(1.5, 'DAY'), DATE '2024-03-05' + NUMTOYMINTERVAL(1.5, 'year'), "
     "DATE '2024-03-05' - NUMTODSINTERVAL(90, 'MINUTE') FROM DUAL",
     "2024-03-06 12:00:00|2025-09-05 00:00:00|2024-03-04 22:30:00"},
    {"TimestampsWhereDatesAnswerAlike", Nls::Engine,
     "SELECT ID FROM ORDEM WHERE DATA >= TIMESTAMP '2024-01-05 13:45:00.000' "
     "OR DATA < TIMESTAMP '2023-12-31 00:00:00' + INTERVAL '1' SECOND ORDER BY ID", "1;2"},
    {"ToTimestampWrittenByAMask", Nls::Engine,
     "SELECT TO_CHAR(TO_TIMESTAMP('05/03/2024 10:30', 'DD/MM/YYYY HH24:MI') + INTERVAL '90' MINUTE, 'DD/MM HH24:MI') "
     "FROM DUAL", "05/03 12:00"},
};
// clang-format on

class OracleDatesTextTest : public testing::TestWithParam<Case> {};

TEST_P(OracleDatesTextTest, GivesOracleValues) {
    const Case& c = GetParam();
    TestDatabase database(fixture);
    Connection connection = database.open();
    setNls(connection, c.nls);
    EXPECT_EQ(rowsText(connection.fetchAll(c.query)), c.expected) << c.query;
}

INSTANTIATE_TEST_SUITE_P(Constructs, OracleDatesTextTest, testing::ValuesIn(cases), caseName<Case>);

struct Failure {
    const char* name;
    const char* query;
    int code;          // Oracle's error, or ORA-00900 where the adapter refuses the construct
    const char* named; // a part of the message, for the refusals
};

// clang-format off
const Failure failures[] = {
    {"DayBeyondItsMonth", "SELECT TO_DATE('29/02/2025', 'DD/MM/YYYY') FROM DUAL", 1839, ""},
    // Only the time that ends the format may be left out.
    {"DateAgainstTextWithoutItsYear", "SELECT ID FROM ORDEM WHERE DATA >= '05/01'", 1840, ""},
    {"TextEndingBeforeTheDay", "SELECT TO_DATE('2024-03', 'YYYY-MM-DD') FROM DUAL", 1840, ""},
    {"CastTextPastItsLength", "SELECT CAST('ção' AS VARCHAR2(3)) FROM DUAL", 25137, ""},
    {"CastNumberToDate", "SELECT CAST(5 AS DATE) FROM DUAL", 932, ""},
    {"CastToTextWithoutLength", "SELECT CAST('x' AS VARCHAR2) FROM DUAL", 906, ""},
    {"CenturyIsNoLeapYear", "SELECT TO_DATE('29/02/1900', 'DD/MM/YYYY') FROM DUAL", 1839, ""},
    {"ThirtyFirstOfApril", "SELECT TO_DATE('31/04/2024', 'DD/MM/YYYY') FROM DUAL", 1839, ""},
    {"DayOutsideAnyMonth", "SELECT TO_DATE('32/13/2024', 'DD/MM/YYYY') FROM DUAL", 1847, ""},
    {"TwelveHourPastTwelve", "SELECT TO_DATE('05/03/2024 13:00', 'DD/MM/YYYY HH:MI') FROM DUAL", 1849, ""},
    {"TwelveHourZero", "SELECT TO_DATE('00:10', 'HH12:MI') FROM DUAL", 1849, ""},
    {"MeridianBesideHh24", "SELECT TO_DATE('10:00 AM', 'HH24:MI AM') FROM DUAL", 1818, ""},
    {"NoMeridian", "SELECT TO_DATE('10:00 XY', 'HH:MI AM') FROM DUAL", 1855, ""},
    {"DayOfYearPastAShortYear", "SELECT TO_DATE('2023 366', 'YYYY DDD') FROM DUAL", 1848, ""},
    {"NoDayName", "SELECT TO_DATE('Funday 05/03/2024', 'Day DD/MM/YYYY') FROM DUAL", 1846, ""},
    {"WeekInInput", "SELECT TO_DATE('2024 05', 'YYYY IW') FROM DUAL", 1820, ""},
    {"QuarterInInput", "SELECT TO_DATE('2024 1', 'YYYY Q') FROM DUAL", 1820, ""},
    {"DayNameOfAnotherDay", "SELECT TO_DATE('Monday 05/03/2024', 'Day DD/MM/YYYY') FROM DUAL", 900,
     "day of the week"},
    {"TrimOfTwoCharacters", "SELECT TRIM('ab' FROM 'abc') FROM DUAL", 30001, ""},
    {"SubstringThroughACharacter", "SELECT SUBSTRB('ação', 2, 1) FROM DUAL", 900, "SUBSTRB"},
    {"PositionOfNoOccurrence", "SELECT INSTRB('abc', 'b', 1, 0) FROM DUAL", 1428, ""},
    {"MonthStepOntoAMissingDay", "SELECT DATE '2024-01-31' + INTERVAL '1' MONTH FROM DUAL", 1839, ""},
    {"YearStepFromALeapDay", "SELECT DATE '2024-02-29' + NUMTOYMINTERVAL(1, 'YEAR') FROM DUAL", 1839, ""},
    {"IntervalBeyondItsPrecision", "SELECT DATE '2024-03-05' + INTERVAL '100' DAY FROM DUAL", 1873, ""},
    {"IntervalHourOutOfRange", "SELECT DATE '2024-03-05' + INTERVAL '1 25:00:00' DAY TO SECOND FROM DUAL", 1850, ""},
    {"IntervalMonthOutOfRange", "SELECT DATE '2024-03-05' + INTERVAL '1-12' YEAR TO MONTH FROM DUAL", 1843, ""},
    {"IntervalShown", "SELECT INTERVAL '1' DAY FROM DUAL", 900, "INTERVAL value outside date arithmetic"},
    {"IntervalSumShown", "SELECT INTERVAL '1' DAY + INTERVAL '2' HOUR FROM DUAL", 900, "INTERVAL value as a result"},
    {"IntervalMultiplied", "SELECT DATE '2024-03-05' + INTERVAL '1' DAY * 2 FROM DUAL", 900, "INTERVAL multiplied"},
    {"IntervalsOfTwoKinds", "SELECT DATE '2024-03-05' + (INTERVAL '1' DAY + INTERVAL '1' MONTH) FROM DUAL", 30081,
     ""},
    {"TimestampShown", "SELECT TIMESTAMP '2024-03-05 10:30:00' FROM DUAL", 900, "TIMESTAMP"},
    {"TimestampDifference",
     "SELECT 1 FROM DUAL WHERE TIMESTAMP '2024-03-05 10:30:00' - TIMESTAMP '2024-03-04 10:30:00' > 0", 900,
     "TIMESTAMP"},
    {"TimestampWithFractions", "SELECT 1 FROM ORDEM WHERE DATA < TIMESTAMP '2024-03-05 10:30:00.5'", 900,
     "fractions of a second"},
    {"TimestampMaskWithFractions", "SELECT 1 FROM ORDEM WHERE DATA < TO_TIMESTAMP('05/03/2024 10:30:00.123', "
     "'DD/MM/YYYY HH24:MI:SS.FF')", 900, "format element FF"},
    {"SecondsOfDay", "SELECT TO_CHAR(SYSDATE, 'SSSSS') FROM DUAL", 900, "format element SSSSS"},
    // ROUND and TRUNC of a date take one unit: a format Oracle does not know, an element that is no unit,
    // and more than one unit are three errors.
    {"DateRoundedByAnUnknownFormat", "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL", 1821, ""},
    {"DateTruncatedToSeconds", "SELECT TRUNC(SYSDATE, 'SS') FROM DUAL", 1899, ""},
    {"DateRoundedToTwoUnits", "SELECT ROUND(SYSDATE, 'YYYY-MM') FROM DUAL", 1898, ""},
    {"DateRoundedToTheCentury", "SELECT ROUND(SYSDATE, 'CC') FROM DUAL", 900, "century"},

};
// clang-format on

class OracleDatesTextFailureTest : public testing::TestWithParam<Failure> {};

TEST_P(OracleDatesTextFailureTest, FailsAsOracleDoes) {
    const Failure& c = GetParam();
    TestDatabase database(fixture);
    Connection connection = database.open();
    try {
        const auto rows = rowsText(connection.fetchAll(c.query));
        ADD_FAILURE() << c.query << " gave " << rows;
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), c.code) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Constructs, OracleDatesTextFailureTest, testing::ValuesIn(failures),
                         caseName<Failure>);

} // namespace
} // namespace engine::test
