/*
 * Splits query levels into SELECT blocks, maps their table references to SQLite names and keeps
 * the column headings Oracle would give. oracleHeadings reads the headings from a block in its
 * Oracle form, and applyHeadings later attaches them to the rewritten block, matching items by
 * position. Both find the select list through the same helpers, while mapTableReferences relies on
 * findClauses. The clause helpers do not stop at UNION and its kind, so they expect a block that
 * forEachSelectBlock has already cut out.
 */
#include "dialect/parse/SelectBlock.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace engine::dialect {

namespace {
// BY is required after GROUP, ORDER and CONNECT, so one of these words without it does not cut the
// clause short. A subquery is one Group node, so its own clauses do not end the outer one.
bool endsClause(const Sequence& block, std::size_t i) {
    const Node& node = block[i];
    const bool followedByBy = i + 1 < block.size() && block[i + 1].isWord("BY");
    return (
        (node.isAnyWord({"GROUP", "ORDER", "CONNECT"}) && followedByBy) ||
        node.isAnyWord({"WHERE", "HAVING", "START", "FOR", "FETCH", "OFFSET", "LIMIT", "WINDOW", "MODEL"}));
}

// The search starts after the keyword at `from`, since WHERE is itself an ending word and would
// otherwise give an empty clause. The last clause runs to the end of the block.
std::size_t clauseEnd(const Sequence& block, std::size_t from) {
    for (std::size_t i = from + 1; i < block.size(); ++i) {
        if (endsClause(block, i))
            return i;
    }
    return block.size();
}

bool isSetOperator(const Node& node) {
    return node.isAnyWord({"UNION", "INTERSECT", "MINUS", "EXCEPT"});
}

bool startsTableReference(const Node& node) {
    return node.kind == Node::Kind::Group || (node.kind == Node::Kind::Name && !isReservedWord(node));
}

bool isAliasName(const Node& node) {
    return node.kind == Node::Kind::Name && node.parts.size() == 1 && !isReservedWord(node);
}
// Where the select list of a block starts and ends (after SELECT and DISTINCT, up to FROM).
std::pair<std::size_t, std::size_t> selectList(const Sequence& block) {
    // A block that follows UNION ALL starts with ALL, so SELECT is searched for rather than
    // expected first.
    std::size_t start = 0;
    while (start < block.size() && !block[start].isWord("SELECT"))
        ++start;
    // Without a SELECT this gives size + 1 for both start and end; callers must test start >= end
    // before using them as indexes.
    ++start;
    if (start < block.size() && block[start].isAnyWord({"DISTINCT", "UNIQUE", "ALL"}))
        ++start;
    std::size_t end = start;
    // A block may have no FROM, for instance once FROM DUAL is gone, so WHERE, ORDER BY and the
    // like also end the list.
    while (end < block.size() && !block[end].isAnyWord({"FROM", "UNION", "INTERSECT", "MINUS", "EXCEPT"}) &&
           !endsClause(block, end))
        ++end;
    return {start, end};
}

// An alias needs something before it that is not a symbol: in "A B" the B is an alias, in "A + B"
// it is an operand.
bool hasAlias(std::span<const Node> item) {
    if (item.size() < 2 || !isAliasName(item.back()))
        return false;
    const Node& before = item[item.size() - 2];
    return before.isWord("AS") || before.kind != Node::Kind::Symbol;
}

// Joins the nodes without spaces and puts names in upper case: nvl(a, 0) + 1 gives NVL(A,0)+1.
// Groups recurse, and strings get their quotes back.
std::string headingText(std::span<const Node> sequence) {
    std::string text;
    for (const Node& node : sequence) {
        switch (node.kind) {
        case Node::Kind::Name:
            text += node.upperName();
            break;
        case Node::Kind::String:
            text.append(1, '\'').append(node.text).append(1, '\'');
            break;
        case Node::Kind::Parameter:
            text.append(1, ':').append(node.text);
            break;
        case Node::Kind::Group:
            text.append(1, '(').append(headingText(node.children)).append(1, ')');
            break;
        case Node::Kind::OuterJoinMark:
            text += "(+)";
            break;
        case Node::Kind::Number:
        case Node::Kind::Symbol:
            text += node.text;
            break;
        }
    }
    return text;
}

// An empty result means that the item needs no added alias. This covers items that have one, plain
// columns and single literals.
std::string headingOf(std::span<const Node> item) {
    if (item.empty() || hasAlias(item))
        return {};
    if (item.size() > 1)
        return headingText(item);
    const Node& node = item[0];
    if (node.kind != Node::Kind::Name)
        return {};
    const std::string last = node.upperPart(node.parts.size() - 1);
    // The sequence name is dropped from the heading: SEQ.NEXTVAL is headed NEXTVAL. A one-part
    // name NEXTVAL is taken as a plain column.
    if (node.parts.size() >= 2 && (last == "NEXTVAL" || last == "CURRVAL"))
        return last;
    if (node.isAnyWord(
            {"SYSDATE", "USER", "SYSTIMESTAMP", "CURRENT_DATE", "LOCALTIMESTAMP", "CURRENT_TIMESTAMP"}))
        return last;
    return {};
}
} // namespace

