#pragma once

#include "../support/System.h"

#include "suite_db/Fixture.h"
#include "suite_db/SuiteDb.h"

#include "engine/Connection.h"
#include "engine/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// A stand-in database of its own per test, in a fresh temporary folder, reached through the engine
// under an alias of its own.
class TestDatabase {
public:
    static constexpr const char* user = "OPERADOR";
    static constexpr const char* password = "senha-do-operador";
    static constexpr const char* rolePassword = "SENHADAROLE1234567890ABCDEFGH";

    TestDatabase() {
        suite_db::install();
        m_folder = test_system::makeTemporaryFolder("suite_db_test_");
        m_path = (m_folder / "orvan.db").string();
        m_alias = "SUITEDB_" + m_folder.filename().string();
        engine::Settings::instance().set("aliases", m_alias, m_path);
    }
    ~TestDatabase() { std::filesystem::remove_all(m_folder); }

    // Schema, reference rows, one company and the test's login with the role.
    suite_db::Fixture& standard(const suite_db::Company& company = {}) {
        suite_db::createSchema(m_path);
        m_fixture = std::make_unique<suite_db::Fixture>(m_path);
        m_fixture->addReferenceData();
        m_fixture->addCompany(company);
        m_fixture->setRolePassword(rolePassword);
        m_fixture->createLogin(user, password, {company.codigo});
        return *m_fixture;
    }

    engine::Connection connect(const std::string& login = user, const std::string& secret = password) const {
        return engine::Connection::open(m_alias, login, secret);
    }

    const std::string& path() const { return m_path; }
    const std::string& alias() const { return m_alias; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    std::string m_alias;
    std::unique_ptr<suite_db::Fixture> m_fixture;
};

// One value of a one-row query, as text ("" for NULL).
inline std::string scalar(const engine::Connection& connection, const std::string& sql,
                          const engine::Params& params = {}) {
    const engine::ResultSet result = connection.fetchAll(sql, params);
    return result.rows.empty() ? std::string("<no row>") : result.rows.front().front().text();
}
