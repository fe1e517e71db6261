#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// Operators whose SQLite meaning differs from Oracle's, on one level whose names are already
// rewritten: arithmetic gives decimal results (5 / 2 is 2.5, 300.2 + 0.15 is 300.35, a zero
// divisor is ORA-01476), "+" and "-"
// count days when an operand is a date, and "||" ignores NULL operands.
void rewriteOperators(Sequence& level);

// The first node of the operand (a literal, a name, a call, a group or CASE ... END, with its sign)
// that ends at `last`.
std::size_t primaryStart(const Sequence& level, std::size_t last);

} // namespace engine::dialect
