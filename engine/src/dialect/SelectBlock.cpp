/*
 * Cuts a query level into its SELECT blocks and rewrites the table references of a block for
 * SQLite. forEachSelectBlock hands one block at a time to a callback and joins the results again;
 * mapTableReferences works on such a block, using findClauses to locate its FROM list. Positions
 * are indexes into the block, so they hold until nodes are inserted or erased.
 */
#include "SelectBlock.h"

namespace engine::dialect {

namespace {
// GROUP, ORDER and CONNECT count just when BY follows; the other words end a clause by themselves.
// Words inside parentheses are children of a Group node and are not seen here.
bool endsClause(const Sequence& block, std::size_t i) {
    const Node& node = block[i];
    const bool followedByBy = i + 1 < block.size() && block[i + 1].isWord("BY");
    return (
        (node.isAnyWord({"GROUP", "ORDER", "CONNECT"}) && followedByBy) ||
        node.isAnyWord({"WHERE", "HAVING", "START", "FOR", "FETCH", "OFFSET", "LIMIT", "WINDOW", "MODEL"}));
}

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
} // namespace

SelectClauses findClauses(const Sequence& block) {
    SelectClauses clauses;
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i].isWord("FROM")) {
            clauses.from = i;
            clauses.fromEnd = clauseEnd(block, i);
            break;
        }
    }
    // The WHERE search resumes where FROM ended. Without a FROM, as after FROM DUAL was removed,
    // it covers the whole block.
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

// Nodes before the first SELECT, such as a WITH list, are carried over unchanged. After UNION ALL
// the next block begins with ALL, so a callback can't assume SELECT at index 0.
void forEachSelectBlock(Sequence& level, const std::function<void(Sequence&)>& rewrite) {
    std::size_t first = 0;
    while (first < level.size() && !level[first].isWord("SELECT"))
        ++first;
    Sequence rebuilt(level.begin(), level.begin() + static_cast<std::ptrdiff_t>(first));
    Sequence block;
    for (std::size_t i = first; i < level.size(); ++i) {
        if (!isSetOperator(level[i])) {
            block.push_back(std::move(level[i]));
            continue;
        }
        rewrite(block);
        rebuilt.insert(rebuilt.end(), block.begin(), block.end());
        block.clear();
        // SQLite has no MINUS; its word for the same operation is EXCEPT.
        rebuilt.push_back(level[i].isWord("MINUS") ? Node::word("EXCEPT") : std::move(level[i]));
    }
    rewrite(block);
    rebuilt.insert(rebuilt.end(), block.begin(), block.end());
    level = std::move(rebuilt);
}

// Names of one part, or of more than two, come back unchanged, as do other kinds of node.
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
    // True where a table may stand: at the start and after a comma or JOIN. Aliases and ON
    // conditions pass through while it is false.
    bool expectTable = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
        Node& node = from[i];
        if (!expectTable || !startsTableReference(node)) {
            expectTable = node.isSymbol(",") || node.isWord("JOIN");
            mapped.push_back(std::move(node));
            continue;
        }
        expectTable = false;
        const bool hasAlias = i + 1 < from.size() && (from[i + 1].isWord("AS") || isAliasName(from[i + 1]));
        if (node.isWord("DUAL")) {
            mapped.push_back(Node::group(
                {Node::word("SELECT"), Node::string("X"), Node::word("AS"), Node::word("DUMMY")}));
            // The subquery takes the name DUAL, so a reference such as DUAL.DUMMY still resolves.
            if (!hasAlias)
                mapped.push_back(Node::word("DUAL"));
            continue;
        }
        if (node.kind == Node::Kind::Name && node.parts.size() == 2) {
            mapped.push_back(physicalTable(node));
            if (!hasAlias)
                mapped.push_back(Node::name({node.parts[1]}));
            continue;
        }
        mapped.push_back(std::move(node));
    }
    // clauses.fromEnd still fits, because the block has not changed since findClauses; the mapped
    // list may be longer or shorter than the old one.
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1),
                block.begin() + static_cast<std::ptrdiff_t>(clauses.fromEnd));
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(clauses.from + 1), mapped.begin(), mapped.end());
}

} // namespace engine::dialect
