/*
 * Opens an Oracle session for the plug-in and hands over the host's parameters through a table.
 * openSession connects, takes the role, then calls the database's own set-up procedures on that
 * same connection. sessionParameters turns the options into an ordered list of pairs, and
 * writeSessionRows stores that list as rows, so the list's order becomes their numbering.
 */
#include "host/HostSession.h"

#include <engine/Error.h>

#include <algorithm>
#include <cctype>

namespace host {

namespace {

// A role cannot take a bound value, so the password is pasted into the statement: it may hold only
// what an unquoted password can.
std::string checkedRolePassword(const std::string& password) {
    // all_of is true for an empty text, so emptiness is tested apart. The unsigned char parameter
    // keeps isalnum defined for bytes above 127.
    const bool plain =
        !password.empty() && std::all_of(password.begin(), password.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_' || c == '$' || c == '#';
        });
    if (!plain)
        throw engine::Error(
            engine::Error::RoleNotGranted,
            "the role password setting is missing or holds characters a role password cannot have");
    return password;
}

} // namespace

engine::Connection openSession(const SessionOptions& options) {
    engine::Connection connection = engine::Connection::open(options.alias, options.user, options.password);
    connection.execute("SET ROLE ORVAN_USER IDENTIFIED BY " + checkedRolePassword(options.rolePassword));
    connection.execute("BEGIN ORVAN.SET_NLS_PARAMETERS; END;");
    engine::Params company;
    company.set("empresa", static_cast<double>(options.company));
    connection.execute("BEGIN ORVAN.PKG_ORVAN.SET_EMPRESA(:empresa); END;", company);
    return connection;
}

std::vector<std::pair<std::string, std::string>> sessionParameters(const SessionOptions& options) {
    return {
        {"SERVER NAME", options.alias},
        {"USER NAME", options.user},
        {"DEFAULT COMPANY", std::to_string(options.company)},
        {"LANGUAGE", std::to_string(options.language)},
    };
}

void writeSessionRows(const engine::Connection& connection,
                      const std::vector<std::pair<std::string, std::string>>& parameters) {
    int position = 0;
    for (const auto& [name, value] : parameters) {
        engine::Params row;
        row.set("name", "*BDE*" + name);
        row.set("c_value", value);
        // Counted up before use, so numbering starts at 1: from sessionParameters, SERVER NAME
        // gets 1 and LANGUAGE gets 4.
        row.set("n_value", ++position);
        connection.execute(
            "insert into orvan.orvan_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
            row);
    }
}

} // namespace host
