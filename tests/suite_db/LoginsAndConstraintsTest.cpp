#include "TestDatabase.h"

#include "engine/Error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ref = suite_db::ref;

namespace {

// Runs the action and returns the code of the engine::Error it throws, or 0 when it returns
// normally, which is why 0 means success in the expected columns. Another type of exception passes
// through and fails the test.
int errorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const engine::Error& error) {
        return error.code();
    }
    return 0;
}

// 1 << 20 makes 1,048,576 characters. The string lives as long as the program, so the c_str() kept
// in a case table stays valid.
const std::string hugePassword(1 << 20, 'x');

class LoginTest : public ::testing::Test {
protected:
    // Has to come before connect(): the schema and the login are made here.
    void SetUp() override { db.standard(); }
    TestDatabase db;
};

TEST_F(LoginTest, LoginsAreCheckedAgainstTheStoredHash) {
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int expected;
    };
    const Case cases[] = {
        {"right password", TestDatabase::user, TestDatabase::password, 0},
        {"user names ignore case", "operador", TestDatabase::password, 0},
        {"passwords do not", TestDatabase::user, "SENHA-DO-OPERADOR", engine::Error::InvalidLogin},
        {"wrong password", TestDatabase::user, "senha-errada", engine::Error::InvalidLogin},
        {"empty password", TestDatabase::user, "", engine::Error::InvalidLogin},
        {"unknown user", "INTRUSO", TestDatabase::password, engine::Error::InvalidLogin},
        {"password over the length cap", TestDatabase::user, hugePassword.c_str(), 972},
    };
    // The connection is a temporary dropped inside the lambda, so no case inherits the session of
    // the one before.
    for (const Case& c : cases)
        EXPECT_EQ(errorCode([&] { db.connect(c.user, c.password); }), c.expected) << c.name;
}

TEST_F(LoginTest, HashOfAnEarlierVersionStillVerifies) {
    // Two SHA-256 rounds over salt "00ff" and "senha-antiga", as older stand-in databases hold them.
    suite_db::Fixture(db.path()).execute(
        "UPDATE ORVAN__USUARIO SET SAL = '00ff', ITERACOES = 2, HASH_SENHA = "
        "'0273e148bb5670d92110f6d08104f9ead061fa136a9befa066872e7ea5bee554'");
    // Passes only if the check takes salt and round count from the user's row instead of from
    // fixed values.
    EXPECT_EQ(errorCode([&] { db.connect(TestDatabase::user, "senha-antiga"); }), 0);
    // A wrong password must still fail, or the line above would prove nothing about the hash.
    EXPECT_EQ(errorCode([&] { db.connect(TestDatabase::user, "senha-nova"); }), engine::Error::InvalidLogin);
}

TEST_F(LoginTest, DisabledLoginIsRefused) {
    // The hash is left as it was, so the refusal comes from ATIVO alone, with the same code as a
    // wrong password.
    suite_db::Fixture(db.path()).execute("UPDATE ORVAN__USUARIO SET ATIVO = 0");
    EXPECT_EQ(errorCode([&] { db.connect(); }), engine::Error::InvalidLogin);
}

TEST_F(LoginTest, RolePasswordIsCheckedForAGrantedRole) {
    const engine::Connection connection = db.connect();
    // The password goes into the statement as a bare word, without quotes or a bound parameter, so
    // the cases use letters and digits only.
    const auto setRole = [&](const std::string& role, const std::string& password) {
        return errorCode([&] { connection.execute("SET ROLE " + role + " IDENTIFIED BY " + password); });
    };
    EXPECT_EQ(setRole("ORVAN_USER", TestDatabase::rolePassword), 0);
    // A wrong password and an unknown role give the same code, so the caller cannot tell which of
    // the two was wrong.
    EXPECT_EQ(setRole("ORVAN_USER", "SENHAERRADA"), engine::Error::RoleNotGranted);
    EXPECT_EQ(setRole("OUTRA_ROLE", TestDatabase::rolePassword), engine::Error::RoleNotGranted);
    EXPECT_EQ(setRole("ORVAN_USER", std::string(1 << 16, 'x')), 972) << "refused before any hashing";

    // The connection stays open while the grant is deleted, and the same statement that succeeded
    // above now fails: the grant is looked up at each SET ROLE, not remembered from the login.
    suite_db::Fixture(db.path()).execute("DELETE FROM ORVAN__USUARIO_ROLE");
    EXPECT_EQ(setRole("ORVAN_USER", TestDatabase::rolePassword), engine::Error::RoleNotGranted)
        << "the right password does not help a user the role was not granted to";
}

