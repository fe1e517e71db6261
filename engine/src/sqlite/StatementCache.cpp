/*
 * Prepares SQLite text, works out its outward shape and keeps idle statements for reuse under
 * their exact text. take() moves a statement out of the idle map or prepares a new one, and
 * giveBack() cleans it and moves it in again, so a statement is either idle or in one user's
 * hands. SQLite's own refusal comes back through rc, while empty text and text after the statement
 * throw.
 */
#include "sqlite/StatementCache.h"

#include "engine/Error.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace engine {

namespace {
std::string upper(const char* text) {
    std::string result = text ? text : "";
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return result;
}

// SQLite reports no declared type for an expression, so only columns taken straight from a table
// can count as dates. The prefix test also accepts forms such as TIMESTAMP(6).
bool isDateType(const char* declared) {
    if (!declared)
        return false;
    const std::string type = upper(declared);
    return type == "DATE" || type.starts_with("TIMESTAMP") || type == "DATETIME";
}

// Oracle's result names: unquoted identifiers upper-case, quoted aliases as written.
std::string oracleColumnName(const char* sqliteName, const std::vector<std::string>& quotedAliases) {
    const std::string name = sqliteName ? sqliteName : "";
    // The match is exact: with Total among the quoted aliases the name stays Total, otherwise it
    // becomes TOTAL.
    if (std::find(quotedAliases.begin(), quotedAliases.end(), name) != quotedAliases.end())
        return name;
    return upper(sqliteName);
}

std::shared_ptr<const StatementShape> shapeOf(sqlite3_stmt* statement,
                                              const std::vector<std::string>& quotedAliases) {
    auto shape = std::make_shared<StatementShape>();
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
        shape->columnNames.push_back(oracleColumnName(sqlite3_column_name(statement, i), quotedAliases));
        shape->dateColumns.push_back(isDateType(sqlite3_column_decltype(statement, i)));
    }
    const int parameters = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= parameters; ++i) {
        const char* name = sqlite3_bind_parameter_name(statement, i);
        // Skipping the first character drops the marker, so :id becomes ID. A position without a
        // name gets its number, such as 2 for the second plain question mark.
        shape->parameterNames.push_back(name && std::strlen(name) > 1 ? upper(name + 1) : std::to_string(i));
    }
    return shape;
}
// A statement runs whole or not at all: text SQLite did not read (a second statement) is refused,
// never dropped. Blanks and comments may stay.
void requireNothingAfter(std::string_view rest) {
    while (!rest.empty()) {
        if (std::isspace(static_cast<unsigned char>(rest.front()))) {
            rest.remove_prefix(1);
        } else if (rest.starts_with("--")) {
            const auto end = rest.find('\n');
            // The newline stays and is removed as a blank in the next round; a comment without one
            // runs to the end of the text.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        } else if (rest.starts_with("/*") && rest.find("*/", 2) != std::string_view::npos) {
            rest.remove_prefix(rest.find("*/", 2) + 2);
        } else {
            throw Error(Error::InvalidCharacter, "invalid character: text after the end of the statement (" +
                                                     std::string(rest.substr(0, 40)) + ")");
        }
    }
}
} // namespace

std::unique_ptr<PreparedStatement>
StatementCache::take(const std::string& sql, const std::vector<std::string>& quotedAliases, int& rc) {
    rc = SQLITE_OK;
    // On a hit quotedAliases is not consulted: the statement brings the shape and the checked flag
    // it already has.
    if (const auto found = m_idle.find(sql); found != m_idle.end()) {
        auto statement = std::move(found->second);
        m_idle.erase(found);
        return statement;
    }
    auto statement = std::make_unique<PreparedStatement>();
    const char* tail = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, so it spares its
    // small lookaside memory.
    rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                            &statement->handle, &tail);
    if (rc != SQLITE_OK)
        return nullptr;
    // Text of nothing but blanks or comments prepares without an error and yields no handle.
    if (!statement->handle)
        throw Error(Error::UnsupportedSyntax, "invalid SQL statement (empty)");
    // tail points into sql itself, so its distance to the end is what SQLite left unread. For
    // "SELECT 1; x" it stands at offset 9 of 11, and the remaining " x" throws; the unique_ptr
    // then finalizes the statement.
    requireNothingAfter(std::string_view(tail, static_cast<std::size_t>(sql.c_str() + sql.size() - tail)));
    statement->sql = sql;
    statement->shape = shapeOf(statement->handle, quotedAliases);
    return statement;
}

void StatementCache::giveBack(std::unique_ptr<PreparedStatement> statement) {
    if (!statement)
        return;
    // The reset ends the run, which would otherwise keep its read or write open. Bindings survive
    // a reset and are cleared separately, so the next user starts with NULLs.
    sqlite3_reset(statement->handle);
    sqlite3_clear_bindings(statement->handle);
    // With 256 idle statements the whole map is dropped instead of choosing one to evict;
    // statements in use are not in it and are unaffected.
    if (m_idle.size() >= capacity)
        m_idle.clear();
    const std::string key = statement->sql;
    // When the key is present, try_emplace leaves the argument unmoved, and the duplicate is
    // finalized as the parameter goes away.
    m_idle.try_emplace(key, std::move(statement)); // a second copy of a text in use is dropped
}

// Finalizes the idle statements only; one that is taken out stays valid and can still be given
// back later.
void StatementCache::clear() {
    m_idle.clear();
}

} // namespace engine
