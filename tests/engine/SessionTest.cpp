// Sessions without a server module: parameters, typed results and their names, handles, transactions.
#include "TestDatabase.h"

#include <engine/Error.h>
#include <engine/ServerModule.h>
#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <ctime>

namespace engine::test {
namespace {

// Exercises connections, parameters, cursors, values and transactions against a small table that
// each test creates anew. The table is created as ORVAN_PEC__LOTE and queried as ORVAN_PEC.LOTE,
// so the engine's mapping of schema names is in play throughout. Expected failures go through
// errorCode, which makes an Error comparable as a number. The databases are separate, but the
// server clock offset and the Settings object are shared by the whole process, so a test that
// changes one sets it again before it ends.
const char* const fixture = R"(
CREATE TABLE ORVAN_PEC__LOTE (id NUMBER PRIMARY KEY, nome VARCHAR2(20), data DATE, peso NUMBER);
INSERT INTO ORVAN_PEC__LOTE VALUES (1, 'um', '2024-05-06 07:08:09', 12.5), (2, 'dois', '2024-05-07', 3);
)";

// Returns 0 when the action throws nothing, so a missing error shows up as a wrong number.
// Exceptions other than Error are not caught and fail the test.
int errorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.code();
    }
    return 0;
}

TEST(SessionTest, AnyLoginIsAcceptedWithoutServerModule) {
    TestDatabase database(fixture);
    Connection connection = database.open("scott", "anything");
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.userName(), "SCOTT");
    // A database opened by its path has that path as its alias.
    EXPECT_EQ(connection.alias(), database.path());
}

TEST(SessionTest, UnknownAliasIsRefused) {
    EXPECT_EQ(errorCode([] { Connection::open("NO_SUCH_ALIAS", "u", "p"); }), Error::UnresolvedAlias);
    EXPECT_EQ(errorCode([] { Connection::open("/nonexistent/folder/x.db", "u", "p"); }),
              Error::UnresolvedAlias);
}

TEST(SessionTest, ParametersIgnoreCaseAndRepeatedNamesTakeOneValue) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    Params params;
    // A name may be set with or without its colon and in any case. :ID and :id are one parameter,
    // so the sum in the query is 1 + 1 = 2.
    params.set("Id", 1).set(":1", "x");
    const auto result =
        connection.fetchAll("SELECT nome, :ID + :id, :1 FROM ORVAN_PEC.LOTE WHERE id = :iD", params);
    EXPECT_EQ(rowsText(result), "um|2|x");
    // Names come back in upper case without the colon, once each, in the order they first appear:
    // :b and :B give a single B ahead of A.
    EXPECT_EQ(connection.parameterNames("SELECT :b, :A, :B, :1 FROM DUAL"),
              (std::vector<std::string>{"B", "A", "1"}));
}

TEST(SessionTest, UnboundParameterIsOra01008) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    EXPECT_EQ(errorCode([&] { connection.fetchAll("SELECT :missing FROM DUAL"); }),
              Error::NotAllVariablesBound);
}

TEST(SessionTest, ResultsAreTypedAndNamedAsOracleDoes) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    Params params;
    params.set("quando", DateTime{2024, 5, 6, 7, 8, 9});
    const auto result =
        connection.fetchAll("SELECT l.*, l.nome apelido, 'x' \"Misto\", 5 \"DESCONTO EFETUADO\", '2024-01-02 "
                            "03:04:05' texto_data "
                            "FROM ORVAN_PEC.LOTE l WHERE l.data = :quando OR l.id = 2 ORDER BY l.id",
                            params);
    // The star expands to the table's four columns, named in upper case although the table
    // declares them in lower case. Unquoted aliases become upper case too, while quoted ones keep
    // their case and spaces.
    EXPECT_EQ(result.columns, (std::vector<std::string>{"ID", "NOME", "DATA", "PESO", "APELIDO", "Misto",
                                                        "DESCONTO EFETUADO", "TEXTO_DATA"}));
    ASSERT_EQ(result.rows.size(), 2u);
    const auto& first = result.rows[0];
    EXPECT_EQ(first[0].type(), Value::Type::Number);
    EXPECT_EQ(first[1].type(), Value::Type::Text);
    EXPECT_EQ(first[2], Value(DateTime{2024, 5, 6, 7, 8, 9}));
    EXPECT_EQ(first[3], Value(12.5));
    // Written as quoted text in the query, this literal still comes back as a DateTime.
    EXPECT_EQ(first[7], Value(DateTime{2024, 1, 2, 3, 4, 5}));
    EXPECT_EQ(result.rows[1][2], Value(DateTime{2024, 5, 7, 0, 0, 0})) << "a DATE column without its time";
    // The lookup ignores case and counts from 0, so the seventh column is 6.
    EXPECT_EQ(result.columnIndex("desconto efetuado"), 6);

    const auto server = connection.fetchAll("SELECT SYSDATE \"Data\" FROM DUAL");
    EXPECT_EQ(server.columns, std::vector<std::string>{"Data"});
    EXPECT_EQ(server.rows[0][0].type(), Value::Type::DateTime);
}

