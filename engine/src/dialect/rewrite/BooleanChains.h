#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// SQLite parses "a OR b OR c ..." as a tree one level deeper per operator and refuses one deeper than
// 1,000, where Oracle takes thousands of terms (a long list of conditions a program wrote). A run of
// more than a couple of hundred OR (or AND) terms at one level is grouped in parentheses, a couple of
// hundred terms a group: the same conditions in the same order, a few hundred levels deep at most.
void groupLongBooleanChains(Sequence& level);

} // namespace engine::dialect
