#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Plain SQLite on the physical tables, for the benchmark's own checks and transaction steps.
namespace raw {

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // By the parameter's name without its colon; a name the text lacks is an error.
    Statement& bind(const std::string& name, double value);
    Statement& bind(const std::string& name, std::int64_t value);
    Statement& bind(const std::string& name, const std::string& value);
    // Steps a statement without rows (or with one, giving its first value) and resets.
    std::int64_t run();

private:
    int index(const std::string& name) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace raw
