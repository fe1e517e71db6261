#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// A sub-query that stands for one value (a select-list item, an operand, an argument) raises
// ORA-01427 on a second row, as in Oracle, where SQLite's would take the first: its value is read
// through the aggregate orvan_single_row. A sub-query whose shape gives one row at most (an
// aggregate without GROUP BY, ROWNUM, FETCH FIRST) is left as it is. Works on the Oracle tree,
// before the other rewriters.
void guardScalarSubqueries(Sequence& statement);

} // namespace engine::dialect