// The items of the select list between `start` and `end`, as [first, last) ranges of the block:
// statements can be long, so the list is neither copied nor split into new sequences.
std::vector<std::pair<std::size_t, std::size_t>> itemRanges(const Sequence& block, std::size_t start,
                                                            std::size_t end) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t first = start;
    for (std::size_t i = start; i < end; ++i) {
        if (block[i].isSymbol(",")) {
            ranges.emplace_back(first, i);
            first = i + 1;
        }
    }
    // The last item has no comma after it, so it is added here; n top-level commas give n + 1
    // ranges. Commas in a call's arguments lie inside a Group and do not split.
    ranges.emplace_back(first, end);
    return ranges;
}

// The result has one entry per item, empty ones included, because applyHeadings pairs headings
// with items by index. Call it before the rewrite changes the expressions.
std::vector<std::string> oracleHeadings(const Sequence& block) {
    const auto [start, end] = selectList(block);
    std::vector<std::string> headings;
    if (start >= end)
        return headings;
    for (const auto& [first, last] : itemRanges(block, start, end))
        headings.push_back(headingOf(std::span<const Node>(block.data() + first, last - first)));
    return headings;
}

void applyHeadings(Sequence& block, const std::vector<std::string>& headings) {
    const auto [start, end] = selectList(block);
    if (start >= end)
        return;
    const auto ranges = itemRanges(block, start, end);
    // If rewriting changed the number of items, the positions no longer correspond, so the block
    // is left as it is.
    if (ranges.size() != headings.size())
        return;
    Sequence rebuilt;
    // Each item can gain two nodes, AS and the name. SELECT A, NVL(B,0) FROM T has 7 nodes and 2
    // items, so 11 are reserved; just the second item gets a heading, which makes 9.
    rebuilt.reserve(block.size() + 2 * ranges.size());
    std::move(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(start), std::back_inserter(rebuilt));
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        if (k)
            rebuilt.push_back(Node::symbol(","));
        std::move(block.begin() + static_cast<std::ptrdiff_t>(ranges[k].first),
                  block.begin() + static_cast<std::ptrdiff_t>(ranges[k].second), std::back_inserter(rebuilt));
        if (!headings[k].empty()) {
            rebuilt.push_back(Node::word("AS"));
            // The flag marks the name as quoted: a heading such as NVL(A,0) is not a plain
            // identifier.
            rebuilt.push_back(Node::name({{headings[k], true}}));
        }
    }
    std::move(block.begin() + static_cast<std::ptrdiff_t>(end), block.end(), std::back_inserter(rebuilt));
    block = std::move(rebuilt);
}

// Ends are exclusive. For SELECT A FROM T WHERE B the result is from 2, fromEnd 4, where 4 and
// whereEnd 6; a missing clause stays `absent`.
SelectClauses findClauses(const Sequence& block) {
    SelectClauses clauses;
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i].isWord("FROM")) {
            clauses.from = i;
            clauses.fromEnd = clauseEnd(block, i);
            break;
        }
    }
    const std::size_t searchFrom = clauses.from == absent ? 0 : clauses.fromEnd;
    for (std::size_t i = searchFrom; i < block.size(); ++i) {
        if (block[i].isWord("WHERE")) {
            clauses.where = i;
            clauses.whereEnd = clauseEnd(block, i);
            break;
        }
    }
    return clauses;
}

