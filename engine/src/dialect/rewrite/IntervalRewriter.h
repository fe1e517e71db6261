#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// INTERVAL 'text' field [(precision)] [TO field] as orvan_interval('text', 'FIELD [TO FIELD]',
// precision), and TIMESTAMP 'text' as orvan_timestamp('text'), at `i`. Returns the nodes that
// replaced the literal (0 when `i` starts none).
std::size_t rewriteDatetimeLiteral(Sequence& level, std::size_t i);

// Intervals are only given as Oracle gives them inside date arithmetic, and timestamps (dates to
// the second here) only where a DATE gives the same answer: compared, written by TO_CHAR with a
// mask, or moved by an interval there. Anywhere else the statement is refused naming the construct.
void rejectStrayDatetimeValues(const Sequence& statement);

} // namespace engine::dialect
