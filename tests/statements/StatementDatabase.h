#pragma once

#include <engine/Connection.h>
#include <suite_db/Fixture.h>
#include <suite_db/SuiteDb.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The screens' statements as the screens load them: the .sql files of the source tree, run
// through the engine on a stand-in database of the test's own.
namespace statements {

// "release/sql/Q_Itens.sql" and the like, relative to the source tree.
std::string statementText(const std::string& file);
// Every statement file of the screens' folders, relative to the source tree, sorted.
std::vector<std::string> statementFiles();

// Runs a file; a database error comes out with the file's name and the database's own text.
engine::ResultSet fetch(const engine::Connection& connection, const std::string& file,
                        const engine::Params& params = {});
long long execute(const engine::Connection& connection, const std::string& file,
                  const engine::Params& params = {});

// A value of one result row by column name. A column the result lacks throws: reading it as null
// would let a renamed column pass unnoticed.
engine::Value cell(const engine::ResultSet& result, std::size_t row, const std::string& column);
// One column of every row, as text ("~" for null), for compact expectations.
std::vector<std::string> columnText(const engine::ResultSet& result, const std::string& column);

// A stand-in database file in a temporary folder of its own, reachable under an alias of its own.
class StatementDatabase {
public:
    static constexpr const char* user = "LIBERADOR";
    static constexpr const char* password = "senha-do-liberador";
    static constexpr const char* rolePassword = "ROLE0123456789ABCDEFGHIJKLMNO";

    StatementDatabase();
    ~StatementDatabase();
    StatementDatabase(const StatementDatabase&) = delete;
    StatementDatabase& operator=(const StatementDatabase&) = delete;

    // Schema, reference rows, the companies, the role and the login, granted `granted` (every
    // company when empty).
    suite_db::Fixture& create(const std::vector<suite_db::Company>& companies = {suite_db::Company{}},
                              const std::vector<int>& granted = {});
    void createDemo(const suite_db::DemoOptions& options);
    suite_db::Fixture& fixture() { return *m_fixture; }

    engine::Connection connect(const std::string& login = user, const std::string& secret = password) const;
    const std::string& path() const { return m_path; }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    std::string m_alias;
    std::unique_ptr<suite_db::Fixture> m_fixture;
};

} // namespace statements
