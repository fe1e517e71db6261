/*
 * Rebuilds the FROM and WHERE of one SELECT block so that conditions marked (+) become ON clauses
 * of LEFT JOINs. WHERE is cut into AND terms; unmarked terms stay filters, while marked ones lose
 * their marks and are collected under the alias they marked, with the other FROM aliases they name
 * as dependencies. Those dependencies decide the order of the FROM items, from which the new
 * clauses are written. The work is done on copies and the block is assigned last, so a refusal
 * leaves its clauses as they were.
 */
#include "dialect/rewrite/OuterJoinRewriter.h"

#include "dialect/parse/SelectBlock.h"

#include "engine/Error.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine::dialect {

namespace {
[[noreturn]] void cannotPlace(const std::string& why) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: outer join (+) " + why + " cannot be adapted to a LEFT JOIN");
}

struct FromItem {
    Sequence nodes;
    std::string alias; // upper-case; empty for an unaliased sub-select
    std::size_t position = 0;
};

// What is gathered for one marked alias: its conditions, already without marks, and the other FROM
// aliases they name. Those aliases must be placed before this table, since its ON clause refers to
// them.
struct OuterTable {
    std::vector<Sequence> conditions;
    std::set<std::string> dependencies;
};

// With enterQueries false the search stops at sub-selects, whose marks belong to their own block
// and must not make this one rewrite.
bool markedAnywhere(const Sequence& sequence, bool enterQueries) {
    return std::any_of(sequence.begin(), sequence.end(), [&](const Node& node) {
        return node.kind == Node::Kind::OuterJoinMark ||
               (node.kind == Node::Kind::Group && (enterQueries || !node.isQuery()) &&
                markedAnywhere(node.children, enterQueries));
    });
}

std::vector<FromItem> fromItems(const Sequence& from) {
    std::vector<FromItem> items;
    for (auto& piece : split(from)) {
        // An empty piece, as in "FROM a,,b", has to be refused before piece.back() is read below.
        if (piece.empty())
            throw Error(903, "invalid table name (an empty item in the FROM list)");
        FromItem item;
        item.position = items.size();
        const Node& last = piece.back();
        // The name that ends an item is what columns are qualified with: E for "emp e", EMP for a
        // plain "emp".
        if (last.kind == Node::Kind::Name && last.parts.size() == 1)
            item.alias = last.upperPart(0);
        item.nodes = std::move(piece);
        items.push_back(std::move(item));
    }
    return items;
}

// Top-level AND terms of a condition; the AND of BETWEEN and those inside CASE stay in their term.
std::vector<Sequence> conjuncts(const Sequence& condition) {
    std::vector<Sequence> terms(1);
    int caseDepth = 0;
    bool betweenOpen = false;
    for (const Node& node : condition) {
        if (node.isWord("CASE"))
            ++caseDepth;
        else if (node.isWord("END"))
            --caseDepth;
        else if (node.isWord("BETWEEN") && caseDepth == 0)
            betweenOpen = true;
        // "x BETWEEN 1 AND 5 AND y = 2" gives two terms: the first AND closes the open BETWEEN and
        // is kept, the second finds none open and starts a new term.
        if (node.isWord("AND") && caseDepth == 0) {
            if (!betweenOpen) {
                terms.emplace_back();
                continue;
            }
            betweenOpen = false;
        }
        terms.back().push_back(node);
    }
    return terms;
}

// Looks at the term's own level only; an OR inside a group is not seen.
bool hasTopLevelOr(const Sequence& term) {
    return std::any_of(term.begin(), term.end(), [](const Node& node) { return node.isWord("OR"); });
}

// A parenthesised term "(a = b(+) AND c = d(+))" is opened into its own terms.
void flattenInto(const Sequence& term, std::vector<Sequence>& out) {
    // A group with OR at its top stays whole, since cutting it at its ANDs would change its
    // meaning: "p OR q AND r" is not "p OR q" and "r". A group without marks has nothing to move,
    // so it stays closed too.
    if (term.size() == 1 && term[0].kind == Node::Kind::Group && !term[0].isQuery() &&
        !hasTopLevelOr(term[0].children) && markedAnywhere(term[0].children, false)) {
        for (const auto& inner : conjuncts(term[0].children))
            flattenInto(inner, out);
        return;
    }
    out.push_back(term);
}

