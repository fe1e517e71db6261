#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// A hierarchical query block, SELECT ... FROM ... [WHERE ...] [START WITH ...] CONNECT BY [NOCYCLE]
// ... PRIOR ... [GROUP BY ...] [ORDER [SIBLINGS] BY ...], as a recursive sub-select that walks the
// tree (row ids, LEVEL, the values PRIOR reads, CONNECT_BY_ROOT and SYS_CONNECT_BY_PATH carried
// from parent to child, a path of sibling keys that sorts depth-first), joined back to the FROM
// list's rows. The WHERE filters the tree once built; a row that is its own ancestor is ORA-01436
// unless NOCYCLE leaves it out. Blocks without CONNECT BY are left as they are.
void rewriteHierarchy(Sequence& block);

} // namespace engine::dialect
