/*
 * Turns the tokenizer's flat list into nested levels and writes such levels back as SQL text.
 * Building is a single forward pass: one cursor moves over the tokens, and each opening
 * parenthesis starts a recursive call that returns at its closing one. Writing is the mirror
 * image, two functions calling each other and appending to one string. Between the two, the node
 * factories, the word tests and the split/join pair let rewriters take a level apart and put it
 * together again without touching text. The tree holds decoded values, so quoting is undone before
 * it is built and restored only on output.
 */
#include "dialect/parse/SyntaxTree.h"

#include "engine/Error.h"

#include <algorithm>
#include <cctype>

namespace engine::dialect {

namespace {
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Only `text` is folded. `upperCase` must already be in capitals: "select" matches "SELECT", but
// nothing can match "Select".
bool equalsIgnoringCase(std::string_view text, std::string_view upperCase) {
    return text.size() == upperCase.size() &&
           std::equal(text.begin(), text.end(), upperCase.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

bool isNamePart(const Token& token) {
    return token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName;
}

std::string quotedIdentifier(const std::string& text) {
    std::string out = "\"";
    // A quote inside the name is doubled again, since the tokenizer reduced it to one: a"b is
    // written "a""b".
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Declared ahead because a group's content is a level and a level's nodes may be groups, so the
// two functions call each other.
void emitInto(const Sequence& sequence, std::string& out);

// Appends to one text: a group holding groups (a long operator chain nests calls) is never copied
// once per level.
void emitNodeInto(const Node& node, std::string& out) {
    switch (node.kind) {
    case Node::Kind::Name:
        for (std::size_t i = 0; i < node.parts.size(); ++i) {
            if (i)
                out += '.';
            // Quoting is decided part by part, and an unquoted part keeps the case it was written
            // in.
            out += node.parts[i].quoted ? quotedIdentifier(node.parts[i].text) : node.parts[i].text;
        }
        return;
    case Node::Kind::String:
        out += '\'';
        // The node holds the literal's value, so each quote in it has to be doubled or the literal
        // would end early: it's becomes 'it''s'.
        for (const char c : node.text) {
            out += c;
            if (c == '\'')
                out += c;
        }
        out += '\'';
        return;
    case Node::Kind::Parameter:
        // The tokenizer dropped the colon from the name, so it is put back here.
        out.append(1, ':').append(node.text);
        return;
    case Node::Kind::Group:
        out += '(';
        emitInto(node.children, out);
        out += ')';
        return;
    case Node::Kind::OuterJoinMark:
        out += "(+)";
        return;
    case Node::Kind::Number:
    case Node::Kind::Symbol:
        out += node.text;
        return;
    }
}

void emitInto(const Sequence& sequence, std::string& out) {
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const Node& node = sequence[i];
        // No blank goes before the first node, a comma, or the argument group of a name: COUNT(X),
        // but IN (1, 2), as IN is reserved. All other neighbours are kept apart, which also stops
        // symbols from merging: the two minus signs of 1 - -2 would otherwise start a comment.
        const bool tight = i == 0 || node.isSymbol(",") ||
                           (node.kind == Node::Kind::Group && sequence[i - 1].kind == Node::Kind::Name &&
                            !isReservedWord(sequence[i - 1]));
        if (!tight)
            out += ' ';
        emitNodeInto(node, out);
    }
}

// The cursor `at` is shared by both methods, and each leaves it just past what it consumed. The
// tokens are held by reference, so they must outlive the builder.
struct TreeBuilder {
    const std::vector<Token>& tokens;
    std::size_t at = 0;
    // Groups open at the cursor; 0 at the outermost level.
    std::size_t depth = 0;

    // Reads nodes up to the end of its own level. `inGroup` says which end is legal: a closing
    // parenthesis, which is consumed here, or the end of the tokens.
    Sequence level(bool inGroup) {
        Sequence sequence;
        if (!inGroup)
            sequence.reserve(tokens.size()); // one allocation for a long statement, not one per doubling
        while (at < tokens.size()) {
            const Token& token = tokens[at];
            if (token.kind == TokenKind::Symbol && token.text == ")") {
                if (!inGroup)
                    throw Error(933, "SQL command not properly ended (unbalanced parenthesis)");
                ++at;
                return sequence;
            }
            if (token.kind == TokenKind::Symbol && token.text == "(") {
                // Tested before recursing, so it bounds this function's own recursion as well: 100
                // nested groups pass and the 101st opening parenthesis is refused.
                if (depth == maxNesting)
                    throw Error(Error::UnsupportedSyntax,
                                "invalid SQL statement: parentheses nested deeper than " +
                                    std::to_string(maxNesting) + " levels");
                ++at;
                ++depth;
                // The inner call consumes the matching closing parenthesis, so the cursor already
                // stands after the group.
                Node group = Node::group(level(true));
                --depth;
                // Blanks are gone by now, so (+) and ( + ) arrive alike as a group whose only
                // child is a plus.
                if (group.children.size() == 1 && group.children[0].isSymbol("+"))
                    group = Node{Node::Kind::OuterJoinMark, {}, {}, {}};
                sequence.push_back(std::move(group));
                continue;
            }
            if (isNamePart(token)) {
                sequence.push_back(dottedName());
                continue;
            }
            Node node;
            node.text = token.text;
            // Words, quoted names and parentheses were handled above, so whatever is none of the
            // three literal kinds is a symbol.
            node.kind = token.kind == TokenKind::String      ? Node::Kind::String
                        : token.kind == TokenKind::Number    ? Node::Kind::Number
                        : token.kind == TokenKind::Parameter ? Node::Kind::Parameter
                                                             : Node::Kind::Symbol;
            sequence.push_back(std::move(node));
            ++at;
        }
        // The tokens ran out before this group was closed.
        if (inGroup)
            throw Error(907, "missing right parenthesis");
        return sequence;
    }

    // Expects the cursor on a word or a quoted name. A dot is taken only together with a name or
    // star after it, so a trailing dot stays behind as a symbol of its own.
    Node dottedName() {
        std::vector<NamePart> parts;
        parts.push_back({tokens[at].text, tokens[at].kind == TokenKind::QuotedName});
        ++at;
        while (at + 1 < tokens.size() && tokens[at].kind == TokenKind::Symbol && tokens[at].text == ".") {
            const Token& next = tokens[at + 1];
            if (isNamePart(next))
                parts.push_back({next.text, next.kind == TokenKind::QuotedName});
            else if (next.kind == TokenKind::Symbol && next.text == "*")
                parts.push_back({"*", false});
            else
                break;
            // Steps over the dot and the part together.
            at += 2;
            // An unquoted star ends the name, as in T.*; a column actually named "*" in quotes may
            // still be followed by more parts.
            if (parts.back().text == "*" && !parts.back().quoted)
                break;
        }
        return Node::name(std::move(parts));
    }
};
} // namespace

Node Node::word(std::string text) {
    return name({{std::move(text), false}});
}

Node Node::name(std::vector<NamePart> parts) {
    Node node;
    node.kind = Kind::Name;
    node.parts = std::move(parts);
    return node;
}

Node Node::symbol(std::string text) {
    Node node;
    node.kind = Kind::Symbol;
    node.text = std::move(text);
    return node;
}

// Takes the plain value, without outer quotes or doubling; emit adds both.
Node Node::string(std::string value) {
    Node node;
    node.kind = Kind::String;
    node.text = std::move(value);
    return node;
}

Node Node::group(std::vector<Node> children) {
    Node node;
    node.kind = Kind::Group;
    node.children = std::move(children);
    return node;
}

// A quoted "FROM" is an identifier and never counts as the keyword, nor does a dotted name ending
// in FROM.
bool Node::isWord(std::string_view upperCaseWord) const {
    return kind == Kind::Name && parts.size() == 1 && !parts[0].quoted &&
           equalsIgnoringCase(parts[0].text, upperCaseWord);
}

bool Node::isAnyWord(std::initializer_list<std::string_view> upperCaseWords) const {
    return std::any_of(upperCaseWords.begin(), upperCaseWords.end(),
                       [&](std::string_view w) { return isWord(w); });
}

// Only the first child is looked at, so ((SELECT ...)) is not a query itself: its first child is
// another group.
bool Node::isQuery() const {
    return kind == Kind::Group && !children.empty() && children[0].isAnyWord({"SELECT", "WITH"});
}

// A quoted part keeps its case because it is case-sensitive in Oracle. `index` is not checked and
// must be below the number of parts.
std::string Node::upperPart(std::size_t index) const {
    return parts[index].quoted ? parts[index].text : upper(parts[index].text);
}

std::string Node::upperName() const {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '.';
        out += upperPart(i);
    }
    return out;
}

Sequence buildTree(const std::vector<Token>& tokens) {
    TreeBuilder builder{tokens};
    return builder.level(false);
}

std::string emit(const Sequence& sequence) {
    std::string out;
    emitInto(sequence, out);
    return out;
}

// Gives one piece more than there are separators: an empty level yields one empty piece, and
// "a,,b" yields three with an empty middle one. Separators inside a group are not seen, because
// they belong to that node's children.
std::vector<Sequence> split(const Sequence& sequence, std::string_view separator) {
    std::vector<Sequence> pieces(1);
    for (const Node& node : sequence) {
        if (node.isSymbol(separator))
            pieces.emplace_back();
        else
            pieces.back().push_back(node);
    }
    return pieces;
}

// Undoes split when given the same separator; empty pieces still get theirs, so none is lost.
Sequence joined(const std::vector<Sequence>& pieces, const Node& separator) {
    Sequence out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out.push_back(separator);
        out.insert(out.end(), pieces[i].begin(), pieces[i].end());
    }
    return out;
}

// Matches unquoted one-part names only. emitInto relies on it as well, to tell a keyword before a
// parenthesis from a function name.
bool isReservedWord(const Node& node) {
    return node.isAnyWord({"SELECT",    "FROM",      "WHERE",  "GROUP",   "HAVING",  "ORDER",     "UNION",
                           "INTERSECT", "MINUS",     "EXCEPT", "CONNECT", "START",   "FOR",       "FETCH",
                           "OFFSET",    "LIMIT",     "WINDOW", "ON",      "USING",   "JOIN",      "LEFT",
                           "RIGHT",     "FULL",      "INNER",  "CROSS",   "NATURAL", "OUTER",     "SET",
                           "VALUES",    "RETURNING", "AND",    "OR",      "NOT",     "IN",        "IS",
                           "LIKE",      "BETWEEN",   "AS",     "CASE",    "WHEN",    "THEN",      "ELSE",
                           "END",       "EXISTS",    "NULL",   "WITH",    "BY",      "ASC",       "DESC",
                           "DISTINCT",  "ALL",       "INTO",   "PRIOR",   "OVER",    "PARTITION", "ESCAPE"});
}

// Joins only the first `count` parts, which must not exceed the parts there are: pkg.func with a
// count of 2 gives PKG__FUNC.
std::string physicalName(const std::vector<NamePart>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += "__";
        out += parts[i].quoted ? parts[i].text : upper(parts[i].text);
    }
    return out;
}

} // namespace engine::dialect
