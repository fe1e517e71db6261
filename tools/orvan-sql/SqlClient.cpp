/*
 * Opens one database session from the options and settings, then runs statements on it and prints
 * what they return. connect() has to come first, since run() and printSummary() both use the
 * connection it stores. The first word of a statement decides whether rows are fetched or a change
 * is executed. Failures are not handled here but pass to the caller as exceptions.
 */
#include "SqlClient.h"

#include "ResultPrinter.h"

#include <engine/Error.h>
#include <engine/Settings.h>

#include <cctype>
#include <cstdlib>

namespace orvan_sql {

namespace {
// The option wins over the [library] key; with neither, the text in missing becomes a
// configuration error. Passing std::nullopt goes straight to the settings.
std::string setting(const std::optional<std::string>& given, const char* key, const char* missing) {
    if (given)
        return *given;
    if (const auto configured = engine::Settings::instance().value("library", key))
        return *configured;
    throw engine::Error(engine::Error::Configuration, missing);
}

// Skips leading white space and stops at the first other non-letter, so " select*from t" gives
// SELECT. A statement that opens with a symbol gives an empty word.
std::string firstWord(const std::string& statement) {
    std::string word;
    for (const char c : statement) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (!word.empty() || !std::isspace(static_cast<unsigned char>(c)))
            break;
    }
    return word;
}

// Only the first "__" becomes a dot: "A__B__C" turns into "A.B__C". A name without one is returned
// unchanged.
std::string oracleTableName(const std::string& physical) {
    const auto separator = physical.find("__");
    return separator == std::string::npos
               ? physical
               : physical.substr(0, separator) + "." + physical.substr(separator + 2);
}
} // namespace

// Dates are tried first, then numbers, and whatever fits neither stays text. "0.5" and "-12"
// become numbers; "1.2.3" stays text because strtod stops at the second dot.
engine::Value typedValue(const std::string& text) {
    engine::DateTime date;
    if (engine::DateTime::parseIso(text, date))
        return date;
    // Only plain decimals: "007" stays a code and "1e3" a text.
    const bool hasLeadingZero = text.size() > 1 && text[0] == '0' && text[1] != '.';
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    const bool plain = !text.empty() && text.find_first_not_of("-+.0123456789") == std::string::npos;
    if (plain && !hasLeadingZero && end && *end == '\0')
        return number;
    return text;
}

// Keeps a reference, not a copy, so the options must outlive the client.
SqlClient::SqlClient(const CommandLine& options)
    : m_options(options) {}

void SqlClient::connect() {
    // The file has to be loaded before the lookups below, which read from the same Settings
    // instance.
    if (m_options.config)
        engine::Settings::instance().load(*m_options.config);
    const std::string alias = m_options.alias ? *m_options.alias
                                              : setting(std::nullopt, "server_name",
                                                        "no database alias: give --alias or set "
                                                        "[library] server_name in the settings");
    const std::string user =
        setting(m_options.user, "user_name", "no login: give --user or set [library] user_name");
    const std::string password = m_options.passwordFile
                                     ? engine::readPasswordFile(*m_options.passwordFile)
                                     : setting(std::nullopt, "password",
                                               "no password: give --password-file or set [library] password "
                                               "or ORVAN_PASSWORD");
    m_connection = engine::Connection::open(alias, user, password);
}

engine::Params SqlClient::params() const {
    engine::Params params;
    for (const auto& [name, value] : m_options.binds)
        params.set(name, typedValue(value));
    return params;
}

// Every statement receives the full set of binds, converted afresh from their text.
void SqlClient::run(const std::string& statement, std::ostream& out) const {
    const std::string word = firstWord(statement);
    if (word == "SELECT" || word == "WITH" || word == "EXPLAIN") {
        printResult(m_connection.fetchAll(statement, params()), m_options.format, out);
        return;
    }
    const long long changed = m_connection.execute(statement, params());
    // In CSV mode a change prints no message, so the output holds nothing but result data.
    if (m_options.format == OutputFormat::Csv)
        return;
    if (word == "BEGIN" || word == "DECLARE" || word == "CALL")
        out << "PL/SQL procedure successfully completed.\n\n";
    else if (word == "INSERT" || word == "UPDATE" || word == "DELETE")
        out << changed << (changed == 1 ? " row " : " rows ") << "changed.\n\n";
    else
        out << "Done.\n\n";
}

void SqlClient::printSummary(std::ostream& out) const {
    // sqlite_master is SQLite's own catalogue; the name filter drops internal tables such as
    // sqlite_sequence.
    const auto tables = m_connection.fetchAll(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
    engine::ResultSet summary;
    summary.columns = {"TABLE_NAME", "NUM_ROWS"};
    for (const auto& row : tables.rows) {
        const std::string table = oracleTableName(row[0].text());
        const auto count = m_connection.fetchAll("SELECT COUNT(*) FROM " + table);
        // COUNT(*) without grouping yields exactly one row with one column, even for an empty
        // table.
        summary.rows.push_back({table, count.rows.at(0).at(0)});
    }
    printResult(summary, m_options.format, out);
}

} // namespace orvan_sql
