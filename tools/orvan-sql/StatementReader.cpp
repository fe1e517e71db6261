#include "StatementReader.h"

#include <algorithm>
#include <cctype>

namespace orvan_sql {

namespace {
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool startsBlock(const std::string& statement) {
    std::string word;
    for (const char c : trimmed(statement)) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return word == "BEGIN" || word == "DECLARE";
}
} // namespace

std::vector<std::string> readStatements(std::istream& input) {
    std::vector<std::string> statements;
    std::string current;
    auto flush = [&] {
        if (!trimmed(current).empty())
            statements.push_back(trimmed(current));
        current.clear();
    };
    for (std::string line; std::getline(input, line);) {
        const std::string bare = trimmed(line);
        if (bare == "/") {
            flush();
            continue;
        }
        current += line + "\n";
        if (!startsBlock(current) && !bare.empty() && bare.back() == ';') {
            current = trimmed(current);
            current.pop_back();
            flush();
        }
    }
    flush();
    return statements;
}

} // namespace orvan_sql
