/*
 * Runs one prepared SQLite statement at a time: it is compiled on construction, given values by
 * parameter name and stepped by run, which resets it for reuse. Bindings outlast the reset, so
 * fixed values need binding only once. The connection is borrowed and must outlive the statement.
 */
#include "RawSql.h"

#include <sqlite3.h>

#include <stdexcept>

namespace raw {

Statement::Statement(sqlite3* db, const char* sql)
    : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw statement: ") + sqlite3_errmsg(db));
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

int Statement::index(const std::string& name) const {
    const int found = sqlite3_bind_parameter_index(m_statement, (':' + name).c_str());
    if (found == 0)
        throw std::runtime_error("raw statement without the parameter " + name);
    return found;
}

Statement& Statement::bind(const std::string& name, double value) {
    sqlite3_bind_double(m_statement, index(name), value);
    return *this;
}

Statement& Statement::bind(const std::string& name, std::int64_t value) {
    sqlite3_bind_int64(m_statement, index(name), value);
    return *this;
}

Statement& Statement::bind(const std::string& name, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
    sqlite3_bind_text(m_statement, index(name), value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

std::int64_t Statement::run() {
    const int rc = sqlite3_step(m_statement);
    // Read before stepping on, which would replace the row. No row gives 0, the same as a stored
    // zero or NULL.
    const std::int64_t first = rc == SQLITE_ROW ? sqlite3_column_int64(m_statement, 0) : 0;
    if (rc == SQLITE_ROW)
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
        }
    // An error met while draining further rows comes back from the reset, hence the second check.
    const int reset = sqlite3_reset(m_statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    if (reset != SQLITE_OK)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    return first;
}

} // namespace raw
