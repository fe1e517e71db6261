#pragma once

#include "dialect/parse/SyntaxTree.h"

#include <set>
#include <string>

namespace engine::dialect {

// Names a statement declares, collected before anything is rewritten, so that a dotted name can be
// told apart: alias.column, schema.table.column, or a call of stored code without parentheses.
struct StatementContext {
    std::set<std::string> qualifiedTables; // "ORVAN_PEC.LOTE_ABATE", upper-case
    std::set<std::string> qualifiers;      // aliases, table names and query names, upper-case
};

StatementContext collectContext(const Sequence& statement);

// Rewrites the expressions of one level (its groups are rewritten on their own): stored-code calls
// to their SQLite functions, sequences, SYSDATE and USER, DECODE, NVL, '' as NULL, and || as the
// NULL-ignoring concatenation. Throws Error(UnsupportedSyntax) for constructs it cannot adapt.
void rewriteExpressions(Sequence& level, const StatementContext& context);

} // namespace engine::dialect
