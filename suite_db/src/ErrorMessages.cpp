#include "StoredCode.h"

#include "Logins.h"
#include "Sql.h"

#include <regex>

namespace suite_db {

namespace {

// Errors raised by the suite's own stored code carry the operator's text already.
constexpr int firstApplicationError = 20000;
constexpr int lastApplicationError = 20999;

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The text of an application error up to the error stack the server appends below it.
std::string applicationText(const std::string& raw, size_t afterCode) {
    std::string rest = raw.substr(afterCode);
    if (!rest.empty() && rest.front() == ':')
        rest.erase(0, 1);
    const auto stack = rest.find("ORA-");
    if (stack != std::string::npos)
        rest.erase(stack);
    return trim(rest);
}

std::optional<std::string> storedMessage(sqlite3* db, int code, const std::string& raw) {
    const std::string upperRaw = upperAscii(raw);
    Statement read(db, "SELECT OBJETO, MENSAGEM FROM ORVAN__MENSAGEM_ERRO WHERE CODIGO_ERRO = ?1 "
                       "ORDER BY OBJETO IS NULL, ID_MENSAGEM_ERRO");
    read.bind(1, code);
    while (read.step()) {
        if (read.isNull(0) || upperRaw.find(upperAscii(read.text(0))) != std::string::npos)
            return read.text(1);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> mensagemErro(sqlite3* db, const std::optional<std::string>& raw) {
    if (!raw)
        return std::nullopt;
    static const std::regex oracleCode("ORA-([0-9]{5})");
    std::smatch match;
    if (!std::regex_search(*raw, match, oracleCode))
        return raw; // not a database error: the program's own text is already meant for the operator
    const int code = std::stoi(match[1].str());
    if (code >= firstApplicationError && code <= lastApplicationError) {
        const std::string text =
            applicationText(*raw, static_cast<size_t>(match.position(0) + match.length(0)));
        if (!text.empty())
            return text;
    }
    if (auto message = storedMessage(db, code, *raw))
        return message;
    return "Ocorreu um erro não previsto no banco de dados. Informe ao suporte a mensagem técnica: " +
           trim(*raw);
}

} // namespace suite_db