// Removes the marks of a term and gives the aliases they stood on.
void takeMarks(Sequence& sequence, const std::vector<FromItem>& items, std::set<std::string>& marked) {
    for (std::size_t i = 0; i < sequence.size();) {
        Node& node = sequence[i];
        if (node.kind == Node::Kind::Group && !node.isQuery()) {
            takeMarks(node.children, items, marked);
        } else if (node.kind == Node::Kind::OuterJoinMark) {
            // The mark is a node of its own, directly after the column it applies to.
            if (i == 0 || sequence[i - 1].kind != Node::Kind::Name)
                cannotPlace("that follows no column");
            const Node& column = sequence[i - 1];
            // A qualified column names its table. An unqualified one can be placed only when FROM
            // has a single item, because nothing here knows which table owns which column.
            if (column.parts.size() >= 2)
                marked.insert(column.upperPart(0));
            else if (items.size() == 1)
                marked.insert(items[0].alias);
            else
                cannotPlace("on the unqualified column " + column.upperName());
            // After the erase the next node slides into position i, so i must not advance.
            sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Sub-selects are entered as well, so a table named only by a correlated sub-select in the
// condition still counts as a dependency. The set may hold names that are no FROM alias; the
// caller filters them.
void collectQualifiers(const Sequence& sequence, std::set<std::string>& out) {
    for (const Node& node : sequence) {
        if (node.kind == Node::Kind::Group)
            collectQualifiers(node.children, out);
        else if (node.kind == Node::Kind::Name && node.parts.size() >= 2)
            out.insert(node.upperPart(0));
    }
}

// The FROM order: the earliest item whose outer-join conditions name only items already placed.
std::vector<std::size_t> joinOrder(const std::vector<FromItem>& items,
                                   const std::map<std::string, OuterTable>& outer) {
    std::vector<std::size_t> order;
    std::set<std::string> placed;
    std::vector<bool> done(items.size(), false);
    while (order.size() < items.size()) {
        bool progressed = false;
        // The scan restarts from the front after each placement, so items keep their written order
        // where dependencies allow. For "FROM b, c, a" with b depending on a, c is placed first,
        // then a, then b. Each pass places one item or throws, so the loop ends.
        for (std::size_t i = 0; i < items.size() && !progressed; ++i) {
            if (done[i])
                continue;
            const auto found = outer.find(items[i].alias);
            const bool ready =
                found == outer.end() ||
                std::all_of(found->second.dependencies.begin(), found->second.dependencies.end(),
                            [&](const std::string& alias) { return placed.count(alias) > 0; });
            if (!ready)
                continue;
            done[i] = true;
            placed.insert(items[i].alias);
            order.push_back(i);
            progressed = true;
        }
        // Dependencies hold only aliases from this FROM list, so when no item is ready the
        // remaining ones wait on each other.
        if (!progressed)
            cannotPlace("in a cycle of outer joins");
    }
    return order;
}
} // namespace

bool containsOuterJoinMark(const Sequence& sequence) {
    return markedAnywhere(sequence, true);
}

void rewriteOuterJoins(Sequence& block) {
    const SelectClauses clauses = findClauses(block);
    if (clauses.where == absent)
        return;
    Sequence where(block.begin() + static_cast<std::ptrdiff_t>(clauses.where + 1),
                   block.begin() + static_cast<std::ptrdiff_t>(clauses.whereEnd));
    // Marks inside sub-selects do not count here, so a block with none of its own is left
    // untouched.
    if (!markedAnywhere(where, false))
        return;
    if (clauses.from == absent)
        cannotPlace("without a FROM list");
    const Sequence from(block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1),
                        block.begin() + static_cast<std::ptrdiff_t>(clauses.fromEnd));
    if (std::any_of(from.begin(), from.end(), [](const Node& node) { return node.isWord("JOIN"); }))
        cannotPlace("beside ANSI joins");

    std::vector<FromItem> items = fromItems(from);
    std::set<std::string> aliases;
    for (const auto& item : items)
        aliases.insert(item.alias);

    std::vector<Sequence> terms;
    for (const auto& term : conjuncts(where))
        flattenInto(term, terms);

    std::map<std::string, OuterTable> outer;
    std::vector<Sequence> remaining;
    for (auto& term : terms) {
        if (!markedAnywhere(term, false)) {
            remaining.push_back(std::move(term));
            continue;
        }
        if (hasTopLevelOr(term))
            cannotPlace("inside OR");
        std::set<std::string> marked;
        takeMarks(term, items, marked);
        // The term is known to hold a mark, so a count other than one means several tables. Such a
        // condition would have no single ON clause to go to.
        if (marked.size() != 1)
            cannotPlace("on two tables in one condition");
        const std::string alias = *marked.begin();
        if (!aliases.count(alias))
            cannotPlace("on " + alias + ", which is not in the FROM list of its query");
        std::set<std::string> named;
        collectQualifiers(term, named);
        OuterTable& table = outer[alias];
        for (const auto& other : named) {
            // The table itself is left out because it could never be placed before itself. Names
            // outside this FROM list, such as those of an enclosing query, are left out because
            // joinOrder would wait for them forever.
            if (other != alias && aliases.count(other))
                table.dependencies.insert(other);
        }
        table.conditions.push_back(std::move(term));
    }

    Sequence rebuiltFrom;
    const auto order = joinOrder(items, outer);
    for (std::size_t k = 0; k < order.size(); ++k) {
        FromItem& item = items[order[k]];
        const auto found = outer.find(item.alias);
        // The first item has nothing to its left to join to, so it is written plain even when it
        // is marked.
        if (found == outer.end() || k == 0) {
            if (k > 0)
                rebuiltFrom.push_back(Node::symbol(","));
            rebuiltFrom.insert(rebuiltFrom.end(), item.nodes.begin(), item.nodes.end());
            if (found != outer.end()) // marked but joined to nothing: its conditions only filter
                remaining.insert(remaining.end(), found->second.conditions.begin(),
                                 found->second.conditions.end());
            continue;
        }
        // SQLite gives the comma and LEFT JOIN the same rank and groups from the left, so this ON
        // clause can name any item written before it. "FROM b, a WHERE a.id = b.id(+)" becomes
        // "FROM a LEFT JOIN b ON a.id = b.id".
        rebuiltFrom.push_back(Node::word("LEFT"));
        rebuiltFrom.push_back(Node::word("JOIN"));
        rebuiltFrom.insert(rebuiltFrom.end(), item.nodes.begin(), item.nodes.end());
        rebuiltFrom.push_back(Node::word("ON"));
        const Sequence on = joined(found->second.conditions, Node::word("AND"));
        rebuiltFrom.insert(rebuiltFrom.end(), on.begin(), on.end());
    }

    // Everything up to and including the FROM keyword is kept, and the old list and WHERE are
    // replaced.
    Sequence rebuilt(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1));
    rebuilt.insert(rebuilt.end(), rebuiltFrom.begin(), rebuiltFrom.end());
    // When every condition has moved into an ON clause, the WHERE keyword must go too, or it would
    // stand without a condition.
    if (!remaining.empty()) {
        rebuilt.push_back(Node::word("WHERE"));
        const Sequence condition = joined(remaining, Node::word("AND"));
        rebuilt.insert(rebuilt.end(), condition.begin(), condition.end());
    }
    // What follows the old WHERE condition is carried over unchanged.
    rebuilt.insert(rebuilt.end(), block.begin() + static_cast<std::ptrdiff_t>(clauses.whereEnd), block.end());
    block = std::move(rebuilt);
}

} // namespace engine::dialect
