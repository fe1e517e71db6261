#pragma once

#include "SyntaxTree.h"

#include <string>
#include <string_view>

namespace engine::dialect {

[[noreturn]] void refuseConstruct(const std::string& construct);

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

} // namespace engine::dialect
