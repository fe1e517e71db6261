#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::dialect {

enum class TokenKind { Word, QuotedName, String, Number, Parameter, Symbol };

// One lexical unit of Oracle SQL. Comments and blanks are gone. Texts are decoded: a String holds
// the literal's value, a QuotedName the identifier without its quotes, a Parameter its name
// upper-case without the colon.
struct Token {
    TokenKind kind;
    std::string text;
};

// Throws Error for an unterminated literal or comment and for literals the adapter does not know.
std::vector<Token> tokenize(std::string_view sql);

} // namespace engine::dialect
