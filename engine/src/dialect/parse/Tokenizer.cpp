/*
 * Cuts Oracle SQL into tokens in one pass from left to right, stopping with an error at the first
 * thing it cannot read. Each round of the main loop looks at the current character, and the first
 * branch that recognises it consumes its text and moves the position on. The order of the branches
 * is therefore part of the grammar: comments come before operators, and two-character symbols
 * before single ones. Literals and quoted names are decoded on the way, so later stages never see
 * their quotes.
 */
#include "dialect/parse/Tokenizer.h"

#include "engine/Error.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::dialect {

namespace {
// Bytes of UTF-8 sequences count as letters: Oracle takes national letters in names.
bool isIdentifierStart(char c) {
    // The character functions are undefined for negative values, which a plain char may hold for
    // bytes from 0x80 up.
    const auto byte = static_cast<unsigned char>(c);
    return std::isalpha(byte) || c == '_' || byte >= 0x80;
}

// Digits, $ and # may continue a name but not start one. Bind names use this test for their first
// character too, which lets :1 through.
bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$' || c == '#';
}

// The symbols of Oracle SQL that stand alone. Anything else outside a literal (a control
// character, a bracket or backquote SQLite would read as quoting) could make SQLite read a
// different statement than the one checked here, so it is refused.
bool isSingleCharacterSymbol(char c) {
    return std::string_view("(),.+-*/=<>;:@").find(c) != std::string_view::npos;
}

// Reports the position counted from 1, in bytes, and shows an unprintable byte by its number, such
// as "code 0" for a NUL.
[[noreturn]] void invalidCharacter(std::string_view sql, std::size_t at) {
    const auto byte = static_cast<unsigned char>(sql[at]);
    const std::string shown = std::isprint(byte) ? std::string(1, sql[at]) : "code " + std::to_string(byte);
    throw Error(Error::InvalidCharacter,
                "invalid character (" + shown + " at position " + std::to_string(at + 1) + ")");
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Reads a literal closed by `quote`, where a doubled quote stands for one.
std::string readQuoted(std::string_view sql, std::size_t& at, char quote, int errorCode, const char* what) {
    std::string value;
    // Skips the opening quote; on return `at` stands after the closing one.
    ++at;
    while (true) {
        if (at >= sql.size())
            throw Error(errorCode, what);
        if (sql[at] == quote) {
            // Two quotes in a row are one quote of the value, so the literal goes on: 'it''s'
            // reads as it's.
            if (at + 1 < sql.size() && sql[at + 1] == quote) {
                value += quote;
                at += 2;
                continue;
            }
            ++at;
            return value;
        }
        value += sql[at++];
    }
}
} // namespace

std::vector<Token> tokenize(std::string_view sql) {
    static constexpr std::array<std::string_view, 9> twoCharacterSymbols = {
        "||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**"};
    // SQLite stops reading at a NUL, even inside a literal: what follows it would silently vanish.
    if (const auto nul = sql.find('\0'); nul != std::string_view::npos)
        invalidCharacter(sql, nul);
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        if (sql.substr(at, 2) == "--") {
            // Stops on the newline itself, which the next round skips as a blank. Without a
            // newline the comment runs to the end of the text, and tokenizing is done.
            at = sql.find('\n', at);
            if (at == std::string_view::npos)
                break;
            continue;
        }
        if (sql.substr(at, 2) == "/*") {
            const auto end = sql.find("*/", at + 2);
            if (end == std::string_view::npos)
                throw Error(1742, "comment not terminated properly");
            at = end + 2;
            continue;
        }
        if (c == '\'') {
            tokens.push_back({TokenKind::String,
                              readQuoted(sql, at, '\'', 1756, "quoted string not properly terminated")});
            continue;
        }
        if (c == '"') {
            tokens.push_back({TokenKind::QuotedName,
                              readQuoted(sql, at, '"', 1740, "missing double quote in identifier")});
            continue;
        }
        if (isIdentifierStart(c)) {
            const std::size_t start = at;
            while (at < sql.size() && isIdentifierPart(sql[at]))
                ++at;
            std::string word(sql.substr(start, at - start));
            // A prefix counts only when it touches the quote; with a blank between, the word
            // becomes an ordinary token.
            if (at < sql.size() && sql[at] == '\'') {
                const std::string prefix = upper(word);
                // The prefix is dropped without a token. `at` already stands on the quote, so the
                // next round reads the literal.
                if (prefix == "N")
                    continue; // a national literal is an ordinary one here
                if (prefix == "Q" || prefix == "NQ")
                    throw Error(Error::UnsupportedSyntax,
                                "invalid SQL statement: q'...' quoted literals are not "
                                "supported by the adapter");
            }
            tokens.push_back({TokenKind::Word, std::move(word)});
            continue;
        }
        // A dot starts a number only when a digit follows, as in .5; otherwise it is left to be a
        // symbol, as between the parts of a name.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && at + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at + 1])))) {
            const std::size_t start = at;
            while (at < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[at])) || sql[at] == '.'))
                ++at;
            // The exponent is looked at ahead of `at` and taken only if a digit is found: 2e-3 is
            // one number, while 2em gives the number 2 and the word em.
            if (at < sql.size() && (sql[at] == 'e' || sql[at] == 'E')) {
                std::size_t exponent = at + 1;
                if (exponent < sql.size() && (sql[exponent] == '+' || sql[exponent] == '-'))
                    ++exponent;
                if (exponent < sql.size() && std::isdigit(static_cast<unsigned char>(sql[exponent]))) {
                    at = exponent;
                    while (at < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at])))
                        ++at;
                }
            }
            tokens.push_back({TokenKind::Number, std::string(sql.substr(start, at - start))});
            continue;
        }
        // Needs a name character right after the colon, so := falls through to the symbols below.
        // The name is upper-cased, which makes :id and :ID the same bind.
        if (c == ':' && at + 1 < sql.size() && (isIdentifierPart(sql[at + 1]))) {
            const std::size_t start = ++at;
            while (at < sql.size() && isIdentifierPart(sql[at]))
                ++at;
            tokens.push_back({TokenKind::Parameter, upper(std::string(sql.substr(start, at - start)))});
            continue;
        }
        // Tried before single characters, or <= would come out as two tokens. At the last
        // character the pair is only one long and matches nothing.
        const std::string_view pair = sql.substr(at, 2);
        if (std::find(twoCharacterSymbols.begin(), twoCharacterSymbols.end(), pair) !=
            twoCharacterSymbols.end()) {
            tokens.push_back({TokenKind::Symbol, std::string(pair)});
            at += 2;
            continue;
        }
        // The characters |, ! and ^ are valid only within a pair, so one standing alone is refused
        // here.
        if (!isSingleCharacterSymbol(c))
            invalidCharacter(sql, at);
        tokens.push_back({TokenKind::Symbol, std::string(1, c)});
        ++at;
    }
    return tokens;
}

} // namespace engine::dialect
