#pragma once

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace suite_db {

// A prepared statement of the stand-in's own SQL (plain SQLite, physical table names), finalized
// on every path so that a connection never closes with a statement left open.
// Failures throw engine::Error carrying the database's text.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, double value);
    Statement& bind(int index, long long value);
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, const char* value) { return bind(index, std::string(value)); }
    Statement& bind(int index, std::nullptr_t);
    template <typename T> Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    bool step(); // true while a row is available
    void run();  // steps to the end, for statements without rows

    bool isNull(int column) const;
    double number(int column) const;
    long long integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void execScript(sqlite3* db, const std::string& sql);

// Draws the next value of a sequence of ORACLE_SEQUENCES the way the engine's NEXTVAL does.
long long nextSequenceValue(sqlite3* db, const std::string& sequence);

// The server clock as the engine keeps it: local machine time plus the configured offset.
std::string serverNowIso();                                // "YYYY-MM-DD HH:MM:SS"
std::string serverTodayIso();                              // "YYYY-MM-DD 00:00:00"
std::string addDays(const std::string& isoDate, int days); // keeps the time of day

} // namespace suite_db
