/*
 * Creates a throwaway SQLite file for a test, fills it through the raw SQLite API and turns query
 * results into short text. The folder is made first, then the SQL runs and closes its handle, and
 * only afterwards does a test open the file through the engine.
 */
#include "TestDatabase.h"

#include "../support/System.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace engine::test {

TestDatabase::TestDatabase(const std::string& schemaAndRows) {
    m_folder = test_system::makeTemporaryFolder("orvan-engine-");
    m_path = m_folder + "/test.db";
    // The engine refuses a file without tables, as it refuses any file that is no database.
    static const std::string minimalSchema = "CREATE TABLE ORACLE_SEQUENCES (SEQUENCE_NAME TEXT PRIMARY KEY, "
                                             "LAST_NUMBER INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL "
                                             "DEFAULT 1)";
    run(schemaAndRows.empty() ? minimalSchema : schemaAndRows);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TestDatabase::~TestDatabase() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void TestDatabase::run(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(m_path.c_str(), &db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // Copied before sqlite3_free releases the message; the throw waits until the handle is closed.
    const std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("fixture SQL failed: " + error);
}

Connection TestDatabase::open(const std::string& user, const std::string& password) const {
    return Connection::open(m_path, user, password);
}

// Rows (1, NULL) and (2, 'a') give "1|~;2|a".
std::string rowsText(const ResultSet& result) {
    std::string text;
    for (const auto& row : result.rows) {
        if (!text.empty())
            text += ";";
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                text += '|';
            text += row[i].isNull() ? std::string("~") : row[i].text();
        }
    }
    return text;
}

} // namespace engine::test
