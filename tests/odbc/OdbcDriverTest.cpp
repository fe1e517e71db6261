// The engine's ODBC driver on a real ODBC stack: each case runs the same Oracle text on the embedded
// stand-in and through unixODBC on the same file, and expects the same names, values and errors.

#include "StatementDatabase.h"

#include <engine/Connection.h>
#include <engine/Error.h>
#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

namespace {

using statements::StatementDatabase;

constexpr const char* releaseBlock = "release/sql/Q_GerarLiberacaoPrecoLote.sql";

engine::Params releaseOf(long long linha) {
    return engine::Params()
        .set("ID_LOTE_ABATE_PRECO", static_cast<double>(linha))
        .set("PRECO_ANTERIOR", 0)
        .set("PRECO_LIBERADO", 330.25)
        .set("JUSTIFICATIVA", "Acordo");
}

// What a statement gave: its result, or the error it raised.
using Outcome = std::variant<engine::ResultSet, engine::Error>;

Outcome outcomeOf(const engine::Connection& connection, const std::string& sql,
                  const engine::Params& params) {
    try {
        return connection.fetchAll(sql, params);
    } catch (const engine::Error& error) {
        return error;
    }
}

std::string describe(const Outcome& outcome) {
    if (const auto* error = std::get_if<engine::Error>(&outcome))
        return error->what();
    const auto& result = std::get<engine::ResultSet>(outcome);
    std::ostringstream text;
    for (const auto& column : result.columns)
        text << column << " ";
    for (const auto& row : result.rows) {
        text << "|";
        for (const auto& value : row)
            text << " " << static_cast<int>(value.type()) << ":" << (value.isNull() ? "~" : value.text());
    }
    return text.str();
}

class OdbcDriver : public ::testing::Test {
protected:
    void SetUp() override {
        suite_db::Fixture& fixture = m_database.create();
        fixture.addQuota({.data = "2024-05-10"});
        const long long ordem = fixture.addOrder({.dataAbate = "2024-05-10"});
        fixture.addItem({.ordem = ordem, .situacao = "A"});
        const long long lote = fixture.addLot({.ordem = ordem});
        for (long long& linha : m_linhas)
            linha = fixture.addPriceLine({.lote = lote, .valorUnitario = 320.0});
    }

    engine::Connection embedded() const {
        return engine::Connection::open(m_database.path(), StatementDatabase::user,
                                        StatementDatabase::password);
    }

    StatementDatabase m_database;
    long long m_linhas[2] = {};
};

TEST_F(OdbcDriver, TheAliasReachesTheFileThroughOdbc) {
    engine::Connection connection = m_database.connect();
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.userName(), "LIBERADOR");
    EXPECT_EQ(connection.fetchAll("SELECT USER U FROM DUAL").rows[0][0].text(), "LIBERADOR")
        << "the extension's USER is the login the engine checked";
    EXPECT_THROW(m_database.connect(StatementDatabase::user, "wrong"), engine::Error);
    try {
        m_database.connect(StatementDatabase::user, "wrong");
    } catch (const engine::Error& error) {
        EXPECT_EQ(error.code(), engine::Error::InvalidLogin);
    }
}

struct ParameterCase {
    const char* what;
    const char* sql;
    engine::Params params;
    const char* result = nullptr; // fixed, as describe() writes it, where both paths could agree wrongly
};

// Named and numbered parameters, a repeated name, NULL and the empty text, numbers and dates: bound
// through ODBC's markers they give what the embedded driver gives.
TEST_F(OdbcDriver, ParametersBindAsOnTheEmbeddedPath) {
    const engine::DateTime dia{2024, 5, 10, 13, 14, 15};
    const ParameterCase cases[] = {
        {"repeated name", "SELECT :A + :A AS DOBRO, :a * 3 AS TRIPLO FROM DUAL",
         engine::Params().set("A", 2.5)},
        {"numbered", "SELECT :1 AS PRIMEIRO, :2 AS SEGUNDO FROM DUAL",
         engine::Params().set("1", "x").set("2", 7)},
        {"null", "SELECT NVL(:V, 'nulo') AS V FROM DUAL", engine::Params().set("V", engine::Value())},
        {"empty text is null", "SELECT NVL(:V, 'nulo') AS V FROM DUAL", engine::Params().set("V", "")},
        {"whole number is an integer",
         "SELECT COUNT(*) N FROM ORVAN_PEC.LOTE_ABATE_PRECO WHERE ID_LOTE_ABATE_PRECO = :ID",
         engine::Params().set("ID", static_cast<double>(m_linhas[0]))},
        {"date", "SELECT :D AS D, TRUNC(:D) AS DIA FROM DUAL", engine::Params().set("D", dia),
         "D DIA | 3:2024-05-10 13:14:15 3:2024-05-10 00:00:00"},
        {"date compared with a stored date",
         "SELECT COUNT(*) N FROM ORVAN_PEC.ORDEM_COMPRA_GADO WHERE DATA_ABATE = TRUNC(:D)",
         engine::Params().set("D", dia), "N | 1:1"},
        {"colon inside literals and comments", "SELECT ':X' AS T /* :Y */ FROM DUAL -- :Z\n",
         engine::Params()},
        {"unbound name", "SELECT :FALTA AS F FROM DUAL", engine::Params()},
        {"text with quotes and accents", "SELECT :T AS T FROM DUAL",
         engine::Params().set("T", "João d'Ávila")},
    };
    const engine::Connection local = embedded();
    const engine::Connection odbc = m_database.connect();
    for (const ParameterCase& each : cases) {
        const Outcome expected = outcomeOf(local, each.sql, each.params);
        const Outcome actual = outcomeOf(odbc, each.sql, each.params);
        EXPECT_EQ(describe(actual), describe(expected)) << each.what;
        if (each.result != nullptr) {
            EXPECT_EQ(describe(actual), each.result) << each.what;
        }
    }
}

