#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// ROWNUM and LEVEL, before anything else is rewritten:
//  - a WHERE term ROWNUM <= n, ROWNUM < n or ROWNUM = n (a number or a parameter) of a single
//    query block becomes the block's LIMIT, so that an ordered sub-select keeps its first rows (a
//    block that also groups, sorts or removes duplicates reads its FROM through a limited sub-select);
//  - hierarchical queries, OFFSET / FETCH FIRST, RANGE frames with an offset and KEEP (their own
//    rewriters, called from here so that they see the statement as Oracle wrote it);
//  - ROWNUM in a select list numbers the rows, as row_number() over () does;
//  - SELECT ... FROM DUAL CONNECT BY LEVEL <= n (or < n) reads its rows from a recursive row
//    generator whose column is LEVEL.
// Every other use of them is left in place for the expression rewriter to refuse by name.
void rewritePseudoColumns(Sequence& statement);

} // namespace engine::dialect
