#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The raw side of a screen benchmark: the engine's own SQLite text of a screen statement, prepared
// on the screen's connection, stepped and read as a data set reads its result.
class RawStatement {
public:
    // The Oracle text goes through the engine's adapter once, here, outside any timing.
    RawStatement(sqlite3* db, const std::string& oracleSql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // By the parameter's upper-case name; whole numbers bound as integers, as the engine binds them.
    RawStatement& bind(const std::string& name, double value);
    RawStatement& bind(const std::string& name, const std::string& value);

    // Steps to the end reading every cell of every row as its stored type (numbers as numbers, texts
    // as their bytes), then resets; gives the rows read.
    int readEveryCell();
    // Steps a statement without rows to its end and resets.
    void run();

private:
    int index(const std::string& name) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace bench