// With no SELECT in a non-empty level, the nodes are kept and `rewrite` runs once on an empty
// block, so callbacks must accept one.
void forEachSelectBlock(Sequence& level, const std::function<void(Sequence&)>& rewrite) {
    std::size_t first = 0;
    while (first < level.size() && !level[first].isWord("SELECT"))
        ++first;
    const bool compound = std::any_of(level.begin(), level.end(), isSetOperator);
    if (first == 0 && !compound) {
        rewrite(level); // one block and nothing before it: rewritten where it stands
        return;
    }
    // Moving rather than copying spares deep copies of nested groups, but leaves `level` with
    // emptied nodes until the final assignment.
    Sequence rebuilt(std::make_move_iterator(level.begin()),
                     std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(first)));
    rebuilt.reserve(level.size());
    Sequence block;
    for (std::size_t i = first; i < level.size(); ++i) {
        if (!isSetOperator(level[i])) {
            block.push_back(std::move(level[i]));
            continue;
        }
        rewrite(block);
        std::move(block.begin(), block.end(), std::back_inserter(rebuilt));
        block.clear();
        rebuilt.push_back(level[i].isWord("MINUS") ? Node::word("EXCEPT") : std::move(level[i]));
    }
    rewrite(block);
    std::move(block.begin(), block.end(), std::back_inserter(rebuilt));
    level = std::move(rebuilt);
}

// Just schema-qualified names change; a one-part name is returned as it stands.
Node physicalTable(const Node& name) {
    if (name.kind != Node::Kind::Name || name.parts.size() != 2)
        return name;
    return Node::word(physicalName(name.parts, 2));
}

void mapTableReferences(Sequence& block) {
    const SelectClauses clauses = findClauses(block);
    if (clauses.from == absent)
        return;
    Sequence from(block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1),
                  block.begin() + static_cast<std::ptrdiff_t>(clauses.fromEnd));

    // FROM DUAL alone: SQLite selects without a FROM.
    if (from.size() == 1 && from[0].isWord("DUAL")) {
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(clauses.from),
                    block.begin() + static_cast<std::ptrdiff_t>(clauses.fromEnd));
        return;
    }

    Sequence mapped;
    // Tells a table name from an alias or a column. In FROM S.T X JOIN S.U ON X.A = U.A, S.T and
    // S.U are read as tables, while X.A and U.A follow ON and stay untouched.
    bool expectTable = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
        Node& node = from[i];
        if (!expectTable || !startsTableReference(node)) {
            expectTable = node.isSymbol(",") || node.isWord("JOIN");
            mapped.push_back(std::move(node));
            continue;
        }
        expectTable = false;
        // Looks one node ahead, which is still intact because nodes are moved out of `from` one at
        // a time. The alias itself is copied by the next pass, with expectTable false.
        const bool hasAlias = i + 1 < from.size() && (from[i + 1].isWord("AS") || isAliasName(from[i + 1]));
        if (node.isWord("DUAL")) {
            mapped.push_back(Node::group(
                {Node::word("SELECT"), Node::string("X"), Node::word("AS"), Node::word("DUMMY")}));
            if (!hasAlias)
                mapped.push_back(Node::word("DUAL"));
            continue;
        }
        if (node.kind == Node::Kind::Name && node.parts.size() == 2) {
            mapped.push_back(physicalTable(node));
            // The bare name as alias keeps column references like T.A working after S.T got its
            // physical name.
            if (!hasAlias)
                mapped.push_back(Node::name({node.parts[1]}));
            continue;
        }
        mapped.push_back(std::move(node));
    }
    // Replaces the contents of the FROM list and leaves the FROM word. Positions found earlier
    // past this point are stale afterwards, so callers must run findClauses again.
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1),
                block.begin() + static_cast<std::ptrdiff_t>(clauses.fromEnd));
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1), mapped.begin(), mapped.end());
}

} // namespace engine::dialect
