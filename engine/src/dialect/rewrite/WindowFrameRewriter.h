#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// Analytic windows whose frame is RANGE with a numeric offset (n PRECEDING or n FOLLOWING): the
// ORDER BY key goes through orvan_range_key, so that over a date n counts days as in Oracle (SQLite
// reads the stored date text as having no distance). Other frames are SQLite's own, as written.
void rewriteWindowFrames(Sequence& statement);

} // namespace engine::dialect
