/*
 * Turns the diagnostic records of a failed ODBC call into a single engine Error. The first record
 * supplies the text, which is stripped of driver decoration and then tried against a chain of
 * readings: an ORA message inside the text, a lost connection, and last the dialect's own
 * fallback. The lost-connection test looks through the whole list, while the other steps use the
 * first record. The functions keep no state, so they serve connection and statement handles alike.
 */
#include "odbc/OdbcErrors.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::odbc {

namespace {
// Oracle's codes for a session whose server or network went away.
constexpr std::array lostConnectionCodes = {28L, 1012L, 2396L, 3113L, 3114L, 3135L, 12537L, 12541L, 12547L};

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// Drivers put their names in brackets before the text: "[Oracle][ODBC][Ora]ORA-00001: ...".
std::string withoutVendorPrefix(std::string text) {
    // The loop takes off one bracket group per pass, so "[A][B]text" becomes "[B]text" and then
    // "text". A '[' without a ']' ends it and leaves the rest as it is.
    while (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string::npos)
            break;
        text.erase(0, close + 1);
    }
    return text;
}

// "ORA-nnnnn: text" anywhere in the message; Oracle's driver may put more lines after it.
bool findOracleMessage(const std::string& message, int& code, std::string& text) {
    for (auto at = message.find("ORA-"); at != std::string::npos; at = message.find("ORA-", at + 1)) {
        // For "ORA-00001: x" found at 0, the digits sit at 4 to 8, ": " at 9 and the text from 11,
        // so code becomes 1. A hit without this shape is skipped and the search goes on one
        // character later.
        if (message.size() < at + 11 || message.compare(at + 9, 2, ": ") != 0)
            continue;
        if (!std::all_of(message.begin() + static_cast<long>(at) + 4,
                         message.begin() + static_cast<long>(at) + 9,
                         [](unsigned char c) { return std::isdigit(c); }))
            continue;
        code = std::stoi(message.substr(at + 4, 5));
        const auto lineEnd = message.find('\n', at);
        text = trimmed(
            message.substr(at + 11, lineEnd == std::string::npos ? std::string::npos : lineEnd - at - 11));
        return true;
    }
    return false;
}

// The SQLite driver ends its text with the result code: "UNIQUE constraint failed: T.C (19)".
std::string withoutResultCode(std::string text) {
    // What lies between the last " (" and the closing parenthesis must be digits or minus signs,
    // so a text ending in "(see log)" stays whole.
    const auto open = text.rfind(" (");
    if (open != std::string::npos && text.back() == ')' &&
        std::all_of(text.begin() + static_cast<long>(open) + 2, text.end() - 1,
                    [](unsigned char c) { return std::isdigit(c) || c == '-'; }))
        text.erase(open);
    return text;
}
} // namespace

bool reportsLostConnection(const std::vector<Diagnostic>& records) {
    return std::any_of(records.begin(), records.end(), [](const Diagnostic& record) {
        return record.sqlState.starts_with("08") ||
               std::find(lostConnectionCodes.begin(), lostConnectionCodes.end(), record.nativeError) !=
                   lostConnectionCodes.end();
    });
}

Error errorFromDiagnostics(const std::vector<Diagnostic>& records, Dialect dialect,
                           Translation::Action action, const std::string& targetTable,
                           const UniqueIndexLookup& uniqueIndexName) {
    if (records.empty())
        return Error(Error::Internal,
                     "internal error code, arguments: [the ODBC driver failed without a diagnostic]");
    const Diagnostic& first = records.front();
    std::string message = trimmed(withoutVendorPrefix(first.message));
    if (dialect == Dialect::Sqlite)
        message = withoutResultCode(message);
    int code = 0;
    std::string text;
    // The ORA text is tried before the lost-connection test, so a dead session whose message
    // carries ORA-03113 is reported with code 3113 and its own text.
    if (findOracleMessage(message, code, text))
        return Error(code, text);
    if (reportsLostConnection(records))
        return Error(Error::ConnectionLost, "end-of-file on communication channel (the connection to the "
                                            "database was lost: " +
                                                message + ")");
    if (dialect == Dialect::Oracle) {
        if (first.nativeError > 0)
            return Error(static_cast<int>(first.nativeError), message);
        return Error(Error::Internal,
                     "internal error code, arguments: [" + first.sqlState + " " + message + "]");
    }
    return translateSqliteMessage(message, static_cast<int>(first.nativeError), action, targetTable,
                                  uniqueIndexName);
}

} // namespace engine::odbc
