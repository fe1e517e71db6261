#pragma once

#include "dialect/parse/Tokenizer.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::dialect {

struct NamePart {
    std::string text;
    bool quoted = false;
};

// A statement as nested levels: each parenthesised group is one node holding its own level, and a
// dotted name (ORVAN_PEC.LOTE_ABATE.ID_LOTE_ABATE) is one node. Oracle's outer-join mark (+), also
// written ( + ), is one node of its own.
struct Node {
    enum class Kind { Name, String, Number, Parameter, Symbol, Group, OuterJoinMark };

    Kind kind = Kind::Symbol;
    std::vector<NamePart> parts; // Name
    std::string text;            // String value, Number, Parameter name, Symbol
    std::vector<Node> children;  // Group

    static Node word(std::string text);
    static Node name(std::vector<NamePart> parts);
    static Node symbol(std::string text);
    static Node string(std::string value);
    static Node group(std::vector<Node> children);

    bool isWord(std::string_view upperCaseWord) const; // a one-part unquoted name, any case
    bool isAnyWord(std::initializer_list<std::string_view> upperCaseWords) const;
    bool isSymbol(std::string_view symbol) const { return kind == Kind::Symbol && text == symbol; }
    bool isQuery() const; // a group holding a SELECT (or WITH ... SELECT)
    std::string upperPart(std::size_t index) const;
    std::string upperName() const; // the parts joined with "."
};

using Sequence = std::vector<Node>;

// The deepest nesting of parentheses a statement may have. Every rewriter walks the tree
// recursively, so this bound keeps them all far from the stack's end in any build; SQLite's own
// parser gives up on nested expressions well before it.
constexpr std::size_t maxNesting = 100;

Sequence buildTree(const std::vector<Token>& tokens);
std::string emit(const Sequence& sequence);

// The pieces of a level between top-level separators (commas by default).
std::vector<Sequence> split(const Sequence& sequence, std::string_view separator = ",");
Sequence joined(const std::vector<Sequence>& pieces, const Node& separator);

// Words that end an expression or a table reference: never an alias.
bool isReservedWord(const Node& node);

// The physical SQLite name of a schema-qualified Oracle name: parts upper-case, joined with "__".
std::string physicalName(const std::vector<NamePart>& parts, std::size_t count);

} // namespace engine::dialect
