#pragma once

#include "dialect/parse/SyntaxTree.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::dialect {

[[noreturn]] void refuseConstruct(const std::string& construct);

// =, <>, !=, ^=, <, >, <=, >=.
bool isComparison(const Node& node);
// ||, +, -, * and /, binary or not.
bool isOperatorSymbol(const Node& node);

// A fragment of SQL as a tree, for rewriters that build statements from templates.
Sequence parsedFragment(std::string_view sql);

// Replaces every one-part word `placeholder` of `sequence`, also inside groups, by `replacement`
// (one node: a group keeps an expression whole wherever it lands).
void substitute(Sequence& sequence, std::string_view placeholder, const Node& replacement);

// Whether `word` appears in `sequence` or any of its groups.
bool mentionsWord(const Sequence& sequence, std::string_view word);

// The first i >= from with sequence[i] == first and sequence[i + 1] == second, or `absent`.
std::size_t findWordPair(const Sequence& sequence, std::string_view first, std::string_view second,
                         std::size_t from = 0);

// The ORDER BY keys of `terms`, each as its expression and a direction code for the engine's sorting
// functions: 'A' or 'D', then 'F' or 'L' for NULLs first or last (Oracle's default: last ascending,
// first descending). `clause` names the ORDER BY in the error for an empty key.
struct SortTerm {
    Sequence key;
    std::string direction;
};
std::vector<SortTerm> sortTerms(const Sequence& terms, const std::string& clause);

} // namespace engine::dialect
