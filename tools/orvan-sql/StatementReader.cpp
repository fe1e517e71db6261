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

// Each line is looked at once: whether a statement is a block is settled by its first line that is
// not blank, so a long script (or a long statement) is read in time proportional to its size.
std::vector<std::string> readStatements(std::istream& input) {
    std::vector<std::string> statements;
    std::string current;
    bool started = false;
    bool block = false;
    auto flush = [&] {
        const std::string statement = trimmed(current);
        if (!statement.empty())
            statements.push_back(statement);
        current.clear();
        started = false;
    };
    for (std::string line; std::getline(input, line);) {
        const std::string bare = trimmed(line);
        if (bare == "/") {
            flush();
            continue;
        }
        current.append(line).append(1, '\n');
        if (bare.empty())
            continue;
        if (!started) {
            started = true;
            block = startsBlock(bare);
        }
        if (!block && bare.back() == ';') {
            current = trimmed(current);
            current.pop_back();
            flush();
        }
    }
    flush();
    return statements;
}

} // namespace orvan_sql
