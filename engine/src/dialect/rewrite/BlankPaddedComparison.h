#pragma once

#include "dialect/parse/SyntaxTree.h"

namespace engine::dialect {

// Oracle compares two text literals with blank-padded semantics, both being CHAR: 'a ' = 'a' holds,
// and so does 'a' IN ('b', 'a  '). SQLite compares texts byte by byte, the shorter being the smaller.
// The literals of one comparison (=, <>, <, >, <=, >=, IN with a list of literals, BETWEEN) are
// padded with blanks to one length, which gives Oracle's answer: padding is all blanks, and the bytes
// of AL32UTF8 order as its characters. Literals joined by || are one CHAR literal to Oracle and are
// joined here first. A literal beside a column or any other expression is left as written, since
// Oracle compares VARCHAR2 without padding.
void padComparedTextLiterals(Sequence& level);

} // namespace engine::dialect
