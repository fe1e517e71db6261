/*
 * Checks the statements that set up and query a database session: host parameters, current
 * company, server time, role and language settings. Each test gets a new database with two
 * companies and one connection on it, and keeps to that connection because later statements read
 * what earlier ones left in the session. Most statements run through the fetch and execute
 * helpers; the role statement is put together by hand, since its password is appended to the
 * file's text.
 */
#include "StatementDatabase.h"

#include <engine/Error.h>
#include <engine/ServerModule.h>

#include <gtest/gtest.h>

namespace statements {
namespace {

class SessionStatements : public ::testing::Test {
protected:
    // The login must exist before connecting. No grants are named, so it may use both companies,
    // which the company test needs when it switches between 2 and 1.
    void SetUp() override {
        m_database.create(
            {suite_db::Company{}, suite_db::Company{.codigo = 2, .razaoSocial = "Frigorífico São João"}});
        m_connection = m_database.connect();
    }

    StatementDatabase m_database;
    // Declared after m_database so that it is destroyed first, before the database's folder is
    // removed.
    engine::Connection m_connection;
};

// The host's rows begin with the marker in exactly that case; they are read in position order and
// deleted, and every other row stays.
TEST_F(SessionStatements, HostParametersAreReadInPositionOrderThenDeleted) {
    struct Row {
        const char* name;
        const char* value;
        int position;
    };
    // Three rows carry the marker and are inserted as positions 2, 1, 3, so a result in insertion
    // order would fail. The others lack the marker, have it in lower case or have it further
    // inside the name; "OUTRO" at position 0 would even come first if it slipped through.
    for (const Row& row : {Row{"*BDE*USER NAME", "LIBERADOR", 2}, Row{"*BDE*SERVER NAME", "ORVAN", 1},
                           Row{"*BDE*LANGUAGE*BDE*", nullptr, 3}, Row{"OUTRO", "x", 0},
                           Row{"*bde*PASSWORD", "y", 4}, Row{"X*BDE*Y", "z", 5}}) {
        m_connection.execute(
            "insert into orvan.orvan_session (name, c_value, n_value) values (:name, :value, :position)",
            engine::Params()
                .set("name", row.name)
                .set("value", row.value ? engine::Value(row.value) : engine::Value())
                .set("position", row.position));
    }

    const engine::ResultSet read = fetch(m_connection, "data/sql/LeParametrosSessao.sql");
    EXPECT_EQ(columnText(read, "NAME"),
              (std::vector<std::string>{"*BDE*SERVER NAME", "*BDE*USER NAME", "*BDE*LANGUAGE*BDE*"}));
    EXPECT_EQ(columnText(read, "C_VALUE"), (std::vector<std::string>{"ORVAN", "LIBERADOR", "~"}));

    // The returned count is the number of rows deleted, one for each marked name.
    EXPECT_EQ(execute(m_connection, "data/sql/ApagaParametrosSessao.sql"), 3);
    EXPECT_TRUE(fetch(m_connection, "data/sql/LeParametrosSessao.sql").rows.empty());
    EXPECT_EQ(
        columnText(m_connection.fetchAll("select name from orvan.orvan_session order by n_value"), "NAME"),
        (std::vector<std::string>{"OUTRO", "*bde*PASSWORD", "X*BDE*Y"}));
}

TEST_F(SessionStatements, CompanyOfTheSessionAndItsName) {
    EXPECT_EQ(columnText(fetch(m_connection, "data/sql/EmpresaAtual.sql"), "EMPRESA"),
              (std::vector<std::string>{"~"}))
        << "no company before the session sets one";
    // Setting 2 and then 1 shows that a later call replaces the company and that 1 is not merely a
    // default.
    for (double empresa : {2.0, 1.0}) {
        execute(m_connection, "data/sql/SetEmpresa.sql", engine::Params().set("empresa", empresa));
        EXPECT_EQ(cell(fetch(m_connection, "data/sql/EmpresaAtual.sql"), 0, "EMPRESA").number(), empresa);
    }

    const auto nome = [&](double empresa) {
        return columnText(
            fetch(m_connection, "data/sql/NomeEmpresa.sql", engine::Params().set("empresa", empresa)),
            "NOME");
    };
    EXPECT_EQ(nome(2), (std::vector<std::string>{"Frigorífico São João"}))
        << "as stored; the caller upper-cases";
    // An unknown company gives no row at all, not a row with a null name.
    EXPECT_EQ(nome(99), (std::vector<std::string>{}));
}

// The column keeps its quoted mixed-case name, and the time is the server's, offset included.
TEST_F(SessionStatements, ServerDateAndTime) {
    // Statement and expected day are both read while the clock is five days back. The offset is
    // restored before the checks because a failing ASSERT leaves the test at once.
    const long long previous = engine::serverClockOffsetSeconds();
    engine::setServerClockOffsetSeconds(previous - 5 * 86400LL);
    const engine::ResultSet result = fetch(m_connection, "data/sql/DataHoraServidor.sql");
    const std::string today = suite_db::serverDate();
    engine::setServerClockOffsetSeconds(previous);

    ASSERT_EQ(result.columns, (std::vector<std::string>{"Data"}));
    const engine::Value agora = cell(result, 0, "Data");
    ASSERT_EQ(agora.type(), engine::Value::Type::DateTime);
    // Only the first ten characters, the YYYY-MM-DD part, are compared, as the time of day moves
    // on between the two readings.
    EXPECT_EQ(agora.dateTime().toIso().substr(0, 10), today);
}

// The after-connect steps: the role with its password appended as the screen appends it, then the
// session's language settings.
TEST_F(SessionStatements, RoleAndLanguageSettingsOfASessionOfItsOwn) {
    const std::string setRole = statementText("data/sql/SetRole.sql");
    // Drops line breaks at the end of the file so the password lands on the statement's own line.
    // For "abc\r\n" the last other character is at 2, and substr(0, 3) keeps "abc".
    const std::string withPassword = setRole.substr(0, setRole.find_last_not_of("\r\n") + 1) + " ";
    EXPECT_NO_THROW(m_connection.execute(withPassword + StatementDatabase::rolePassword));
    try {
        // Run directly on the connection, since the execute helper would replace engine::Error
        // with a runtime_error and the code checked below would be lost.
        m_connection.execute(withPassword + "SENHAERRADA");
        ADD_FAILURE() << "a wrong role password was accepted";
    } catch (const engine::Error& error) {
        EXPECT_EQ(error.code(), engine::Error::RoleNotGranted) << error.what();
        EXPECT_EQ(std::string(error.what()).find("SENHAERRADA"), std::string::npos)
            << "the password is not echoed";
    }

    // Reads the package's flag in this same session: 0 before the settings statement has run, 1
    // after it.
    const auto nlsDefinido = [&] {
        return m_connection.fetchAll("select ORVAN.PKG_ORVAN.NLS_DEFINIDO from dual")
            .rows.at(0)
            .at(0)
            .number();
    };
    EXPECT_EQ(nlsDefinido(), 0);
    execute(m_connection, "data/sql/SetNlsParameters.sql");
    EXPECT_EQ(nlsDefinido(), 1);
}

} // namespace
} // namespace statements
