/*
 * Splits the SET ROLE text into words in one pass, then tells by word count and keywords whether a
 * password goes with the role. The first two words are not compared, so the caller must already
 * know that the statement is a SET ROLE.
 */
#include "sqlite/RoleRequest.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"

#include <cctype>
#include <vector>

namespace engine {

RoleRequest RoleRequest::parse(const std::string& sql) {
    // Words separated by blanks; the password may be quoted.
    std::vector<std::string> words;
    std::string current;
    bool quoted = false;
    for (const char c : sql) {
        // The quote itself is dropped and only switches the mode, so "my pass" arrives as the
        // single word my pass. An empty "" yields no word, which leaves five words and ends in the
        // error below.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (std::isspace(static_cast<unsigned char>(c)) || c == ';')) {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty())
        words.push_back(std::move(current));
    RoleRequest request;
    request.role = words.size() > 2 ? upperUtf8(words[2]) : std::string();
    if (words.size() == 3 && (request.role == "NONE" || request.role == "ALL")) {
        request.needsCheck = false;
        return request;
    }
    if (words.size() != 6 || upperUtf8(words[3]) != "IDENTIFIED" || upperUtf8(words[4]) != "BY")
        throw Error(Error::UnsupportedSyntax,
                    "invalid SQL statement: SET ROLE takes one role IDENTIFIED BY its "
                    "password");
    request.password = words[5];
    return request;
}

} // namespace engine
