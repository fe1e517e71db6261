// SQLite failures arrive as Oracle errors with Oracle's codes, naming the object involved.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Breaks keys, names and sequences on a small database and checks that SQLite's failures come out
// with Oracle's codes and messages, the objects named ORVAN_PEC.LOTE and not ORVAN_PEC__LOTE. One
// lot and one price that refers to it are enough to break the unique, not-null and foreign keys.
// The table of cases drives one parameterised test, and a plain test checks how what() is put
// together.
const char* const fixture = R"(
CREATE TABLE ORVAN_PEC__LOTE (ID NUMBER PRIMARY KEY, NUMERO NUMBER NOT NULL, CODIGO VARCHAR2(5));
CREATE UNIQUE INDEX ORVAN_PEC__UK_LOTE_NUMERO ON ORVAN_PEC__LOTE (NUMERO);
CREATE TABLE ORVAN_PEC__PRECO (ID NUMBER PRIMARY KEY, ID_LOTE NUMBER NOT NULL REFERENCES ORVAN_PEC__LOTE (ID),
                               VALOR NUMBER, UNIQUE (ID_LOTE, VALOR));
INSERT INTO ORVAN_PEC__LOTE VALUES (1, 10, 'a');
INSERT INTO ORVAN_PEC__PRECO VALUES (1, 1, 5);
)";

struct Case {
    const char* name;
    const char* sql;
    int code;
    const char* text;
};

// SQLite reports a broken unique key by its columns, so the name UK_LOTE_NUMERO has to be looked
// up, while the UNIQUE inside PRECO was given no name and appears as table and columns. A foreign
// key failure in SQLite names no table, so that has to come from the statement: in
// ChildRecordFoundInsideBlock the first delete finds no row with ID 7, and the text must name LOTE
// from the second.
const std::vector<Case> cases = {
    {"UniqueNamesItsIndex", "INSERT INTO ORVAN_PEC.LOTE (ID, NUMERO) VALUES (2, 10)", Error::UniqueConstraint,
     "unique constraint (ORVAN_PEC.UK_LOTE_NUMERO) violated"},
    {"UniqueWithoutIndexNameNamesTableAndColumns", "INSERT INTO ORVAN_PEC.PRECO VALUES (2, 1, 5)",
     Error::UniqueConstraint, "unique constraint (ORVAN_PEC.PRECO: ID_LOTE, VALOR) violated"},
    {"PrimaryKey", "INSERT INTO ORVAN_PEC.LOTE (ID, NUMERO) VALUES (1, 11)", Error::UniqueConstraint,
     "unique constraint (ORVAN_PEC.LOTE: ID) violated"},
    {"NotNull", "INSERT INTO ORVAN_PEC.LOTE (ID) VALUES (3)", Error::CannotInsertNull,
     "cannot insert NULL into (\"ORVAN_PEC\".\"LOTE\".\"NUMERO\")"},
    {"EmptyTextIsNullForNotNull", "UPDATE ORVAN_PEC.LOTE SET NUMERO = '' WHERE ID = 1",
     Error::CannotInsertNull, "cannot insert NULL into (\"ORVAN_PEC\".\"LOTE\".\"NUMERO\")"},
    {"ParentKeyMissing", "INSERT INTO ORVAN_PEC.PRECO VALUES (2, 99, 1)", Error::IntegrityParentMissing,
     "integrity constraint (ORVAN_PEC.PRECO) violated - parent key not found"},
    {"ChildRecordFound", "DELETE ORVAN_PEC.LOTE WHERE ID = 1", Error::IntegrityChildFound,
     "integrity constraint (ORVAN_PEC.LOTE) violated - child record found"},
    {"ChildRecordFoundInsideBlock", "begin delete ORVAN_PEC.PRECO where ID = 7; delete ORVAN_PEC.LOTE; end;",
     Error::IntegrityChildFound, "integrity constraint (ORVAN_PEC.LOTE) violated - child record found"},
    {"UnknownColumn", "SELECT l.NAO_EXISTE FROM ORVAN_PEC.LOTE l", Error::InvalidIdentifier,
     "\"L.NAO_EXISTE\": invalid identifier"},
    {"MisspeltQuotedColumnIsNoString", "SELECT \"NUMEROX\" FROM ORVAN_PEC.LOTE", Error::InvalidIdentifier,
     "\"NUMEROX\": invalid identifier"},
    {"UnknownTable", "SELECT * FROM ORVAN_PEC.NAO_EXISTE", Error::TableNotFound,
     "table or view does not exist (ORVAN_PEC.NAO_EXISTE)"},
    {"UnknownSequence", "SELECT ORVAN_PEC.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", Error::SequenceNotFound,
     "sequence ORVAN_PEC.SQ_NAO_EXISTE does not exist"},
    {"CurrvalBeforeNextval", "SELECT ORVAN_PEC.SQ_X.CURRVAL FROM DUAL", Error::SequenceNotYetDefined,
     "sequence ORVAN_PEC.SQ_X.CURRVAL is not yet defined in this session"},
};

class ErrorTest : public ::testing::TestWithParam<Case> {};

TEST_P(ErrorTest, HasOracleCodeAndText) {
    TestDatabase database(fixture);
    // SQLite enforces REFERENCES just where foreign keys are switched on, so the parent and child
    // cases depend on this connection having them on.
    Connection connection = database.open();
    try {
        connection.execute(GetParam().sql);
        FAIL() << "no error for " << GetParam().sql;
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), GetParam().code) << error.what();
        // The whole message has to match, not a part of it; the ORA prefix belongs to what()
        // alone.
        EXPECT_EQ(error.text(), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(SqliteFailures, ErrorTest, ::testing::ValuesIn(cases), caseName<Case>);

TEST(ErrorTest, MessageCarriesTheOraPrefix) {
    // The code is padded with zeros to five digits, 54 to 00054; 20001 already has five.
    EXPECT_STREQ(Error(54, "resource busy").what(), "ORA-00054: resource busy");
    EXPECT_STREQ(Error(20001, "x").what(), "ORA-20001: x");
}

} // namespace
} // namespace engine::test
