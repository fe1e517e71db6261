/*
 * Replaces an aggregate call followed by KEEP (...) with a single orvan_keep call, editing the
 * statement's nodes in place. The walk goes down through nested groups, recognises the four-node
 * pattern, rewrites the groups inside it first and then swaps the four nodes for the two of the
 * new call. Forms that orvan_keep is not given are refused while the call is being built.
 */
#include "dialect/rewrite/KeepRewriter.h"

#include "dialect/rewrite/RewriteSupport.h"

#include "engine/Error.h"

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

bool isKeep(const Sequence& level, std::size_t i) {
    return level[i].kind == Node::Kind::Name && i + 3 < level.size() &&
           level[i + 1].kind == Node::Kind::Group && level[i + 2].isWord("KEEP") &&
           level[i + 3].kind == Node::Kind::Group;
}

Sequence keepCall(const Node& function, const Node& arguments, const Node& keep) {
    const std::string name = function.upperName();
    if (!function.isAnyWord({"MIN", "MAX", "SUM", "AVG", "COUNT"}))
        refuseConstruct(name + " ... KEEP (only MIN, MAX, SUM, AVG and COUNT are)");
    Sequence value = arguments.children;
    if (!value.empty() && value[0].isAnyWord({"DISTINCT", "UNIQUE"}))
        refuseConstruct(name + "(DISTINCT ...) KEEP");
    // COUNT(*) counts rows, and the constant 1 is never NULL, so counting it gives the same
    // number.
    if (value.size() == 1 && value[0].isSymbol("*") && function.isWord("COUNT"))
        value = {Node::word("1")};
    if (value.empty() || split(value).size() != 1)
        throw Error(909, "invalid number of arguments (" + name + " ... KEEP)");
    // Five nodes are the least that can work: DENSE_RANK, FIRST or LAST, ORDER, BY and one node of
    // a sort key. The size is tested first so the indexing stays in range.
    const Sequence& rank = keep.children;
    if (rank.size() < 5 || !rank[0].isWord("DENSE_RANK") || !rank[1].isAnyWord({"FIRST", "LAST"}) ||
        !rank[2].isWord("ORDER") || !rank[3].isWord("BY"))
        throw Error(905, "missing keyword (KEEP (DENSE_RANK FIRST|LAST ORDER BY ...))");
    // Each expression is wrapped in a group so that it stays one argument: MAX(a + b) KEEP
    // (DENSE_RANK LAST ORDER BY c) starts 'MAX', 'LAST', (a + b), (c).
    Sequence call{Node::string(name), Node::symbol(","), Node::string(rank[1].upperName()), Node::symbol(","),
                  Node::group(std::move(value))};
    for (SortTerm& term : sortTerms(Sequence(rank.begin() + 4, rank.end()), "KEEP ... ORDER BY")) {
        call.push_back(Node::symbol(","));
        call.push_back(Node::group(std::move(term.key)));
        call.push_back(Node::symbol(","));
        call.push_back(Node::string(term.direction));
    }
    return {Node::word("orvan_keep"), Node::group(std::move(call))};
}
} // namespace

void rewriteKeep(Sequence& statement) {
    for (std::size_t i = 0; i < statement.size(); ++i) {
        if (statement[i].kind == Node::Kind::Group)
            rewriteKeep(statement[i].children);
        if (!isKeep(statement, i))
            continue;
        // Inner KEEPs must go first, because keepCall copies these children into the new call.
        rewriteKeep(statement[i + 1].children);
        rewriteKeep(statement[i + 3].children);
        Sequence call = keepCall(statement[i], statement[i + 1], statement[i + 3]);
        statement.erase(statement.begin() + static_cast<Offset>(i),
                        statement.begin() + static_cast<Offset>(i + 4));
        statement.insert(statement.begin() + static_cast<Offset>(i), call.begin(), call.end());
        // Two nodes now stand at i, so this step and the loop's own pass over the new group, whose
        // contents are already rewritten.
        ++i;
    }
}

} // namespace engine::dialect