struct ErrorCase {
    const char* what;
    const char* sql;
    int code;
};

// The server's refusals reach the caller as the embedded path raises them: same code, same text.
TEST_F(OdbcDriver, ErrorsCarryTheEmbeddedPathsCodeAndText) {
    const ErrorCase cases[] = {
        {"unknown column", "SELECT NAO_EXISTE FROM DUAL", engine::Error::InvalidIdentifier},
        {"unknown table", "SELECT 1 FROM ORVAN_PEC.NAO_EXISTE", engine::Error::TableNotFound},
        {"unknown function", "SELECT ORVAN.PKG_NAO_EXISTE.F(1) FROM DUAL", engine::Error::InvalidIdentifier},
        {"wrong number of arguments", "SELECT ORVAN_PEC.PKG_LIBERACAO_COTA.SITUACAO_LIBERACAO_OC() FROM DUAL",
         909},
        {"stored code's own error",
         "SELECT ORVAN_PEC.PKG_CLASSIFICACAO_PESAGEM.VALOR_DESCONTO_POR_INDICE('x', 1) D FROM DUAL", 1722},
        {"not null",
         "INSERT INTO ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO (ID_LOTE_ABATE_PRECO_LIBERADO) VALUES (99)",
         engine::Error::CannotInsertNull},
        {"foreign key",
         "UPDATE ORVAN_PEC.LOTE_ABATE_PRECO SET ID_LOTE_ABATE = 999999 WHERE ID_LOTE_ABATE_PRECO > 0",
         engine::Error::IntegrityParentMissing},
    };
    const engine::Connection local = embedded();
    const engine::Connection odbc = m_database.connect();
    for (const ErrorCase& each : cases) {
        const Outcome expected = outcomeOf(local, each.sql, {});
        const Outcome actual = outcomeOf(odbc, each.sql, {});
        ASSERT_TRUE(std::holds_alternative<engine::Error>(actual)) << each.what << ": " << describe(actual);
        EXPECT_EQ(std::get<engine::Error>(actual).code(), each.code) << each.what << ": " << describe(actual);
        EXPECT_EQ(describe(actual), describe(expected)) << each.what;
    }
}

// Two hosts on one database, each with its own connection: the first release holds the line until
// it commits, and then the unique key refuses the second operator's release of the same line.
TEST_F(OdbcDriver, TwoHostsCannotReleaseOneLineTwice) {
    engine::Settings::instance().set("server", "busy_timeout_ms", "200");
    engine::Connection first = m_database.connect();
    engine::Connection second = m_database.connect();
    first.startTransaction();
    statements::execute(first, releaseBlock, releaseOf(m_linhas[0]));
    second.startTransaction();
    try {
        statements::execute(second, releaseBlock, releaseOf(m_linhas[0]));
        ADD_FAILURE() << "the second host wrote while the first held the line";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("ORA-00054"), std::string::npos) << error.what();
    }
    second.rollback();
    first.commit();
    second.startTransaction();
    try {
        statements::execute(second, releaseBlock, releaseOf(m_linhas[0]));
        ADD_FAILURE() << "a line was released twice";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("ORA-00001"), std::string::npos) << error.what();
    }
    second.rollback();
    EXPECT_EQ(
        second.fetchAll("SELECT COUNT(*) N FROM ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO").rows[0][0].number(), 1);
    engine::Settings::instance().set("server", "busy_timeout_ms", "5000");
}

