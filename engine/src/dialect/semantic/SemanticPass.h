#pragma once

#include "dialect/parse/SyntaxTree.h"
#include "dialect/semantic/Catalog.h"

namespace engine {

// A statement as the semantic pass reads it: its tree as written, before any rewriting.
struct SemanticModel {
    dialect::Sequence tree;
};

namespace dialect {

// Oracle's own checks of a statement against the tables it names, before it runs: names resolved
// through FROM items, WITH names and sub-queries with Oracle's scoping (ORA-00918 for a bare name
// two FROM items share, ORA-00904 for a select-list alias used where Oracle does not see it), group
// validity (ORA-00934, ORA-00937, ORA-00979), ORDER BY beside DISTINCT (ORA-01791), and the
// columns of set operators (ORA-01789, ORA-01790). Throws Error with Oracle's code and text.
//
// Where a name cannot be told for sure (a FROM item the pass does not read, a table the catalog
// does not hold), it is left to the database: a check refuses only what Oracle certainly refuses.
void checkSemantics(const Sequence& statement, Catalog& catalog);

} // namespace dialect
} // namespace engine
