/*
 * Loads SQL files from the source tree, runs them through the engine and manages the temporary
 * database they run on. The constructor prepares a folder, a file path and an alias; create or
 * createDemo then builds the content, and connect opens the alias with the login they made. The
 * helpers read a statement's file afresh on each run and add its name to database errors.
 */
#include "StatementDatabase.h"

#include <engine/Error.h>
#include <engine/Settings.h>

#include "../support/System.h"
#include "../support/TestAlias.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace statements {

namespace {

std::filesystem::path sourceRoot() {
    const char* root = std::getenv("ORVAN_SOURCE_DIR");
    // An empty value counts as unset, since it would turn the relative file names into paths under
    // the working directory.
    if (!root || !*root)
        throw std::runtime_error("ORVAN_SOURCE_DIR is not set: run the test through ctest");
    return root;
}

// Keeps the failing file's name beside the database's text, so the report says which statement broke.
template <typename Run> auto naming(const std::string& file, Run run) {
    try {
        return run();
    } catch (const engine::Error& error) {
        throw std::runtime_error(file + ": " + error.what());
    }
}

} // namespace

std::string statementText(const std::string& file) {
    // Binary mode keeps the line endings as they are in the file, so a caller that appends to the
    // text has to strip them itself.
    std::ifstream stream(sourceRoot() / file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + (sourceRoot() / file).string());
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::vector<std::string> statementFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"release/sql", "errors/sql", "data/sql"}) {
        for (const auto& entry : std::filesystem::directory_iterator(sourceRoot() / folder)) {
            if (entry.path().extension() == ".sql")
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    // A directory iterator promises no order, so sorting is what makes the list the same on every
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

engine::ResultSet fetch(const engine::Connection& connection, const std::string& file,
                        const engine::Params& params) {
    return naming(file, [&] { return connection.fetchAll(statementText(file), params); });
}

long long execute(const engine::Connection& connection, const std::string& file,
                  const engine::Params& params) {
    return naming(file, [&] { return connection.execute(statementText(file), params); });
}

engine::Value cell(const engine::ResultSet& result, std::size_t row, const std::string& column) {
    // A negative index means the column is missing and has to be caught before the cast, which
    // would turn it into a huge position.
    const int index = result.columnIndex(column);
    if (index < 0)
        throw std::out_of_range("the result has no column " + column);
    if (row >= result.rows.size())
        throw std::out_of_range("the result has no row " + std::to_string(row));
    return result.rows[row][static_cast<std::size_t>(index)];
}

// Goes through cell, so a missing column throws as soon as there is a row. A result without rows
// gives an empty list.
std::vector<std::string> columnText(const engine::ResultSet& result, const std::string& column) {
    std::vector<std::string> values;
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        const engine::Value value = cell(result, row, column);
        values.push_back(value.isNull() ? "~" : value.text());
    }
    return values;
}

StatementDatabase::StatementDatabase() {
    suite_db::install();
    m_folder = test_system::makeTemporaryFolder("orvan-statements-");
    m_path = (m_folder / "orvan.db").string();
    // The temporary folder's name becomes part of the alias, which keeps databases that exist side
    // by side apart in the shared settings.
    m_alias = "STATEMENTS_" + m_folder.filename().string();
    engine::Settings::instance().set("aliases", m_alias, testAliasValue(m_path));
}

StatementDatabase::~StatementDatabase() {
    // The fixture works on the file inside the folder, so it is let go before the folder is
    // removed. A failed removal lands in the error code instead of throwing from the destructor.
    m_fixture.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

suite_db::Fixture& StatementDatabase::create(const std::vector<suite_db::Company>& companies,
                                             const std::vector<int>& granted) {
    suite_db::createSchema(m_path);
    m_fixture = std::make_unique<suite_db::Fixture>(m_path);
    m_fixture->addReferenceData();
    // With companies 1 and 2 and nothing granted the login gets {1, 2}; with {1} granted it gets
    // only {1}, although both companies exist.
    std::vector<int> permitted = granted;
    for (const suite_db::Company& company : companies) {
        m_fixture->addCompany(company);
        if (granted.empty())
            permitted.push_back(company.codigo);
    }
    m_fixture->setRolePassword(rolePassword);
    m_fixture->createLogin(user, password, permitted);
    return *m_fixture;
}

// Overrides the caller's login and role password so that connect works with its defaults. No
// fixture is created here, so fixture() may be used only after create.
void StatementDatabase::createDemo(const suite_db::DemoOptions& options) {
    suite_db::DemoOptions withLogin = options;
    withLogin.userName = user;
    withLogin.password = password;
    withLogin.rolePassword = rolePassword;
    suite_db::createDemo(m_path, withLogin);
}

engine::Connection StatementDatabase::connect(const std::string& login, const std::string& secret) const {
    return engine::Connection::open(m_alias, login, secret);
}

} // namespace statements
