#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// What a prepared statement looks like from outside, worked out once when it is prepared: the
// Oracle names of its result columns, which columns are declared DATE, the parameter name of each
// bind position.
struct StatementShape {
    std::vector<std::string> columnNames;
    std::vector<bool> dateColumns;
    std::vector<std::string> parameterNames; // bind position 1 is element 0; upper-case, no colon
};

struct PreparedStatement {
    sqlite3_stmt* handle = nullptr;
    std::string sql;
    std::shared_ptr<const StatementShape> shape;
    bool checked = false; // by the semantic pass, against the schema it was prepared on

    PreparedStatement() = default;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    ~PreparedStatement() { sqlite3_finalize(handle); }
};

// Prepared statements of one database kept for reuse, keyed by their SQLite text. A statement is
// taken out while a result uses it and given back when the result ends; a text in use twice at once
// gets a second statement.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db)
        : m_db(db) {}

    // nullptr with the SQLite result code in `rc` when the text does not prepare.
    std::unique_ptr<PreparedStatement> take(const std::string& sql,
                                            const std::vector<std::string>& quotedAliases, int& rc);
    void giveBack(std::unique_ptr<PreparedStatement> statement);
    void clear();

private:
    static constexpr std::size_t capacity = 256;
    sqlite3* m_db;
    std::unordered_map<std::string, std::unique_ptr<PreparedStatement>> m_idle;
};

} // namespace engine
