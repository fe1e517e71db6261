#include "dialect/rewrite/ScalarSubqueryRewriter.h"

#include "dialect/parse/SelectBlock.h"
#include "dialect/semantic/QueryBlock.h"

#include <algorithm>

namespace engine::dialect {

namespace {
constexpr const char* guardFunction = "ORVAN_SINGLE_ROW";
constexpr const char* guardedColumn = "ORVAN_SINGLE_VALUE";

// Where a sub-query is a set of rows, not a value: after IN, EXISTS, ANY, SOME, ALL, as a FROM
// item, a WITH body, or a part of a UNION.
bool standsForRows(const Sequence& level, std::size_t i) {
    if (i > 0 &&
        level[i - 1].isAnyWord({"IN", "EXISTS", "ANY", "SOME", "ALL", "FROM", "JOIN", "INTO", "AS", "TABLE",
                                "LATERAL", "UNION", "INTERSECT", "MINUS", "EXCEPT", "USING"}))
        return true;
    if (i + 1 < level.size() && isSetOperator(level[i + 1]))
        return true;
    return i > 0 && level[i - 1].kind == Node::Kind::Name &&
           !isReservedWord(level[i - 1]); // INSERT INTO t (...)
}

// The FROM lists of the query blocks of a level: their groups are row sources.
std::vector<bool> fromListPositions(const Sequence& level) {
    std::vector<bool> inFrom(level.size(), false);
    bool inList = false;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const Node& node = level[i];
        if (node.isWord("FROM"))
            inList = true;
        else if (node.isAnyWord({"WHERE", "GROUP", "HAVING", "ORDER", "CONNECT", "START", "UNION",
                                 "INTERSECT", "MINUS", "EXCEPT", "FETCH", "OFFSET", "FOR", "SELECT"}))
            inList = false;
        inFrom[i] = inList;
    }
    return inFrom;
}

bool mentionsRownum(const Sequence& level) {
    return std::any_of(level.begin(), level.end(), [](const Node& node) {
        return node.isWord("ROWNUM") || (node.kind == Node::Kind::Group && mentionsRownum(node.children));
    });
}

// One row at most whatever the data: an aggregate without GROUP BY, or rows cut by ROWNUM or FETCH.
bool atMostOneRow(const Sequence& query, const QueryBlock& block) {
    if (block.hasGroupBy)
        return false;
    const bool aggregated = std::any_of(block.items.begin(), block.items.end(), [](const SelectItem& item) {
        return !item.star && containsAggregate(item.expression);
    });
    return aggregated || mentionsRownum(query) ||
           std::any_of(query.begin(), query.end(), [](const Node& node) {
               return node.isAnyWord({"FETCH", "OFFSET"});
           });
}

// The query becomes an inline view of one named column, read through the aggregate: whatever the
// query holds (DISTINCT, GROUP BY, a UNION, SQLite's own aggregates) stays as it was.
void guardWhole(Sequence& query, const QueryBlock& firstBlock) {
    const SelectItem& item = firstBlock.items.front();
    const auto first = static_cast<std::size_t>(item.expression.data() - query.data());
    const std::size_t last = first + item.expression.size();
    // The alias, if any, goes: the column is named for the view.
    std::size_t end = last;
    while (end < query.size() && !query[end].isWord("FROM") && !isSetOperator(query[end]))
        ++end;
    query.erase(query.begin() + static_cast<std::ptrdiff_t>(last),
                query.begin() + static_cast<std::ptrdiff_t>(end));
    query.insert(query.begin() + static_cast<std::ptrdiff_t>(last),
                 {Node::word("AS"), Node::word(guardedColumn)});
    Sequence view{Node::word("SELECT"), Node::word(guardFunction), Node::group({Node::word(guardedColumn)}),
                  Node::word("FROM"), Node::group(std::move(query))};
    query = std::move(view);
}

void guard(Sequence& query) {
    if (query.empty() || !query[0].isWord("SELECT"))
        return; // WITH ...: left as SQLite reads it
    std::size_t firstEnd = 0;
    while (firstEnd < query.size() && !isSetOperator(query[firstEnd]))
        ++firstEnd;
    const QueryBlock block = readQueryBlock(Span(query).first(firstEnd));
    if (block.items.size() != 1 || block.items.front().star || block.items.front().expression.empty() ||
        block.opaqueFrom)
        return;
    const bool compound = firstEnd < query.size();
    if (!compound && atMostOneRow(query, block))
        return;
    if (compound && mentionsRownum(query))
        return;
    guardWhole(query, block);
}

// `arguments`: the level is a parenthesised list (a call's arguments, an expression), where a
// sub-query standing first is a value; first in a statement it is the statement itself.
void walk(Sequence& level, bool arguments) {
    const std::vector<bool> inFrom = fromListPositions(level);
    for (std::size_t i = 0; i < level.size(); ++i) {
        Node& node = level[i];
        if (node.kind != Node::Kind::Group)
            continue;
        walk(node.children, !node.isQuery());
        if (node.isQuery() && !inFrom[i] && (i > 0 || arguments) && !standsForRows(level, i))
            guard(node.children);
    }
}
} // namespace

void guardScalarSubqueries(Sequence& statement) {
    walk(statement, false);
}

} // namespace engine::dialect
