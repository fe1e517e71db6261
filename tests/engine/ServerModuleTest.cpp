// Logins, the role password and errors raised by stored code, through a registered server module.
#include "TestDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Checks logons, role passwords and failures in stored code by the error code and text that reach
// the caller. Each test opens a database of its own and passes the doubtful call to errorCode,
// which turns a thrown Error into its number and returns 0 if nothing was thrown. The optional
// text is written only on an error, and exceptions of other types pass through and fail the test.
int errorCode(const std::function<void()>& action, std::string* text = nullptr) {
    try {
        action();
    } catch (const Error& error) {
        if (text)
            *text = error.what();
        return error.code();
    }
    return 0;
}

TEST(ServerModuleTest, LoginIsCheckedByTheModule) {
    TestDatabase database;
    EXPECT_EQ(errorCode([&] { database.open("tester", "wrong"); }), Error::InvalidLogin);
    EXPECT_EQ(errorCode([&] { database.open("nobody", "secret"); }), Error::InvalidLogin);
    // The user name matches in any case and is reported in upper case.
    Connection connection = database.open("Tester", "secret");
    EXPECT_EQ(connection.userName(), "TESTER");
}

TEST(ServerModuleTest, RolePasswordIsCheckedAndNeverEchoed) {
    TestDatabase database;
    Connection connection = database.open();
    std::string message;
    EXPECT_EQ(
        errorCode([&] { connection.execute("SET ROLE ORVAN_USER IDENTIFIED BY Wr0ngSecret99"); }, &message),
        Error::RoleNotGranted);
    // Comparing the whole message proves that the attempted password is not in it.
    EXPECT_EQ(message, "ORA-01979: missing or invalid password for role 'ORVAN_USER'");
    EXPECT_EQ(errorCode([&] { connection.execute("set role orvan_user identified by R0LEPASS"); }), 0);
    // The quoted password and the call through fetchAll must work as well as the plain form
    // through execute.
    EXPECT_EQ(errorCode([&] { connection.fetchAll("SET ROLE ORVAN_USER IDENTIFIED BY \"R0LEPASS\""); }), 0);
}

TEST(ServerModuleTest, ErrorRaisedByStoredCodeKeepsCodeAndText) {
    TestDatabase database;
    Connection connection = database.open();
    std::string message;
    EXPECT_EQ(errorCode([&] { connection.fetchAll("SELECT ORVAN.PKG_ERRO.FALHA('Cota vencida') FROM DUAL"); },
                        &message),
              20001);
    EXPECT_EQ(message, "ORA-20001: Cota vencida");
}

TEST(ServerModuleTest, BlockCallingUnknownProcedureFailsAndChangesNothing) {
    TestDatabase database("CREATE TABLE T (N NUMBER);");
    Connection connection = database.open();
    std::string message;
    EXPECT_EQ(
        errorCode([&] { connection.execute("begin insert into T values (1); ORVAN.NAO_EXISTE(1); end;"); },
                  &message),
        Error::InvalidIdentifier);
    EXPECT_NE(message.find("ORVAN.NAO_EXISTE"), std::string::npos) << message;
    // The insert comes before the unknown call in the block, so a count of 0 shows that nothing of
    // the block stays.
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT COUNT(*) FROM T")), "0");
}

} // namespace
} // namespace engine::test
