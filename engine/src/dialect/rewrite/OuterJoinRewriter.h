#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// Turns Oracle's old-style outer joins of one SELECT block into LEFT JOINs: each condition that
// marks a table's column with (+) moves from WHERE into that table's ON clause (a constant filter on
// the marked table included), and the FROM list is ordered so that every outer-joined table follows
// the tables its conditions name, which keeps chains (a -> b(+) -> c(+)) intact.
// Throws Error(UnsupportedSyntax) where no LEFT JOIN gives the same rows: (+) under OR, on two
// tables in one condition, on a table outside the FROM list, beside ANSI joins, or in a cycle.
void rewriteOuterJoins(Sequence& block);

// True when (+) is left anywhere in the statement (outside a block that could place it).
bool containsOuterJoinMark(const Sequence& sequence);

} // namespace engine::dialect
