#pragma once

#include <engine/Connection.h>

#include <gtest/gtest.h>

#include <string>

struct sqlite3;

namespace engine::test {

// A database file of its own in a temporary folder, removed with the object, filled with raw SQLite
// so that what a test checks never depends on the engine it tests.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& schemaAndRows = {});
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }
    void run(const std::string& sql) const; // raw SQLite, outside the engine
    Connection open(const std::string& user = "tester", const std::string& password = "secret") const;

private:
    std::string m_folder;
    std::string m_path;
};

// One result as text, rows separated by ";" and columns by "|", NULL as "~": compact expectations.
std::string rowsText(const ResultSet& result);

// Names the instances of a table-driven test after the `name` of each case.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

} // namespace engine::test
