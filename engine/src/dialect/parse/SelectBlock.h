#pragma once

#include "dialect/parse/SyntaxTree.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine::dialect {

constexpr std::size_t absent = static_cast<std::size_t>(-1);

// Where the clauses of one SELECT ... block stand in its level; ends are exclusive.
struct SelectClauses {
    std::size_t from = absent, fromEnd = absent;
    std::size_t where = absent, whereEnd = absent;
};

SelectClauses findClauses(const Sequence& block);

// Runs `rewrite` on each SELECT block of a query level (the parts of UNION, INTERSECT, MINUS,
// after any WITH list), MINUS becoming EXCEPT.
void forEachSelectBlock(Sequence& level, const std::function<void(Sequence&)>& rewrite);

// Table references of a FROM list: ORVAN_PEC.LOTE_ABATE L becomes ORVAN_PEC__LOTE_ABATE L, and an
// unaliased one takes its bare table name as alias. FROM DUAL goes away.
void mapTableReferences(Sequence& block);

// Oracle's result name for each item of the select list of `block` that SQLite would name
// differently once rewritten (an expression without alias: NVL(A,0), SYSDATE, USER, SEQ.NEXTVAL);
// empty for the others.
std::vector<std::string> oracleHeadings(const Sequence& block);

// Gives those items their Oracle names as quoted aliases.
void applyHeadings(Sequence& block, const std::vector<std::string>& headings);

// One table name as SQLite knows it, for the target of INSERT, UPDATE and DELETE.
Node physicalTable(const Node& name);

} // namespace engine::dialect
