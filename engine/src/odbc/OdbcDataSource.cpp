#include "odbc/OdbcDataSource.h"

#include "engine/Error.h"

namespace engine::odbc {

namespace {
constexpr std::string_view scheme = "odbc:";

// ODBC's quoting of a connection-string value: in braces, a closing brace doubled, so that a ';' or
// '}' in a password cannot end the value and add attributes of its own.
std::string braced(const std::string& value) {
    std::string quoted = "{";
    for (const char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    return quoted + "}";
}
} // namespace

std::optional<OdbcDataSource> OdbcDataSource::parse(const std::string& aliasValue) {
    if (!aliasValue.starts_with(scheme))
        return std::nullopt;
    OdbcDataSource source;
    std::string target = aliasValue.substr(scheme.size());
    for (const auto& [prefix, dialect] :
         {std::pair{"oracle:", Dialect::Oracle}, std::pair{"sqlite:", Dialect::Sqlite}}) {
        if (target.starts_with(prefix)) {
            source.dialect = dialect;
            target = target.substr(std::string_view(prefix).size());
            break;
        }
    }
    if (target.find_first_not_of(" \t") == std::string::npos)
        throw Error(
            Error::UnresolvedAlias,
            "TNS:could not resolve the connect identifier specified (an ODBC alias names no data source)");
    source.connectionString = target.find('=') == std::string::npos ? "DSN=" + target : target;
    return source;
}

std::string OdbcDataSource::withLogin(const std::string& user, const std::string& password) const {
    std::string text = connectionString;
    if (!text.empty() && text.back() != ';')
        text += ';';
    return text + "UID=" + braced(user) + ";PWD=" + braced(password) + ";";
}

} // namespace engine::odbc