// Transactions are ODBC's: autocommit off until commit or rollback; closing undoes what is pending.
TEST_F(OdbcDriver, TransactionsCommitRollBackAndCloseUndoes) {
    const char* count = "SELECT COUNT(*) N FROM ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO";
    engine::Connection writer = m_database.connect();
    const engine::Connection reader = m_database.connect();
    writer.startTransaction();
    EXPECT_TRUE(writer.inTransaction());
    EXPECT_THROW(writer.startTransaction(), engine::Error);
    statements::execute(writer, releaseBlock, releaseOf(m_linhas[0]));
    EXPECT_EQ(reader.fetchAll(count).rows[0][0].number(), 0) << "not visible before the commit";
    writer.rollback();
    EXPECT_FALSE(writer.inTransaction());
    EXPECT_EQ(writer.fetchAll(count).rows[0][0].number(), 0);

    writer.startTransaction();
    statements::execute(writer, releaseBlock, releaseOf(m_linhas[0]));
    writer.execute("COMMIT");
    EXPECT_EQ(reader.fetchAll(count).rows[0][0].number(), 1);

    writer.startTransaction();
    statements::execute(writer, releaseBlock, releaseOf(m_linhas[1]));
    writer.close();
    EXPECT_EQ(reader.fetchAll(count).rows[0][0].number(), 1) << "closing undid the pending release";
}

// The plug-in adopts the host's handle; a closed session's handle is refused and its results report
// "not connected" instead of touching the freed ODBC statement.
TEST_F(OdbcDriver, HandlesAreAdoptedAndOutliveNothing) {
    engine::Connection host = m_database.connect();
    engine::Connection plugin = engine::Connection::adopt(host.handle());
    EXPECT_EQ(plugin.fetchAll("SELECT USER U FROM DUAL").rows[0][0].text(), "LIBERADOR");
    engine::Cursor open = plugin.query("SELECT ID_LOTE_ABATE_PRECO FROM ORVAN_PEC.LOTE_ABATE_PRECO");
    const engine::Handle handle = host.handle();
    host.close();
    EXPECT_THROW(engine::Connection::adopt(handle), engine::Error);
    EXPECT_THROW(plugin.fetchAll("SELECT 1 X FROM DUAL"), engine::Error);
    try {
        while (open.next()) {
        }
        ADD_FAILURE() << "rows were read from a closed session";
    } catch (const engine::Error& error) {
        EXPECT_EQ(error.code(), engine::Error::NotConnected);
    }
}

// The statement cache gives a text's statement back for the next run, also while another result of
// the same text is still being read.
TEST_F(OdbcDriver, OneTextReadTwiceAtOnce) {
    const engine::Connection odbc = m_database.connect();
    const char* sql = "SELECT ID_LOTE_ABATE_PRECO FROM ORVAN_PEC.LOTE_ABATE_PRECO ORDER BY 1";
    engine::Cursor outer = odbc.query(sql);
    int pairs = 0;
    while (outer.next()) {
        engine::Cursor inner = odbc.query(sql);
        while (inner.next())
            ++pairs;
    }
    EXPECT_EQ(pairs, 4);
    EXPECT_EQ(odbc.fetchAll(sql).rows.size(), 2u);
}

// With the oracle dialect the engine hands the driver the text as written, only its parameters
// turned into markers. unixODBC's own trace, switched on for this test program through a
// configuration folder of its own (ctest sets ODBCSYSINI), shows what the driver received; the SQLite
// file understands this text too.
TEST_F(OdbcDriver, OracleDialectSendsTheTextUnchanged) {
    const char* tracePath = std::getenv("ORVAN_TEST_ODBC_TRACE");
    ASSERT_TRUE(tracePath) << "ORVAN_TEST_ODBC_TRACE is not set: run the test through ctest";
    std::filesystem::remove(tracePath);
    const std::string alias = "odbc:oracle:DRIVER=" + std::string(std::getenv("ORVAN_TEST_ODBC_DRIVER")) +
                              ";Database=" + m_database.path() + ";NoCreat=1;";
    // Short enough for the trace to show it whole (it cuts texts at 128 characters).
    const std::string sql = "SELECT COUNT(*) N, ':x' T\n"
                            " FROM ORVAN_PEC__LOTE_ABATE_PRECO -- :c\n"
                            " WHERE ID_LOTE_ABATE_PRECO IN (:A, :B) OR :A IS NULL";
    {
        engine::Connection oracle = engine::Connection::open(alias, "LIBERADOR", "irrelevante");
        EXPECT_EQ(oracle.parameterNames(sql), (std::vector<std::string>{"A", "B"}));
        const engine::ResultSet result =
            oracle.fetchAll(sql, engine::Params()
                                     .set("a", static_cast<double>(m_linhas[0]))
                                     .set("b", static_cast<double>(m_linhas[1])));
        EXPECT_EQ(result.columns, (std::vector<std::string>{"N", "T"}));
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0][0].number(), 2);
        EXPECT_EQ(result.rows[0][1].text(), ":x");
    }
    std::ifstream log(tracePath);
    ASSERT_TRUE(log) << "unixODBC wrote no trace at " << tracePath;
    std::stringstream content;
    content << log.rdbuf();
    const std::string sent = "SQL = [SELECT COUNT(*) N, ':x' T\n"
                             " FROM ORVAN_PEC__LOTE_ABATE_PRECO -- :c\n"
                             " WHERE ID_LOTE_ABATE_PRECO IN (?, ?) OR ? IS NULL]";
    EXPECT_NE(content.str().find(sent), std::string::npos) << content.str().substr(0, 4000);
}

} // namespace