// A value keeps short texts in place and longer ones on the heap: every copy, move and assignment
// across that edge keeps the bytes, and a moved-from value gives its own back without a second free.
TEST(SessionTest, TextValuesKeepTheirBytesAcrossCopiesAndMoves) {
    // The lengths fall on both sides of 24 and 25 characters. The explicit 8 keeps the zero byte
    // inside the text (3 + 1 + 4); without it the string would end after "com".
    const std::string texts[] = {"",
                                 "a",
                                 std::string(24, 'x'),
                                 std::string(25, 'y'),
                                 std::string("com\0zero", 8),
                                 std::string(300, 'z')};
    for (const std::string& text : texts) {
        const Value original(text);
        Value copy = original;
        Value moved = std::move(copy);
        EXPECT_EQ(moved.textView(), text);
        EXPECT_EQ(moved, original);
        // Pairing each text with every other makes assignment go from short to long, long to short
        // and between equals, so the target's old content is replaced in each combination.
        for (const std::string& other : texts) {
            Value target(other);
            target = original;
            EXPECT_EQ(target.text(), text);
            Value source(other);
            target = std::move(source);
            EXPECT_EQ(target.textView(), other);
            // Assigning through a reference makes this a self-assignment that compilers do not
            // warn about. An assignment that released the old bytes before copying would lose the
            // text here.
            const Value& itself = target;
            target = itself;
            EXPECT_EQ(target.textView(), other);
        }
        std::vector<Value> grown;
        for (int i = 0; i < 100; ++i)
            grown.emplace_back(text); // reallocations move every value
        EXPECT_EQ(grown.front().textView(), text);
        EXPECT_EQ(grown.back().textView(), text);
    }
}

TEST(SessionTest, CursorStepsThroughRows) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    Cursor cursor = connection.query("SELECT id FROM ORVAN_PEC.LOTE ORDER BY id");
    EXPECT_EQ(errorCode([&] { cursor.value(0); }), 1002) << "no current row before next()";
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0), Value(1));
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.row(), std::vector<Value>{Value(2)});
    EXPECT_FALSE(cursor.next());
    // Asking again after the end must go on returning false.
    EXPECT_FALSE(cursor.next());
}

TEST(SessionTest, SysdateIsTheServerClockWithItsOffset) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    setServerClockOffsetSeconds(3 * 86400);
    const double server = connection.fetchAll("SELECT SYSDATE FROM DUAL").rows[0][0].dateTime().toDays();
    // The offset belongs to the process, not to the connection, so it is put back to 0 for the
    // tests that follow.
    setServerClockOffsetSeconds(0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // std::tm counts years from 1900 and months from 0, hence the two additions.
    const double machine = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour,        local.tm_min,     local.tm_sec}
                               .toDays();
    // The values are in days: the offset of 3 * 86400 seconds is 3.0, and the tolerance of 60 /
    // 86400 allows a minute between the two clock readings.
    EXPECT_NEAR(server - machine, 3.0, 60.0 / 86400);
}

TEST(SessionTest, AdoptedHandleSharesTheSession) {
    TestDatabase database(fixture);
    Connection owner = database.open();
    owner.startTransaction();
    owner.execute("DELETE ORVAN_PEC.LOTE WHERE id = 1");
    Connection adopted = Connection::adopt(owner.handle());
    EXPECT_TRUE(adopted == owner);
    EXPECT_TRUE(adopted.inTransaction());
    // The delete is not committed, so a separate session would still count 2. Seeing 1 proves that
    // the adopted connection works within the owner's session.
    EXPECT_EQ(rowsText(adopted.fetchAll("SELECT COUNT(*) FROM ORVAN_PEC.LOTE")), "1");
    adopted.close(); // detaches only
    EXPECT_TRUE(owner.isOpen());
    owner.rollback();
    EXPECT_EQ(rowsText(owner.fetchAll("SELECT COUNT(*) FROM ORVAN_PEC.LOTE")), "2");
}

TEST(SessionTest, ForeignOrClosedHandlesAreRefused) {
    TestDatabase database(fixture);
    int local = 0;
    // An address on the stack, an arbitrary number and null: none of them came from a session.
    for (Handle foreign : {static_cast<Handle>(&local), reinterpret_cast<Handle>(0x1234), Handle{nullptr}})
        EXPECT_EQ(errorCode([&] { Connection::adopt(foreign); }), Error::ForeignHandle);

    Connection owner = database.open();
    const Handle handle = owner.handle();
    Connection adopted = Connection::adopt(handle);
    // Closing the owner ends the session for adopted connections too: they report closed, their
    // queries fail and the old handle can no longer be adopted.
    owner.close();
    EXPECT_FALSE(adopted.isOpen());
    EXPECT_EQ(errorCode([&] { adopted.fetchAll("SELECT 1 FROM DUAL"); }), Error::NotConnected);
    EXPECT_EQ(errorCode([&] { Connection::adopt(handle); }), Error::ForeignHandle);
    Connection reopened = database.open();
    EXPECT_NE(reopened.handle(), handle) << "a new session never reuses a closed handle";
}

