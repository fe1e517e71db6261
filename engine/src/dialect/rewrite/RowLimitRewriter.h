#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// Oracle's row limiting clause at the end of one query level, [OFFSET m ROW[S]] [FETCH FIRST|NEXT
// [n [PERCENT]] ROW[S] ONLY|WITH TIES], as SQLite's LIMIT ... OFFSET ... of the same level (so on a
// compound it limits the whole compound, after its ORDER BY). Offsets and counts follow Oracle: a
// fraction is truncated, a negative value counts as 0, a NULL gives no rows; PERCENT rounds up over
// the rows of the whole query; WITH TIES also keeps the rows ranked equal to the last one kept.
void rewriteRowLimit(Sequence& level);

} // namespace engine::dialect
