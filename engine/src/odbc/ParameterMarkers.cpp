/*
 * Replaces named parameters in one left-to-right scan that copies literals, quoted names and
 * comments whole, so a colon inside them is never taken for a parameter. Each marker's name is
 * recorded as it is met, which keeps names and "?" in step; distinctNames then reduces that list
 * to one entry per name.
 */
#include "odbc/ParameterMarkers.h"

#include "core/UnicodeCase.h"

#include <algorithm>
#include <cctype>

namespace engine::odbc {

namespace {
bool isNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

// The end of a literal or quoted name that opens at `from` with `quote`; a doubled quote stays inside.
std::size_t endOfQuoted(const std::string& sql, std::size_t from, char quote) {
    // An opening quote that is never closed runs to the end of the text, so the rest is copied
    // unchanged.
    std::size_t at = from + 1;
    while (at < sql.size()) {
        if (sql[at] == quote) {
            if (at + 1 < sql.size() && sql[at + 1] == quote) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return sql.size();
}
} // namespace

MarkedStatement markParameters(const std::string& sql) {
    MarkedStatement marked;
    marked.text.reserve(sql.size());
    std::size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        std::size_t end = at + 1;
        if (c == '\'' || c == '"') {
            end = endOfQuoted(sql, at, c);
        } else if (c == '-' && sql.compare(at, 2, "--") == 0) {
            // Without a newline find gives npos, which min turns into the end of the text.
            end = std::min(sql.find('\n', at), sql.size());
        } else if (c == '/' && sql.compare(at, 2, "/*") == 0) {
            const auto close = sql.find("*/", at + 2);
            end = close == std::string::npos ? sql.size() : close + 2;
        } else if (c == ':' && at + 1 < sql.size() && isNameCharacter(sql[at + 1]) &&
                   (at == 0 || sql[at - 1] != ':')) {
            end = at + 1;
            while (end < sql.size() && isNameCharacter(sql[end]))
                ++end;
            // With the name in upper case, "A = :id OR B = :Id" becomes "A = ? OR B = ?" with the
            // names ID, ID, and distinctNames returns ID once.
            marked.markerNames.push_back(upperUtf8(sql.substr(at + 1, end - at - 1)));
            marked.text += '?';
            at = end;
            continue;
        }
        marked.text.append(sql, at, end - at);
        at = end;
    }
    return marked;
}

std::vector<std::string> distinctNames(const MarkedStatement& statement) {
    std::vector<std::string> names;
    for (const auto& name : statement.markerNames) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

} // namespace engine::odbc
