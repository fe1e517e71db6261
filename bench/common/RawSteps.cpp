/*
 * Runs a translated statement directly on SQLite's C interface, without the engine's cursors. The
 * constructor translates and prepares once; after that the parameters are bound by name and the
 * statement can be stepped again and again. Both stepping methods leave it reset with its bindings
 * kept, so a benchmark binds once before its loop.
 */
#include "RawSteps.h"

#include <engine/OracleDialect.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace bench {

RawStatement::RawStatement(sqlite3* db, const std::string& oracleSql)
    : m_db(db) {
    const auto translation = engine::OracleDialect::translate(oracleSql);
    // A block of several statements would need several raw ones; the screens' blocks hold one.
    if (translation->statements.size() != 1)
        throw std::runtime_error("raw statement: the text adapts to " +
                                 std::to_string(translation->statements.size()) + " statements");
    // The persistent flag tells SQLite that the statement will be kept and reused. On failure
    // SQLite leaves the handle null, so throwing here, where the destructor will not run, leaks no
    // statement.
    if (sqlite3_prepare_v3(db, translation->statements.at(0).c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw statement: ") + sqlite3_errmsg(db));
}

RawStatement::~RawStatement() {
    sqlite3_finalize(m_statement);
}

int RawStatement::index(const std::string& name) const {
    // SQLite numbers parameters from 1, not 0.
    for (int i = 1; i <= sqlite3_bind_parameter_count(m_statement); ++i) {
        const char* own = sqlite3_bind_parameter_name(m_statement, i);
        // SQLite gives the name with its prefix character, so ":preco_vista" is compared as
        // "PRECO_VISTA". A nameless parameter gives null and becomes an empty string.
        std::string upper = own ? own + 1 : "";
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == name)
            return i;
    }
    throw std::runtime_error("raw statement without the parameter " + name);
}

RawStatement& RawStatement::bind(const std::string& name, double value) {
    const int at = index(name);
    // The limit lies just below 2^53, up to which a double holds whole numbers exactly, and keeps
    // the cast in range. So 400.0 is bound as the integer 400 and 1.25 as a double; NaN and
    // infinity fail the test and go as doubles.
    if (value == std::trunc(value) && std::fabs(value) < 9e15)
        sqlite3_bind_int64(m_statement, at, static_cast<sqlite3_int64>(value));
    else
        sqlite3_bind_double(m_statement, at, value);
    return *this;
}

RawStatement& RawStatement::bind(const std::string& name, const std::string& value) {
    // SQLite takes its own copy, since the caller's string may be gone before the statement is
    // stepped.
    sqlite3_bind_text(m_statement, index(name), value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

int RawStatement::readEveryCell() {
    int rows = 0;
    int rc = SQLITE_ROW;
    const int columns = sqlite3_column_count(m_statement);
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(m_statement, column)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(m_statement, column));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(m_statement, column));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(m_statement, column));
                benchmark::DoNotOptimize(sqlite3_column_bytes(m_statement, column));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    // Reset comes before the check so that the statement is ready for reuse even when this throws;
    // rc still holds the result of the last step.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    return rows;
}

void RawStatement::run() {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
}

} // namespace bench
