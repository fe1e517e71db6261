#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// function(value) KEEP (DENSE_RANK FIRST|LAST ORDER BY key [ASC|DESC] [NULLS FIRST|LAST], ...) as the
// aggregate orvan_keep('function', 'FIRST'|'LAST', value, key, direction, ...), for MIN, MAX, SUM,
// AVG and COUNT; an OVER after it stays, so the analytic form works too. Other functions, and
// DISTINCT inside, are refused by name.
void rewriteKeep(Sequence& statement);

} // namespace engine::dialect