TEST(SessionTest, SessionEndsWhenTheLastOwningCopyGoes) {
    TestDatabase database(fixture);
    Handle handle = nullptr;
    {
        Connection owner = database.open();
        handle = owner.handle();
        Connection copy = owner;
        // Assigning an empty connection gives up this owner's share. The session must live on
        // through the copy until the block ends.
        owner = Connection();
        EXPECT_NO_THROW(Connection::adopt(handle)) << "a copy still owns the session";
    }
    EXPECT_EQ(errorCode([&] { Connection::adopt(handle); }), Error::ForeignHandle);
}

TEST(SessionTest, TransactionsCommitAndRollBack) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    EXPECT_FALSE(connection.inTransaction());
    connection.startTransaction();
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_EQ(connection.execute("UPDATE ORVAN_PEC.LOTE SET peso = 0"), 2);
    connection.rollback();
    EXPECT_FALSE(connection.inTransaction());
    // The sum is back to 12.5 + 3, so the update of both rows was undone.
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT SUM(peso) FROM ORVAN_PEC.LOTE")), "15.5");
    connection.startTransaction();
    connection.execute("DELETE ORVAN_PEC.LOTE WHERE id = 2");
    connection.commit();
    // A new connection does the counting, because the first one would see its own delete even
    // without a commit.
    EXPECT_EQ(rowsText(database.open().fetchAll("SELECT COUNT(*) FROM ORVAN_PEC.LOTE")), "1");
}

TEST(SessionTest, FailedBlockUndoesOnlyItselfInsideATransaction) {
    TestDatabase database(fixture);
    Connection connection = database.open();
    connection.startTransaction();
    connection.execute("DELETE ORVAN_PEC.LOTE WHERE id = 2");
    // The block deletes what is left, inserts ID 2 and fails on inserting it again, since id is
    // the primary key. Undoing the block brings row 1 back, while the delete of row 2 made before
    // it stays in force.
    EXPECT_EQ(errorCode([&] {
                  connection.execute(
                      "begin delete ORVAN_PEC.LOTE; insert into ORVAN_PEC.LOTE (id) values (2); "
                      "insert into ORVAN_PEC.LOTE (id) values (2); end;");
              }),
              Error::UniqueConstraint);
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT id FROM ORVAN_PEC.LOTE")), "1");
    // A block of one statement that fails after its first rows keeps none of them either.
    connection.execute("insert into ORVAN_PEC.LOTE (id) values (3)");
    // The table holds 1 and 3, so the statement produces 11, 13 and then 1, which already exists.
    // The two rows that went in first must disappear with it.
    EXPECT_EQ(errorCode([&] {
                  connection.execute(
                      "begin insert into ORVAN_PEC.LOTE (id) select id + 10 from ORVAN_PEC.LOTE "
                      "union all select 1 from dual; end;");
              }),
              Error::UniqueConstraint);
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT id FROM ORVAN_PEC.LOTE ORDER BY id")), "1;3");
    connection.commit();
}

TEST(SessionTest, LockHeldPastBusyTimeoutIsOra00054) {
    TestDatabase database(fixture);
    // Both sessions open while the timeout is 150 ms, which keeps the wait short. The setting goes
    // to 5000 right after, since later tests in the process read the same Settings object.
    Settings::instance().set("server", "busy_timeout_ms", "150");
    Connection first = database.open();
    Connection second = database.open();
    Settings::instance().set("server", "busy_timeout_ms", "5000");
    first.startTransaction();
    first.execute("UPDATE ORVAN_PEC.LOTE SET peso = 1 WHERE id = 1");
    try {
        // This updates another row than the first session did, and it is still refused: a writer
        // holds off other writers whichever row they want.
        second.execute("UPDATE ORVAN_PEC.LOTE SET peso = 2 WHERE id = 2");
        FAIL() << "the second session wrote past the first one's lock";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::ResourceBusy);
        EXPECT_NE(error.text().find("resource busy"), std::string::npos);
    }
    EXPECT_EQ(rowsText(second.fetchAll("SELECT peso FROM ORVAN_PEC.LOTE WHERE id = 1")), "12.5")
        << "readers are not blocked and do not see uncommitted work";
    first.commit();
    // The same update goes through once the first session commits, so the failed attempt left the
    // second session usable.
    EXPECT_EQ(second.execute("UPDATE ORVAN_PEC.LOTE SET peso = 2 WHERE id = 2"), 1);
}

} // namespace
} // namespace engine::test