TEST_F(LoginTest, NoSecretIsStoredInTheClear) {
    suite_db::setRolePassword(db.path(), TestDatabase::rolePassword); // a new salt, rewritten
    suite_db::createLogin(db.path(), TestDatabase::user, TestDatabase::password);
    engine::Connection connection = db.connect();
    // Sends the password through the session table too, so the search below also covers a value
    // that arrived as a bound parameter.
    connection.execute(
        "insert into orvan.orvan_session (name, c_value, n_value) values ('*BDE*PASSWORD', :p, 1)",
        engine::Params().set("p", TestDatabase::password));
    connection.close();
    std::string bytes;
    // The write-ahead log is searched as well, since recent changes may be there and not yet in
    // the main file. A log that does not exist adds no bytes.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(db.path() + suffix, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Without this guard a wrong path would give an empty string, in which neither password is
    // found, and the test would pass for nothing.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(TestDatabase::password), std::string::npos);
    EXPECT_EQ(bytes.find(TestDatabase::rolePassword), std::string::npos);
}

class ConstraintTest : public ::testing::Test {
protected:
    // The rows are built from parent to child, because each one needs the id returned for the row
    // above it: order, then lot, then price line.
    void SetUp() override {
        suite_db::Fixture& fx = db.standard();
        ordem = fx.addOrder({});
        suite_db::PriceLine line;
        line.lote = fx.addLot({0, ordem, 1, ""});
        linha = fx.addPriceLine(line);
        connection = db.connect();
    }

    // Releases a price line at a fixed price of 330. The row's own id comes from the sequence, so
    // a second call for the same line collides on the price line and not on the id. An empty
    // engine::Value is bound as NULL.
    void release(double idLinha, const engine::Value& justificativa = "Preço de mercado") const {
        connection.execute(
            "begin insert into ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO (ID_LOTE_ABATE_PRECO_LIBERADO, "
            "ID_LOTE_ABATE_PRECO, PRECO_ANTERIOR, PRECO_LIBERADO, USUARIO_LIBERACAO, "
            "DATA_LIBERACAO, JUSTIFICATIVA) values (ORVAN_PEC.SQ_LOTE_ABATE_PRECO_LIBERADO.NEXTVAL, "
            ":ID_LOTE_ABATE_PRECO, 0, 330, trim(user), trunc(sysdate), :JUSTIFICATIVA); end;",
            engine::Params().set("ID_LOTE_ABATE_PRECO", idLinha).set("JUSTIFICATIVA", justificativa));
    }

    TestDatabase db;
    engine::Connection connection;
    long long ordem = 0;
    long long linha = 0;
};

TEST_F(ConstraintTest, ServerRefusesWhatTheSchemaForbids) {
    // Must succeed before the table runs: it is the first release that the duplicate case collides
    // with, and the child row that blocks the deletion in the last case.
    release(static_cast<double>(linha));
    EXPECT_EQ(scalar(connection, "select USUARIO_LIBERACAO u from ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO"),
              "OPERADOR");

    struct Case {
        const char* name;
        std::function<void()> action;
        int expected;
    };
    const Case cases[] = {
        {"a second release of one price line", [&] { release(static_cast<double>(linha)); },
         engine::Error::UniqueConstraint},
        {"a release of a line that does not exist", [&] { release(99999); },
         engine::Error::IntegrityParentMissing},
        {"a release without justification", [&] { release(static_cast<double>(linha), engine::Value()); },
         engine::Error::CannotInsertNull},
        {"an item situation outside A and L",
         [&] {
             connection.execute("insert into orvan_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                                "id_ordem_compra_gado, id_especie_gado, forma_pagamento, situacao) "
                                "values (1, :id, 1, 'VI', 'X')",
                                engine::Params().set("id", static_cast<double>(ordem)));
         },
         engine::Error::CheckConstraint},
        {"deleting a price line that has a release",
         [&] {
             connection.execute("DELETE ORVAN_PEC.LOTE_ABATE_PRECO WHERE ID_LOTE_ABATE_PRECO = :id",
                                engine::Params().set("id", static_cast<double>(linha)));
         },
         engine::Error::IntegrityChildFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorCode(c.action), c.expected) << c.name;
}

TEST_F(ConstraintTest, SecondReleaseReachesTheOperatorAsItsOwnMessage) {
    release(static_cast<double>(linha));
    // Stays empty if the second release is not refused, which then shows in the failure output as
    // nothing before the arrow.
    std::string raw;
    try {
        release(static_cast<double>(linha));
    } catch (const engine::Error& error) {
        raw = error.what();
    }
    const std::string message =
        scalar(connection, "select orvan.pkg_erro.mensagem_erro(:1) mensagem from dual",
               engine::Params().set("1", raw));
    EXPECT_EQ(message.rfind("Esta linha de preço do lote já possui liberação", 0), 0u)
        << raw << " -> " << message;
}

} // namespace
